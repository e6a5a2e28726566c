#include "quarvel/updater/Updater.h"

#include "platform/PrivateFiles.h"
#include "platform/Process.h"
#include "platform/UpdateSignature.h"
#include "stdx/Paths.h"
#include "stdx/Quoted.h"

#include <zip.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace quarvel::updater {

using platform::PrivateFiles;

namespace {

constexpr std::string_view no_restart = "--no-restart";
constexpr uint64_t max_archive_size = uint64_t(512) << 20;

struct ArchiveCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
using Archive = std::unique_ptr<zip_t, ArchiveCloser>;

struct EntryCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};

stdx::ErrorOr<Archive> open_archive(std::string_view bytes)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    if (!source) {
        zip_error_fini(&error);
        return stdx::Report("Cannot read the archive");
    }
    zip_t* archive = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    zip_error_fini(&error);
    if (!archive) {
        zip_source_free(source);
        return stdx::Report("Not a ZIP archive");
    }
    return Archive(archive);
}

// A name relative to the archive's top: components that are names, "/" between them and,
// for a directory, at the end.
bool safe_name(std::string_view name, bool directory)
{
    if (directory)
        name.remove_suffix(1);
    if (name.empty() || name.front() == '/')
        return false;
    if (name.find('\\') != std::string_view::npos || name.find('\0') != std::string_view::npos)
        return false;
    while (true) {
        size_t slash = name.find('/');
        auto component = name.substr(0, slash);
        if (component.empty() || component == "." || component == "..")
            return false;
        if (slash == std::string_view::npos)
            return true;
        name.remove_prefix(slash + 1);
    }
}

stdx::ErrorOr<void> make_directories(std::string const& root, std::string_view relative)
{
    std::string path = root;
    while (!relative.empty()) {
        size_t slash = relative.find('/');
        path = stdx::join_path(std::move(path), relative.substr(0, slash));
        if (mkdir(path.c_str(), 0755) != 0 && errno != EEXIST)
            return stdx::Report("Cannot create " + stdx::quoted(path) + ": " + std::strerror(errno));
        struct stat info {};
        if (lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
            return stdx::Report("Not a directory: " + stdx::quoted(path));
        if (slash == std::string_view::npos)
            break;
        relative.remove_prefix(slash + 1);
    }
    return {};
}

stdx::ErrorOr<void> unpack(std::string_view bytes, std::vector<ArchiveEntry> const& entries, std::string const& root)
{
    auto archive = open_archive(bytes);
    if (archive.is_error())
        return archive.release_error();
    for (auto const& entry : entries) {
        if (entry.directory) {
            if (auto made = make_directories(root, std::string_view(entry.name).substr(0, entry.name.size() - 1)); made.is_error())
                return made;
            continue;
        }
        auto parent = stdx::parent_path(entry.name);
        if (parent) {
            if (auto made = make_directories(root, *parent); made.is_error())
                return made;
        }
        std::unique_ptr<zip_file_t, EntryCloser> file(zip_fopen_index(archive->get(), entry.index, 0));
        if (!file)
            return stdx::Report("Cannot read the entry " + stdx::quoted(entry.name));
        std::string content;
        content.resize(entry.size);
        zip_int64_t got = entry.size ? zip_fread(file.get(), content.data(), entry.size) : 0;
        char extra = 0;
        // A short read, a damaged entry or more bytes than announced.
        if (got < 0 || static_cast<uint64_t>(got) != entry.size || zip_fread(file.get(), &extra, 1) != 0)
            return stdx::Report("The entry " + stdx::quoted(entry.name) + " is damaged");
        auto written = PrivateFiles::write_new_file(stdx::join_path(root, entry.name), content, entry.executable ? 0755 : 0644);
        if (written.is_error())
            return written;
    }
    return {};
}

// Puts the staged directory in the installation's place; the old installation ends up at
// the staged path.
stdx::ErrorOr<void> swap_in(std::string const& staged, std::string const& installation)
{
    if (renameat2(AT_FDCWD, staged.c_str(), AT_FDCWD, installation.c_str(), RENAME_EXCHANGE) == 0)
        return {};
    if (errno != EINVAL && errno != ENOSYS)
        return stdx::Report("Cannot swap in the new installation: " + std::string(std::strerror(errno)));
    // Without an atomic exchange: the old one aside, the new one in, the old one back on failure.
    std::string aside = staged + ".old";
    if (rename(installation.c_str(), aside.c_str()) != 0)
        return stdx::Report("Cannot move the old installation aside: " + std::string(std::strerror(errno)));
    if (rename(staged.c_str(), installation.c_str()) != 0) {
        auto report = stdx::Report("Cannot move the new installation in: " + std::string(std::strerror(errno)));
        (void)rename(aside.c_str(), installation.c_str());
        return report;
    }
    (void)rename(aside.c_str(), staged.c_str());
    return {};
}

void remove_download(std::string const& archive_path)
{
    unlink(archive_path.c_str());
    unlink((archive_path + ".sig").c_str());
    if (auto directory = stdx::parent_path(archive_path)) {
        std::string folder(*directory);
        unlink(stdx::join_path(folder, "updater").c_str());
        rmdir(folder.c_str());
    }
}

void start_program(std::string const& installation)
{
    (void)platform::Process::spawn_detached(stdx::join_path(installation, "quarvel"), {}, { { "QUARVEL_SKIP_DELEGATION", "1" } });
}

stdx::ErrorOr<void> install(std::string const& installation, std::string const& archive_path, std::string_view public_key, ArchiveLimits const& limits)
{
    auto bytes = PrivateFiles::read_file(archive_path, max_archive_size);
    if (bytes.is_error())
        return bytes.release_error();
    auto signature = PrivateFiles::read_file(archive_path + ".sig", platform::UpdateSignature::signature_size);
    if (signature.is_error())
        return signature.release_error();
    if (auto verified = platform::UpdateSignature::verify(public_key, *bytes, *signature); verified.is_error())
        return verified;
    auto entries = check_archive(*bytes, limits);
    if (entries.is_error())
        return entries.release_error();

    auto parent = stdx::parent_path(installation);
    auto name = stdx::file_name_of(installation);
    if (!name)
        return stdx::Report("Not an installation directory: " + installation);
    struct stat old_state {};
    if (lstat(installation.c_str(), &old_state) != 0 || !S_ISDIR(old_state.st_mode))
        return stdx::Report("Not an installation directory: " + installation);
    std::string prefix(".");
    prefix.append(*name).append(".new-");
    auto staged = PrivateFiles::make_directory(parent ? std::string(*parent) : std::string("."), prefix);
    if (staged.is_error())
        return staged.release_error();
    auto unpacked = unpack(*bytes, *entries, *staged);
    if (!unpacked.is_error() && chmod(staged->c_str(), old_state.st_mode & 07777) != 0)
        unpacked = stdx::Report("Cannot set the mode of " + *staged);
    if (!unpacked.is_error())
        unpacked = swap_in(*staged, installation);
    // After a swap the old installation is what lies there; before one, the partial new one.
    PrivateFiles::remove_tree(*staged);
    return unpacked;
}

}

