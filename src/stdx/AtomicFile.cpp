#include "stdx/AtomicFile.h"

#include <cerrno>
#include <charconv>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <sys/random.h>
#include <sys/stat.h>
#include <system_error>
#include <utility>
#include <unistd.h>

namespace quarvel::stdx {

namespace {

constexpr int max_name_attempts = 8;
constexpr mode_t default_umask = 022;

stdx::Report system_error(std::string operation, std::filesystem::path const& path, int error)
{
    return stdx::Report("could not " + operation + " " + path.string(), stdx::Report(std::generic_category().message(error)));
}

std::uint64_t system_random()
{
    std::uint64_t value = 0;
    auto* out = reinterpret_cast<unsigned char*>(&value);
    std::size_t filled = 0;
    while (filled < sizeof(value)) {
        auto count = ::getrandom(out + filled, sizeof(value) - filled, 0);
        if (count < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        filled += static_cast<std::size_t>(count);
    }
    if (filled < sizeof(value)) {
        std::ifstream urandom("/dev/urandom", std::ios::binary);
        urandom.read(reinterpret_cast<char*>(&value), sizeof(value));
    }
    return value;
}

// Reads the umask without changing it: umask() would race with other threads creating files.
mode_t current_umask()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("Umask:", 0) == 0) {
            auto digits = std::string_view(line).substr(6);
            while (!digits.empty() && (digits.front() == ' ' || digits.front() == '\t'))
                digits.remove_prefix(1);
            unsigned value = 0;
            auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, 8);
            if (error == std::errc() && end != digits.data())
                return static_cast<mode_t>(value & 0777);
            break;
        }
    }
    return default_umask;
}

stdx::ErrorOr<void> ensure_directory(std::filesystem::path const& directory)
{
    if (directory.empty())
        return stdx::Report("could not create the temporary directory: no path was given");
    if (::mkdir(directory.c_str(), 0700) == 0)
        return {};
    int error = errno;
    if (error != EEXIST)
        return system_error("create directory", directory, error);
    struct stat info;
    if (::stat(directory.c_str(), &info) != 0)
        return system_error("look up directory", directory, errno);
    if (!S_ISDIR(info.st_mode))
        return system_error("use directory", directory, ENOTDIR);
    return {};
}

// Reports carry only the system's text; the caller names the file.
stdx::ErrorOr<void> write_all(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        auto count = ::write(fd, bytes.data(), bytes.size());
        if (count < 0) {
            if (errno == EINTR)
                continue;
            return stdx::Report(std::generic_category().message(errno));
        }
        bytes.remove_prefix(static_cast<std::size_t>(count));
    }
    return {};
}

// The temporary file while it is being filled; removed unless renamed.
class TemporaryFile {
public:
    TemporaryFile(int fd, std::filesystem::path path)
        : m_fd(fd)
        , m_path(std::move(path))
    {
    }
    TemporaryFile(TemporaryFile const&) = delete;
    TemporaryFile& operator=(TemporaryFile const&) = delete;
    ~TemporaryFile()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        if (!m_renamed)
            ::unlink(m_path.c_str());
    }

    int fd() const { return m_fd; }
    std::filesystem::path const& path() const { return m_path; }

    stdx::ErrorOr<void> close()
    {
        int fd = std::exchange(m_fd, -1);
        if (::close(fd) != 0 && errno != EINTR)
            return system_error("close", m_path, errno);
        return {};
    }

    stdx::ErrorOr<void> rename_to(std::filesystem::path const& target)
    {
        if (::rename(m_path.c_str(), target.c_str()) != 0) {
            int error = errno;
            return stdx::Report("could not rename " + m_path.string() + " to " + target.string(), stdx::Report(std::generic_category().message(error)));
        }
        m_renamed = true;
        return {};
    }

private:
    int m_fd { -1 };
    std::filesystem::path m_path;
    bool m_renamed { false };
};

stdx::ErrorOr<void> sync_directory(std::filesystem::path const& directory)
{
    int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return system_error("open directory", directory, errno);
    int result = ::fsync(fd);
    int error = errno;
    ::close(fd);
    // Some file systems cannot sync a directory; the rename stands all the same.
    if (result != 0 && error != EINVAL && error != EROFS)
        return system_error("sync directory", directory, error);
    return {};
}

}

std::string AtomicFile::temporary_name(std::uint64_t number)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string name = "tmp-";
    for (int shift = 60; shift >= 0; shift -= 4)
        name += digits[(number >> shift) & 0xF];
    name += ".docx";
    return name;
}

stdx::ErrorOr<void> AtomicFile::write(std::filesystem::path const& target, std::filesystem::path const& temp_dir, Writer const& writer, RandomSource const& random)
{
    // The mode is settled first, so a target that cannot be replaced costs no temporary file.
    struct stat target_info;
    mode_t mode = 0;
    if (::stat(target.c_str(), &target_info) == 0) {
        if (!S_ISREG(target_info.st_mode))
            return stdx::Report("could not replace " + target.string() + ": it is not a regular file");
        mode = target_info.st_mode & 0777;
    } else if (errno == ENOENT) {
        mode = 0644 & ~current_umask();
    } else {
        return system_error("look up", target, errno);
    }

    TRY(ensure_directory(temp_dir));

    int fd = -1;
    std::filesystem::path temp_path;
    for (int attempt = 0; attempt < max_name_attempts; ++attempt) {
        temp_path = temp_dir / temporary_name(random());
        fd = ::open(temp_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0 || errno != EEXIST)
            break;
    }
    if (fd < 0)
        return system_error("create", temp_path, errno);

    TemporaryFile file(fd, temp_path);
    if (auto written = writer(file.fd()); written.is_error())
        return stdx::Report("could not write " + file.path().string(), written.release_error());
    if (::fchmod(file.fd(), mode) != 0)
        return system_error("set the mode of", file.path(), errno);
    if (::fsync(file.fd()) != 0)
        return system_error("sync", file.path(), errno);
    TRY(file.close());
    TRY(file.rename_to(target));

    auto directory = target.parent_path();
    return sync_directory(directory.empty() ? std::filesystem::path(".") : directory);
}

stdx::ErrorOr<void> AtomicFile::write(std::filesystem::path const& target, std::filesystem::path const& temp_dir, Writer const& writer)
{
    return write(target, temp_dir, writer, system_random);
}

stdx::ErrorOr<void> AtomicFile::write(std::filesystem::path const& target, std::filesystem::path const& temp_dir, std::string_view bytes)
{
    return write(target, temp_dir, [&](int fd) { return write_all(fd, bytes); });
}

}
