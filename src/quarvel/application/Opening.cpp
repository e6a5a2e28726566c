#include "quarvel/Application.h"

#include "document/DocumentKind.h"
#include "document/DocumentServer.h"
#include "document/ReaderPool.h"
#include "quarvel/AppTranslate.h"
#include "quarvel/application/FileDialogs.h"
#include "stdx/Paths.h"
#include "stdx/Quoted.h"

#include <algorithm>
#include <filesystem>
#include <sys/stat.h>

namespace quarvel::app {

namespace {

constexpr size_t max_recent_folders = 15;

std::string archive_stem(std::string_view path)
{
    auto name = stdx::file_name_of(path);
    if (!name)
        return "archive";
    auto dot = name->rfind('.');
    return std::string(dot == std::string_view::npos || dot == 0 ? *name : name->substr(0, dot));
}

// What closing the document loses: unsaved edits, or the whole of a document generated here
// (a redline) that was never saved.
bool closing_loses_work(document::OpenDocument const& document)
{
    return document.has_unsaved_changes() || (document.generated && !document.path);
}

// Only a regular file under the size cap goes to the loader, which reads it and notes what it
// read, so that saving may later write over it; a named pipe or a device is never opened.
bool is_openable_file(std::string const& path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && uint64_t(info.st_size) <= max_open_file_size;
}

}

void Application::open_folder(std::string path)
{
    auto& root = document_manager.library.root;
    if (root.path && stdx::paths_equal(*root.path, path))
        return;
    after_unsaved_question(std::string(tr("open_folder")), [this, path = std::move(path)] { replace_library(path); });
}

void Application::replace_library(std::string path)
{
    // Every open document closes as the library changes.
    document_manager.close_folder();
    document_manager.library.root = document::DirectoryNode(path);

    storage.active_folder = path;
    // The tabs closed with the old library: the next start does not reopen them.
    storage.panels.clear();
    auto& folders = storage.folders;
    if (auto same = std::find_if(folders.begin(), folders.end(), [&](auto const& folder) { return stdx::paths_equal(folder, path); }); same != folders.end())
        folders.erase(same);
    folders.insert(folders.begin(), path);
    if (folders.size() > max_recent_folders)
        folders.resize(max_recent_folders);
    settings.write(storage);

    watch(document::WatchLocation::folder(path));
    tools.active_tool = ToolPanel::Library;
}

void Application::open_recent_file(std::string path)
{
    after_unsaved_question(std::string(tr("menus.file.open_recent")), [this, path = std::move(path)] {
        close_folder();
        open_file(path);
    });
}

void Application::after_unsaved_question(std::string title, std::function<void()> then)
{
    std::vector<document::DocumentHandle> unsaved;
    for (auto const& handle : document_manager.unique_documents()) {
        if (closing_loses_work(*handle.read()))
            unsaved.push_back(handle);
    }
    after_unsaved_question(std::move(title), std::move(unsaved), std::move(then));
}

void Application::after_unsaved_question(std::string title, std::vector<document::DocumentHandle> unsaved, std::function<void()> then)
{
    if (unsaved.empty()) {
        then();
        return;
    }
    std::string message(tr("dialogs.unsaved.description"));
    if (unsaved.size() == 1)
        message = stdx::quoted(unsaved.front().read()->file_name) + "\n" + std::string(tr("dialogs.unsaved.description.one"));
    dialogs.choose(std::move(title), std::move(message), unsaved_question_buttons(),
        [this, unsaved = std::move(unsaved), then = std::move(then)](std::optional<size_t> button) {
            if (button == 1) {
                then();
                return;
            }
            if (button != 0)
                return;
            for (auto const& handle : unsaved) {
                if (closing_loses_work(*handle.read()))
                    commands.push(command::SaveDocument { handle });
            }
            unsaved_work.after_saving = then;
            unsaved_work.after_saving_documents = unsaved;
        });
}

void Application::settle_after_saving()
{
    if (!unsaved_work.after_saving || dialogs.is_open())
        return;
    if (commands.has<command::SaveDocument>())
        return;
    // A save that failed or was cancelled leaves changes: then nothing is closed.
    auto then = std::exchange(unsaved_work.after_saving, {});
    auto documents = std::exchange(unsaved_work.after_saving_documents, {});
    bool const unsaved_left = std::any_of(documents.begin(), documents.end(), [](auto const& handle) { return closing_loses_work(*handle.read()); });
    if (!unsaved_left)
        then();
}

void Application::new_document(std::optional<std::string> folder)
{
    auto document = document::OpenDocument::blank();
    // A folder of a .zip library is no folder on disk: the new document is saved elsewhere.
    if (folder && document_manager.library.lies_in_archive(*folder))
        folder.reset();
    if (folder) {
        // Never the path of a file already there, which a first save would write over.
        std::string name = document.file_name;
        auto taken = [&](std::string const& candidate) {
            struct stat info;
            return ::lstat(stdx::join_path(*folder, candidate).c_str(), &info) == 0;
        };
        for (unsigned number = 2; taken(name); ++number)
            name = "untitled " + std::to_string(number) + ".docx";
        document.path = stdx::join_path(*folder, name);
        document.file_name = std::move(name);
    }
    (void)open_focused(std::move(document));
}

void Application::open_zip_archive(std::string const& path, std::shared_ptr<std::string const> bytes)
{
    // The root is the archive's own file, named by its stem: its entries lie below a path that
    // no folder on disk can have, whatever the working folder holds.
    std::string root_path = path;
    std::error_code no_directory;
    if (auto const directory = std::filesystem::current_path(no_directory); !no_directory)
        root_path = stdx::absolute_path(path, directory.string());
    if (!bytes)
        bytes = std::make_shared<std::string const>();
    watch(document::WatchLocation::zip(root_path, bytes));
    document::DirectoryNode root;
    root.name = archive_stem(path);
    root.path = std::move(root_path);
    document_manager.library.root = std::move(root);
    document_manager.library.archive = std::move(bytes);
    tools.active_tool = ToolPanel::Library;
}

void Application::open_file(std::string path)
{
    if (!is_openable_file(path)) {
        messages.errors.push_back(file_error("errors.couldnt_parse_document", path));
        // Answered: the documents given with it no longer wait for it, nor does it when it
        // is opened again later.
        opening_answered(path);
        return;
    }
    open_file_bytes(std::move(path), std::nullopt, true);
}

std::optional<std::string_view> Application::document_file_problem(std::string const& path)
{
    auto extension = document::file_extension(path);
    if (!extension)
        return "errors.no_file_extension_found";
    if (!document::named_kind(*extension))
        return "errors.unsupported_file_type";
    return std::nullopt;
}

std::vector<std::string> Application::request_early(stdx::ChannelSender<document::ServerRequest> const& loader, std::span<std::string const> paths)
{
    auto is_document = [](std::string const& path) {
        return is_openable_file(path) && document::file_extension(path) != "zip" && !document_file_problem(path);
    };
    if (paths.empty() || !std::all_of(paths.begin(), paths.end(), is_document))
        return {};
    std::vector<std::string> requested;
    for (auto const& path : paths) {
        if (send_loader_request(loader, document::request::Preload { path, nullptr, true }))
            break;
        requested.push_back(path);
    }
    return requested;
}

void Application::open_file_bytes(std::string path, std::optional<std::string> bytes, bool focus, std::optional<document::FileStamp> stamp)
{
    if (auto problem = document_file_problem(path)) {
        messages.errors.push_back(file_error(*problem, path));
        opening_answered(path);
        return;
    }
    // Listed while it loads when it lies in the library; a document elsewhere has only its tab.
    if (document_manager.library.lies_in_folder(path))
        document_manager.library.root.insert_path(path);
    document::FileContent content;
    if (bytes)
        content = std::make_shared<std::string const>(std::move(*bytes));
    std::string const sent = focus ? path : std::string();
    // A loader that has ended gives the request back: nothing is on its way.
    if (!content)
        stamp.reset();
    if (send_loader_request(loader.requests, document::request::Preload { std::move(path), std::move(content), focus, stamp }))
        return;
    if (focus)
        m_awaited.push_back(sent);
}

void Application::list_library_files(std::vector<document::PendingFile> found)
{
    std::vector<document::LibraryFile> added;
    document_manager.library.root.insert_paths(std::move(found), added);
    for (auto& file : added) {
        // Listed, never opened: the row and the status bar say why.
        if (file.refusal)
            messages.errors.push_back(*file.refusal);
    }
    ask_descriptions();
}

void Application::ask_descriptions()
{
    constexpr size_t most_asked = 4096;
    constexpr size_t asked_again_below = 2048;
    // A file the loader dropped, or one whose answer went to another library, is not waited for.
    constexpr auto given_up_after = std::chrono::seconds(5);
    auto const now = std::chrono::steady_clock::now();
    if (m_descriptions_asked > 0 && now - m_last_description_answer > given_up_after)
        m_descriptions_asked = 0;
    if (m_descriptions_asked >= asked_again_below)
        return;
    auto files = document_manager.library.root.take_undescribed(most_asked - m_descriptions_asked);
    if (files.empty())
        return;
    if (m_descriptions_asked == 0)
        m_last_description_answer = now;
    for (auto& file : files) {
        // A loader that has ended drops the request.
        if (!send_loader_request(loader.requests, document::request::Describe { std::move(file.path), nullptr, std::move(file.entry) }))
            ++m_descriptions_asked;
    }
}

void Application::open_library_file(std::string path)
{
    auto const* listed = document_manager.library.root.pending_file(path);
    if (listed && listed->refusal) {
        messages.errors.push_back(*listed->refusal);
        return;
    }
    if (!listed || !listed->entry) {
        open_file(std::move(path));
        return;
    }
    (void)send_loader_request(loader.requests, document::request::Preload { std::move(path), nullptr, true, std::nullopt, listed->entry });
}

document::DocumentHandle Application::open_focused(document::OpenDocument document)
{
    if (document.path) {
        if (auto open = document_manager.find_by_path(*document.path)) {
            auto focused = document_manager.focused();
            if (!(focused && *focused == *open))
                commands.push(command::FocusDocument { *open });
            return *open;
        }
    }
    auto handle = document_manager.add_loaded(std::move(document));
    commands.push(command::FocusDocument { handle });
    return handle;
}

// The dispatch of one queued path (frame loop step 7).
void Application::open_queued(QueuedFile const& file)
{
    std::string const& path = file.path.empty() ? file.name : file.path;
    if (path.empty())
        return;
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) {
        open_folder(path);
        return;
    }
    // Only a lower-case ".zip" is an archive; "ZIP" opens as a document by its extension.
    if (document::file_extension(path) == "zip") {
        // Read only when it is a regular file under the cap; anything else opens an empty
        // archive and says why.
        auto bytes = document::read_regular_file(path, max_open_file_size);
        if (bytes.is_error()) {
            messages.errors.push_back(file_error("errors.couldnt_parse_document", path));
            open_zip_archive(path, nullptr);
            return;
        }
        open_zip_archive(path, std::make_shared<std::string const>(bytes.release_value()));
        return;
    }
    open_file(path);
}

}