stdx::ErrorOr<std::vector<ArchiveEntry>> check_archive(std::string_view bytes, ArchiveLimits const& limits)
{
    auto archive = open_archive(bytes);
    if (archive.is_error())
        return archive.release_error();
    zip_int64_t count = zip_get_num_entries(archive->get(), 0);
    if (count < 0 || static_cast<uint64_t>(count) > limits.max_entries)
        return stdx::Report("The archive has too many entries");
    std::vector<ArchiveEntry> entries;
    uint64_t total = 0;
    bool has_program = false;
    for (zip_int64_t index = 0; index < count; ++index) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(archive->get(), static_cast<zip_uint64_t>(index), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_NAME) || !(stat.valid & ZIP_STAT_SIZE))
            return stdx::Report("An entry cannot be read");
        ArchiveEntry entry;
        entry.index = static_cast<uint64_t>(index);
        entry.name = stat.name;
        entry.size = stat.size;
        entry.directory = !entry.name.empty() && entry.name.back() == '/';
        if (!safe_name(entry.name, entry.directory))
            return stdx::Report("The archive names an unsafe path: " + stdx::quoted(entry.name));
        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
        if (zip_file_get_external_attributes(archive->get(), entry.index, 0, &system, &attributes) != 0)
            return stdx::Report("An entry cannot be read");
        if (system == ZIP_OPSYS_UNIX) {
            mode_t mode = static_cast<mode_t>(attributes >> 16);
            if (S_ISLNK(mode) || ((mode & S_IFMT) != 0 && !S_ISREG(mode) && !S_ISDIR(mode)))
                return stdx::Report("The archive holds a link or a special file: " + stdx::quoted(entry.name));
            entry.executable = (mode & 0111) != 0;
        }
        if (entry.size > limits.max_entry_size)
            return stdx::Report("An entry is too large: " + stdx::quoted(entry.name));
        total += entry.size;
        if (total > limits.max_total_size)
            return stdx::Report("The archive unpacks too large");
        if (entry.name == "quarvel")
            has_program = true;
        entries.push_back(std::move(entry));
    }
    if (!has_program)
        return stdx::Report("The archive holds no program");
    return entries;
}

int run_updater(std::vector<std::string> const& arguments, std::string_view public_key, ArchiveLimits const& limits)
{
    if (arguments.size() < 2 || arguments.size() > 3 || (arguments.size() == 3 && arguments[2] != no_restart)) {
        std::fprintf(stderr, "usage: updater INSTALLATION ARCHIVE [--no-restart]\n");
        return 2;
    }
    std::string installation = arguments[0];
    while (installation.size() > 1 && installation.back() == '/')
        installation.pop_back();
    std::string const& archive_path = arguments[1];
    bool restart = arguments.size() == 2;

    auto installed = install(installation, archive_path, public_key, limits);
    remove_download(archive_path);
    if (installed.is_error())
        std::fprintf(stderr, "updater: %s\n", installed.error().chain().c_str());
    if (restart)
        start_program(installation);
    return installed.is_error() ? 1 : 0;
}

}
