#include "assistant/tools/FolderTools.h"

#include "assistant/tools/FolderFileText.h"
#include "assistant/tools/FolderFiles.h"
#include "assistant/tools/ToolArguments.h"
#include "document/Watcher.h"
#include "docx/parts/Archive.h"
#include "stdx/Concat.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace quarvel::assistant {

namespace {

constexpr char const* no_folder_text = "No folder is currently open.";

std::optional<std::string> canonical(std::string const& path)
{
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (!resolved)
        return std::nullopt;
    std::string out(resolved);
    ::free(resolved);
    return out;
}

// Calls `each` with every name of a "/"-separated path; empty and "." components name nothing.
template<typename Each>
bool any_component(std::string_view path, Each each)
{
    while (!path.empty()) {
        size_t const slash = path.find('/');
        auto const component = path.substr(0, slash);
        if (!component.empty() && component != "." && each(component))
            return true;
        if (slash == std::string_view::npos)
            break;
        path.remove_prefix(slash + 1);
    }
    return false;
}

bool is_hidden(std::string_view component)
{
    return component.starts_with('.');
}

stdx::Report read_failure(std::string const& given, char const* step, std::string const& resolved, int error)
{
    return stdx::Report(stdx::concat({ "Failed to read file ", given, ": ", step, " `", resolved, "`: ", std::strerror(error) }));
}

// The documents of a .zip library are its entries; an archive that does not open has none.
std::optional<docx::Archive> open_archive(ToolContext const& context)
{
    auto archive = docx::Archive::open(context.open_archive, document::Watcher::library_archive_limits());
    if (archive.is_error())
        return std::nullopt;
    return archive.release_value();
}

// An entry the folder tools show: a file (no folder, no link) whose name stays inside the
// archive and names nothing hidden.
bool is_listed_entry(docx::Archive::Entry const& entry)
{
    std::string_view const name = entry.name;
    return !name.ends_with('/') && !entry.symbolic_link && docx::Archive::is_safe_name(name) && !any_component(name, is_hidden);
}

// A relative path by its names: empty and "." components dropped, as the file system reads
// them ("./a//b" is "a/b").
std::string plain_name(std::string_view path)
{
    std::string name;
    (void)any_component(path, [&](std::string_view component) {
        if (!name.empty())
            name += '/';
        name += component;
        return false;
    });
    return name;
}

std::vector<std::string> archive_files(ToolContext const& context)
{
    std::vector<std::string> files;
    auto archive = open_archive(context);
    if (!archive)
        return files;
    for (auto const& entry : archive->entries()) {
        if (is_listed_entry(entry))
            files.push_back(plain_name(entry.name));
    }
    sort_folder_files(files);
    files.erase(std::unique(files.begin(), files.end()), files.end());
    return files;
}

// `path` checked already: relative, without "..", naming nothing hidden.
stdx::ErrorOr<ToolOutput> read_archive_file(std::string const& path, ToolContext const& context)
{
    std::string const name = plain_name(path);
    auto archive = open_archive(context);
    if (!archive)
        return stdx::Report(stdx::concat({ "File not found: ", path }));
    size_t held = 0;
    docx::Archive::Entry const* found = nullptr;
    bool is_folder = name.empty();
    for (auto const& entry : archive->entries()) {
        std::string const entry_name = plain_name(entry.name);
        if (entry_name == name) {
            found = found ? found : &entry;
            ++held;
        } else if (entry_name.starts_with(name) && entry_name.size() > name.size() && entry_name[name.size()] == '/') {
            is_folder = true;
        }
    }
    if (held > 1)
        return stdx::Report(stdx::concat({ "the archive holds ", std::to_string(held), " entries named \"", name, "\": other programs would read another of them, so none is read" }));
    if (!found && is_folder)
        return stdx::Report(stdx::concat({ "path is not a file: ", path }));
    if (!found || !docx::Archive::is_safe_name(found->name))
        return stdx::Report(stdx::concat({ "File not found: ", path }));
    if (!is_listed_entry(*found))
        return stdx::Report(stdx::concat({ "path is not a file: ", path }));
    return folder_file_answer(path, found->size, [&](uint64_t most) -> stdx::ErrorOr<std::string> {
        std::string bytes;
        bool full = false;
        auto read = archive->read_into(found->name, [&](std::string_view chunk) -> stdx::ErrorOr<void> {
            size_t const room = static_cast<size_t>(most - bytes.size());
            bytes.append(chunk.substr(0, room));
            if (chunk.size() < room)
                return {};
            // Enough: the rest is not inflated.
            full = true;
            return stdx::Report("enough");
        });
        if (read.is_error() && !full)
            return stdx::Report(stdx::concat({ "Failed to read file ", path, ": ", read.error().chain() }));
        return bytes;
    });
}

}

