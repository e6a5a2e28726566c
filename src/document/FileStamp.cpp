#include "document/FileStamp.h"

#include "stdx/AtomicFile.h"

#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quarvel::document {

namespace {

FileStamp stamp_of(struct stat const& info)
{
    return FileStamp {
        static_cast<uint64_t>(info.st_size),
        static_cast<int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec,
        static_cast<uint64_t>(info.st_ino),
        static_cast<uint64_t>(info.st_dev),
    };
}

}

std::optional<FileStamp> FileStamp::of_path(std::string const& path)
{
    struct stat info;
    if (::stat(path.c_str(), &info) != 0)
        return std::nullopt;
    return stamp_of(info);
}

std::optional<FileStamp> FileStamp::of_descriptor(int fd)
{
    struct stat info;
    if (::fstat(fd, &info) != 0)
        return std::nullopt;
    return stamp_of(info);
}

bool is_read_only_file(std::string const& path)
{
    struct stat info;
    if (::stat(path.c_str(), &info) != 0)
        return false;
    return (info.st_mode & 0222) == 0 || ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0;
}

std::optional<std::string> retargeted_link(std::string const& path, std::optional<FileStamp> const& read)
{
    struct stat info;
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
        return std::nullopt;
    auto const now = FileStamp::of_path(path);
    if (now && read && now->device == read->device && now->inode == read->inode)
        return std::nullopt;
    auto target = stdx::AtomicFile::real_target(path);
    if (target.is_error())
        return path;
    std::error_code error;
    auto absolute = std::filesystem::weakly_canonical(target.value(), error);
    return error ? target.value().string() : absolute.string();
}

}
