#include "dms/MatterDownload.h"

#include "document/Backup.h"
#include "document/ReaderPool.h"
#include "dms/Download.h"
#include "dms/Search.h"
#include "stdx/AtomicFile.h"
#include "stdx/Concat.h"
#include "stdx/Paths.h"
#include "stdx/Utf8.h"
#include "translations/CurrentLocale.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <set>
#include <sys/stat.h>

#ifndef QUARVEL_DMS_ORIGIN
#    define QUARVEL_DMS_ORIGIN ""
#endif
#ifndef QUARVEL_DMS_CLIENT_ID
#    define QUARVEL_DMS_CLIENT_ID ""
#endif

namespace quarvel::dms {

namespace {

constexpr size_t max_file_name = 255;

bool usable_folder_name(std::string_view name)
{
    if (name == "." || name == "..")
        return false;
    return std::none_of(name.begin(), name.end(), [](char c) {
        auto const byte = static_cast<unsigned char>(c);
        return c == '/' || c == '\\' || byte < 0x20 || byte == 0x7F;
    });
}

// The longest start of `text` of at most `limit` bytes that ends at a character boundary.
std::string_view utf8_prefix(std::string_view text, size_t limit)
{
    return text.substr(0, stdx::character_boundary(text, limit));
}

// Makes the folder and its missing parents private (0700); an existing folder is kept as it is.
// Returns the folders it made, outermost first.
stdx::ErrorOr<std::vector<std::string>> make_folder(std::string const& path)
{
    std::vector<std::string> made;
    std::error_code error;
    auto const absolute = std::filesystem::absolute(path, error);
    if (error)
        return stdx::Report(translations::file_text("errors.files.cannot_create", path, error.message()));
    std::filesystem::path partial;
    for (auto const& component : absolute) {
        partial /= component;
        if (::mkdir(partial.c_str(), 0700) == 0)
            made.push_back(partial.string());
        else if (errno != EEXIST)
            return stdx::Report(translations::file_text("errors.files.cannot_create", path, std::strerror(errno)));
    }
    struct stat status {};
    if (::stat(absolute.c_str(), &status) != 0 || !S_ISDIR(status.st_mode))
        return stdx::Report(translations::file_text("errors.files.not_a_folder", path));
    return made;
}

// A run that stored nothing leaves no folder it made behind; one that holds anything stays.
void remove_unused_folders(std::vector<std::string> const& made)
{
    for (auto folder = made.rbegin(); folder != made.rend(); ++folder) {
        if (::rmdir(folder->c_str()) != 0)
            return;
    }
}

enum class Stored : uint8_t {
    Written,
    Unchanged,
};

// The bytes as the file `name` of the folder: a file already there with other content is
// backed up first; a link or anything but a regular file is never written through.
stdx::ErrorOr<Stored> store_file(MatterJob const& job, std::string const& name, std::string_view bytes)
{
    std::string const path = stdx::join_path(job.folder.path, name);
    struct stat status {};
    if (::lstat(path.c_str(), &status) == 0) {
        if (!S_ISREG(status.st_mode))
            return stdx::Report(translations::file_text("errors.matter.not_a_plain_file", name));
        auto existing = document::read_regular_file(path, DmsClient::max_download + 1);
        if (!existing.is_error() && *existing == bytes)
            return Stored::Unchanged;
        auto backed_up = document::backup_document(path, job.directories);
        if (backed_up.is_error())
            return stdx::Report(translations::file_text("errors.matter.backup_failed", name), backed_up.release_error());
    }
    stdx::AtomicFile::Options options;
    options.place = stdx::AtomicFile::TemporaryPlace::TargetFolder;
    // Client documents.
    options.mode = 0600;
    // A copy that can be fetched again: the folder is synced once at the end of the run (a
    // changed file was backed up, synced, before it is replaced).
    options.sync = stdx::AtomicFile::Sync::None;
    auto written = stdx::AtomicFile::write(path, bytes, options);
    if (written.is_error())
        return stdx::Report(translations::file_text("errors.files.cannot_write", name), written.release_error());
    return Stored::Written;
}

}

MatterAccount MatterAccount::built_in()
{
    MatterAccount account;
    account.service.base_url = QUARVEL_DMS_ORIGIN;
    account.service.oauth_client_id = QUARVEL_DMS_CLIENT_ID;
    return account;
}

stdx::ErrorOr<MatterFolder> matter_folder(std::optional<std::string> const& data_dir, std::string_view client_id, std::string_view matter_id)
{
    if (!usable_folder_name(client_id))
        return stdx::Report("The client number cannot be used as a folder name.");
    if (!usable_folder_name(matter_id))
        return stdx::Report("The matter number cannot be used as a folder name.");
    std::string path = data_dir ? stdx::join_path(*data_dir, "vuzo") : std::string("vuzo");
    for (auto part : { client_id, matter_id }) {
        if (!part.empty())
            path = stdx::join_path(path, part);
    }
    return MatterFolder { std::move(path) };
}

std::string matter_file_name(std::optional<std::string> const& name, std::optional<std::string> const& type)
{
    // An empty name would leave the bare extension, a hidden file of no kind.
    std::string stem = name && !name->empty() ? *name : std::string("<unknown>");
    std::replace_if(stem.begin(), stem.end(), [](char c) { return c == '/' || c == '\\' || c == '\0'; }, '_');
    std::string_view const extension = type && *type == "ACROBAT" ? ".pdf" : ".docx";
    return stdx::concat({ utf8_prefix(stem, max_file_name - extension.size()), extension });
}

std::string numbered_file_name(std::string_view file_name, size_t number)
{
    size_t const dot = file_name.rfind('.');
    std::string_view const extension = dot == std::string_view::npos ? std::string_view() : file_name.substr(dot);
    std::string_view const stem = file_name.substr(0, file_name.size() - extension.size());
    std::string const suffix = " (" + std::to_string(number) + ")";
    return stdx::concat({ utf8_prefix(stem, max_file_name - extension.size() - suffix.size()), suffix, extension });
}

MatterReport download_matter(MatterJob const& job, MatterProgress& progress)
{
    MatterReport report;
    auto finish = [&]() -> MatterReport {
        if (report.written == 0 && report.unchanged == 0)
            remove_unused_folders(job.made_folders);
        progress.phase = MatterProgress::Phase::Finished;
        progress.tell();
        return std::move(report);
    };
    progress.phase = MatterProgress::Phase::SigningIn;
    progress.tell();
    if (job.account.service.base_url.empty()) {
        report.errors.push_back("Sign-in failed: no document-management service is configured");
        return finish();
    }
    auto http = platform::HttpClient::create(job.limits);
    if (http.is_error()) {
        report.errors.push_back(stdx::concat({ "Sign-in failed: ", http.error().message() }));
        return finish();
    }
    auto shared_http = std::make_shared<platform::HttpClient>(http.release_value());
    if (!job.store || !job.loader) {
        report.errors.push_back("Sign-in failed: no credential store");
        return finish();
    }
    auto loaded = job.loader->get(*job.store);
    if (auto const* error = std::get_if<CredentialsError>(&loaded)) {
        report.errors.push_back(stdx::concat({ "Sign-in failed: ", error->message() }));
        return finish();
    }
    auto token = DmsClient::login(*shared_http, *std::get<std::shared_ptr<Credentials const>>(loaded), job.account.service, job.cancel.get());
    if (token.is_error()) {
        report.errors.push_back(stdx::concat({ "Sign-in failed: ", token.error().message() }));
        return finish();
    }
    DmsClient client(shared_http, job.account.service, *token, CredentialSource { job.loader, job.store });
    client.set_cancel(job.cancel.get());

    progress.phase = MatterProgress::Phase::Searching;
    progress.tell();
    SearchOptions search;
    search.customer_id = job.account.customer_id;
    search.library_id = job.account.library_id;
    search.auth_token = client.access_token();
    search.custom1 = job.client_id;
    search.custom2 = job.matter_id;
    auto found = get_all(client, std::move(search));
    if (found.is_error()) {
        report.errors.push_back(stdx::concat({ "The search of the matter failed: ", found.error().message() }));
        return finish();
    }

    auto const& documents = found->data;
    report.listed = documents.size();
    progress.total = documents.size();
    progress.phase = MatterProgress::Phase::Downloading;
    progress.tell();
    std::set<std::string> taken;
    for (auto const& document : documents) {
        if (job.cancel->load())
            break;
        DownloadRequest request;
        request.customer_id = job.account.customer_id;
        request.library_id = job.account.library_id;
        request.document_id = document.id;
        request.auth_token = client.access_token();
        auto content = download_single(client, std::move(request));
        if (content.is_error()) {
            ++report.skipped;
        } else {
            std::string name = matter_file_name(document.name, document.type);
            for (size_t number = 2; taken.contains(name); ++number)
                name = numbered_file_name(matter_file_name(document.name, document.type), number);
            taken.insert(name);
            auto stored = store_file(job, name, *content);
            if (stored.is_error()) {
                ++report.skipped;
                report.errors.push_back(stored.error().chain());
            } else if (*stored == Stored::Written) {
                ++report.written;
            } else {
                ++report.unchanged;
            }
        }
        ++progress.done;
        progress.tell();
    }
    if (report.written > 0) {
        if (auto synced = stdx::AtomicFile::sync_folder(job.folder.path); synced.is_error())
            report.errors.push_back(synced.error().chain());
    }
    if (report.skipped > 0)
        report.errors.push_back(stdx::concat({ std::to_string(report.skipped), report.skipped == 1 ? " document skipped" : " documents skipped" }));
    return finish();
}

stdx::ErrorOr<std::vector<std::string>> make_matter_folder(MatterFolder const& folder)
{
    return make_folder(folder.path);
}

}