ToolDefinition ListOpenFolderFilesTool::definition() const
{
    return { "list_open_folder_files", "List all files in the currently open folder recursively, as relative paths. Use this to inspect the full file set in the open folder.", {}, true };
}

stdx::ErrorOr<ToolOutput> ListOpenFolderFilesTool::execute(nlohmann::json const&, ToolContext const& context) const
{
    if (!context.open_folder)
        return text_output(no_folder_text);
    std::vector<std::string> files;
    if (context.open_archive) {
        files = archive_files(context);
    } else {
        list_folder_files(*context.open_folder, files);
        sort_folder_files(files);
    }
    if (files.empty())
        return text_output(stdx::concat({ "Open folder: ", *context.open_folder, "\n\nNo files found." }));
    std::string text = stdx::concat({ "Open folder: ", *context.open_folder, "\nTotal files: ", std::to_string(files.size()), "\n\n" });
    for (auto const& file : files)
        text += stdx::concat({ "- ", file, "\n" });
    return text_output(std::move(text));
}

ToolDefinition ReadOpenFolderFileTool::definition() const
{
    return { "read_open_folder_file", "Read a file from the currently open folder by relative path. Returns file contents as text.",
        { string_parameter("path", "Relative file path from the open folder root (for example: src/main.rs).") }, true };
}

stdx::ErrorOr<ToolOutput> ReadOpenFolderFileTool::execute(nlohmann::json const& arguments, ToolContext const& context) const
{
    if (!context.open_folder)
        return text_output(no_folder_text);
    auto path = TRY(required_string(arguments, "path"));
    if (path.starts_with('/'))
        return stdx::Report("path must be relative to the open folder");
    if (any_component(path, [](std::string_view name) { return name == ".."; }))
        return stdx::Report("path cannot contain '..'");
    // Hidden files (".env", ".git/config") stay on this machine.
    if (any_component(path, is_hidden))
        return stdx::Report(stdx::concat({ "path names a hidden file or folder: ", path }));
    if (context.open_archive)
        return read_archive_file(path, context);

    std::string const& folder = *context.open_folder;
    std::string const folder_real = canonical(folder).value_or(folder);
    std::string joined = folder;
    if (!joined.empty() && !joined.ends_with('/') && !path.empty())
        joined += '/';
    joined += path;
    auto resolved = canonical(joined);
    if (!resolved)
        return stdx::Report(stdx::concat({ "File not found: ", path }));
    std::string_view inside;
    if (*resolved == folder_real) {
        inside = {};
    } else if (folder_real == "/" && resolved->starts_with('/')) {
        inside = std::string_view(*resolved).substr(1);
    } else if (resolved->size() > folder_real.size() && resolved->starts_with(folder_real) && (*resolved)[folder_real.size()] == '/') {
        inside = std::string_view(*resolved).substr(folder_real.size() + 1);
    } else {
        return stdx::Report("path escapes the open folder");
    }
    // A link inside the folder may lead to a hidden name.
    if (any_component(inside, is_hidden))
        return stdx::Report(stdx::concat({ "path names a hidden file or folder: ", path }));

    struct stat status {};
    if (::stat(resolved->c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return stdx::Report(stdx::concat({ "path is not a file: ", path }));
    // Not blocking on a file that turned into a pipe meanwhile; checked again once open.
    int const fd = ::open(resolved->c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return read_failure(path, "failed to open file", *resolved, errno);
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return stdx::Report(stdx::concat({ "path is not a file: ", path }));
    }
    auto const length = static_cast<uint64_t>(status.st_size);
    auto answer = folder_file_answer(path, length, [&](uint64_t most) -> stdx::ErrorOr<std::string> {
        std::string bytes;
        char chunk[1 << 16];
        while (bytes.size() < most) {
            auto const got = ::read(fd, chunk, static_cast<size_t>(std::min<uint64_t>(sizeof chunk, most - bytes.size())));
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                return read_failure(path, "failed to read from file", *resolved, errno);
            if (got == 0)
                break;
            bytes.append(chunk, static_cast<size_t>(got));
        }
        return bytes;
    });
    ::close(fd);
    return answer;
}

}
