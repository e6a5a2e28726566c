#include "platform/PrivateFiles.h"

#include "stdx/FileDescriptor.h"
#include "stdx/Quoted.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace quarvel::platform {

namespace {

stdx::Report system_error(std::string what, std::string const& path)
{
    return stdx::Report(what + " " + stdx::quoted(path) + ": " + std::strerror(errno));
}

using stdx::FileDescriptor;

}

stdx::ErrorOr<std::string> PrivateFiles::make_directory(std::string const& parent, std::string_view prefix)
{
    std::string pattern = parent;
    if (pattern.empty() || pattern.back() != '/')
        pattern += '/';
    pattern += prefix;
    pattern += "XXXXXX";
    if (!mkdtemp(pattern.data()))
        return system_error("Cannot create the directory", pattern);
    return pattern;
}

stdx::ErrorOr<void> PrivateFiles::write_new_file(std::string const& path, std::string_view bytes, mode_t mode)
{
    FileDescriptor fd(open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (fd.get() < 0)
        return system_error("Cannot create", path);
    auto fail = [&](char const* what) {
        auto report = system_error(what, path);
        close(fd.release());
        unlink(path.c_str());
        return report;
    };
    size_t written = 0;
    while (written < bytes.size()) {
        ssize_t wrote = write(fd.get(), bytes.data() + written, bytes.size() - written);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            return fail("Cannot write");
        written += static_cast<size_t>(wrote);
    }
    if (fchmod(fd.get(), mode) != 0)
        return fail("Cannot set the mode of");
    if (fsync(fd.get()) != 0)
        return fail("Cannot sync");
    if (close(fd.release()) != 0) {
        auto report = system_error("Cannot close", path);
        unlink(path.c_str());
        return report;
    }
    return {};
}

stdx::ErrorOr<std::string> PrivateFiles::read_file(std::string const& path, size_t max_size)
{
    FileDescriptor fd(open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (fd.get() < 0)
        return system_error("Cannot open", path);
    struct stat info {};
    if (fstat(fd.get(), &info) != 0)
        return system_error("Cannot read the state of", path);
    if (!S_ISREG(info.st_mode))
        return stdx::Report("Not a regular file: " + stdx::quoted(path));
    if (static_cast<uint64_t>(info.st_size) > max_size)
        return stdx::Report("File too large: " + stdx::quoted(path));
    std::string content;
    content.resize(static_cast<size_t>(info.st_size));
    size_t got = 0;
    while (got < content.size()) {
        ssize_t read_now = read(fd.get(), content.data() + got, content.size() - got);
        if (read_now < 0 && errno == EINTR)
            continue;
        if (read_now < 0)
            return system_error("Cannot read", path);
        if (read_now == 0)
            break;
        got += static_cast<size_t>(read_now);
    }
    content.resize(got);
    // A file that grew meanwhile is not what was measured.
    char extra = 0;
    if (read(fd.get(), &extra, 1) > 0)
        return stdx::Report("File changed while read: " + stdx::quoted(path));
    return content;
}

void PrivateFiles::remove_tree(std::string const& path)
{
    if (path.empty())
        return;
    std::error_code error;
    std::filesystem::remove_all(path, error);
}

}
