#include "document/LibraryFiles.h"

#include "document/Backup.h"
#include "stdx/AsciiCase.h"
#include "stdx/AtomicFile.h"
#include "stdx/Concat.h"
#include "stdx/FileDescriptor.h"
#include "stdx/Paths.h"
#include "stdx/Quoted.h"
#include "translations/CurrentLocale.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace quarvel::document {

namespace {

// Names tried for one copy before giving up.
constexpr unsigned max_copy_attempts = 10'000;
constexpr size_t max_name_bytes = 255;

std::string errno_text(int error)
{
    return std::strerror(error);
}

using stdx::FileDescriptor;

// Copies the rest of `from` into `to`; the errno of the failed step, or 0.
int copy_content(int from, int to)
{
    char buffer[1 << 16];
    while (true) {
        ssize_t got = ::read(from, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (got == 0)
            return 0;
        if (stdx::AtomicFile::write_all(to, std::string_view(buffer, static_cast<size_t>(got))).is_error())
            return errno != 0 ? errno : EIO;
    }
}

}

FileNameParts split_file_name(std::string_view name)
{
    size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0)
        return { name, std::nullopt };
    return { name.substr(0, dot), name.substr(dot + 1) };
}

std::string copy_name(FileNameParts const& parts, std::string_view copy_text, unsigned attempt)
{
    std::string name = stdx::concat({ parts.stem, " ", copy_text });
    if (attempt > 1) {
        name += ' ';
        name += std::to_string(attempt);
    }
    if (parts.extension) {
        name += '.';
        name += *parts.extension;
    }
    return name;
}

std::string folder_of(std::string_view path)
{
    return std::string(stdx::parent_path(path).value_or(path));
}

std::optional<std::string> rename_refusal(std::string_view old_name, std::string_view new_name)
{
    if (new_name.empty())
        return "The name is empty.";
    if (new_name == "." || new_name == "..")
        return translations::file_text("errors.library.not_a_file_name", new_name);
    if (new_name.find_first_of(std::string_view("/\\\0", 3)) != std::string_view::npos)
        return "A file name cannot hold \"/\", \"\\\" or a NUL character.";
    if (new_name.size() > max_name_bytes)
        return "The name is longer than 255 bytes.";
    auto old_extension = split_file_name(old_name).extension;
    auto new_extension = split_file_name(new_name).extension;
    if (old_extension.has_value() != new_extension.has_value() || (old_extension && !stdx::equals_ignoring_ascii_case(*old_extension, *new_extension))) {
        if (!old_extension)
            return "The name must keep having no extension.";
        return translations::file_text("errors.library.keep_extension", stdx::concat({ ".", *old_extension }));
    }
    return std::nullopt;
}

std::optional<std::string> paste_destination(std::string_view copied, std::string_view row_path)
{
    std::string folder = folder_of(row_path);
    if (stdx::paths_equal(copied, folder))
        return std::nullopt;
    auto name = stdx::file_name_of(copied);
    if (!name)
        return std::nullopt;
    return stdx::join_path(std::move(folder), *name);
}

BackupFunction default_backup()
{
    return [](std::string const& path) { return backup_document(path); };
}

stdx::ErrorOr<FileCopy> copy_to_free_name(std::string const& source, std::string const& folder, std::function<std::string(unsigned)> const& candidate)
{
    FileDescriptor from(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
    if (from.get() < 0) {
        if (errno == ENOENT)
            return FileCopy { FileCopy::Outcome::SourceMissing, {} };
        return stdx::Report(stdx::concat({ "cannot read ", stdx::quoted(source), ": ", errno_text(errno) }));
    }
    struct stat info;
    if (::fstat(from.get(), &info) != 0)
        return stdx::Report(stdx::concat({ "cannot read ", stdx::quoted(source), ": ", errno_text(errno) }));
    if (!S_ISREG(info.st_mode))
        return stdx::Report(stdx::concat({ "cannot copy ", stdx::quoted(source), ": it is not a regular file" }));

    for (unsigned attempt = 0; attempt < max_copy_attempts; ++attempt) {
        std::string name = candidate(attempt);
        if (name.empty())
            continue;
        std::string destination = stdx::join_path(folder, name);
        FileDescriptor to(::open(destination.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, info.st_mode & 0666));
        if (to.get() < 0) {
            if (errno == EEXIST)
                continue;
            return stdx::Report(stdx::concat({ "cannot copy ", stdx::quoted(source), " to ", stdx::quoted(destination), ": ", errno_text(errno) }));
        }
        int error = copy_content(from.get(), to.get());
        if (error == 0 && ::fsync(to.get()) != 0)
            error = errno;
        if (error == 0 && !to.close())
            error = errno;
        if (error != 0) {
            // A partial copy is no copy.
            ::unlink(destination.c_str());
            return stdx::Report(stdx::concat({ "cannot copy ", stdx::quoted(source), " to ", stdx::quoted(destination), ": ", errno_text(error) }));
        }
        return FileCopy { FileCopy::Outcome::Copied, std::move(destination) };
    }
    return stdx::Report(stdx::concat({ "cannot copy ", stdx::quoted(source), ": no free name in ", stdx::quoted(folder) }));
}

stdx::ErrorOr<void> move_without_replacing(std::string const& source, std::string const& destination)
{
    if (::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, destination.c_str(), RENAME_NOREPLACE) == 0)
        return {};
    int error = errno;
    if (error == EEXIST)
        return stdx::Report(stdx::concat({ "cannot move ", stdx::quoted(source), " to ", stdx::quoted(destination), ": a file of that name exists" }));
    // File systems that cannot rename without replacing: a second name, then the old one goes.
    if (error == EINVAL || error == ENOSYS || error == ENOTSUP) {
        if (::link(source.c_str(), destination.c_str()) != 0) {
            error = errno;
            if (error == EEXIST)
                return stdx::Report(stdx::concat({ "cannot move ", stdx::quoted(source), " to ", stdx::quoted(destination), ": a file of that name exists" }));
            return stdx::Report(stdx::concat({ "cannot move ", stdx::quoted(source), " to ", stdx::quoted(destination), ": ", errno_text(error) }));
        }
        if (::unlink(source.c_str()) != 0) {
            error = errno;
            ::unlink(destination.c_str());
            return stdx::Report(stdx::concat({ "cannot move ", stdx::quoted(source), " to ", stdx::quoted(destination), ": ", errno_text(error) }));
        }
        return {};
    }
    return stdx::Report(stdx::concat({ "cannot move ", stdx::quoted(source), " to ", stdx::quoted(destination), ": ", errno_text(error) }));
}

stdx::ErrorOr<void> delete_after_backup(std::string const& path, BackupFunction const& backup)
{
    auto backed_up = backup(path);
    if (backed_up.is_error())
        return stdx::Report(translations::file_text("errors.library.no_backup_kept", path), backed_up.release_error());
    if (::unlink(path.c_str()) != 0 && errno != ENOENT)
        return stdx::Report(stdx::concat({ "cannot delete ", stdx::quoted(path), ": ", errno_text(errno) }));
    return {};
}

}
