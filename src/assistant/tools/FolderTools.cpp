#include "assistant/tools/FolderTools.h"

#include "assistant/tools/FolderFiles.h"
#include "assistant/tools/ToolArguments.h"
#include "stdx/Concat.h"
#include "stdx/Utf8.h"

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
    list_folder_files(*context.open_folder, files);
    sort_folder_files(files);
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
    std::string bytes;
    bytes.resize(READ_LIMIT);
    size_t filled = 0;
    while (filled < READ_LIMIT) {
        auto const got = ::read(fd, bytes.data() + filled, READ_LIMIT - filled);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            int const error = errno;
            ::close(fd);
            return read_failure(path, "failed to read from file", *resolved, error);
        }
        if (got == 0)
            break;
        filled += static_cast<size_t>(got);
    }
    ::close(fd);
    bytes.resize(filled);
    auto const length = static_cast<uint64_t>(status.st_size);
    std::string text = stdx::concat({ "File: ", path, "\nSize: ", std::to_string(length), " bytes", length > READ_LIMIT ? " (truncated)" : "", "\n\n" });
    text += stdx::to_valid_utf8(bytes);
    return text_output(std::move(text));
}

}
