#include "stdx/AtomicFile.h"

#include "stdx/Paths.h"

#include <cerrno>
#include <charconv>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <system_error>
#include <utility>
#include <unistd.h>

namespace quarvel::stdx {

namespace {

constexpr int max_name_attempts = 8;
constexpr int max_links = 40;
constexpr mode_t default_umask = 022;
constexpr std::string_view temporary_prefix = "tmp-";
constexpr std::string_view temporary_suffix = ".docx";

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

// The temporary file while it is being filled: locked, so that no other save takes it for
// stale, and removed unless renamed or abandoned.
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
        if (!m_renamed && !m_abandoned)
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

    // Leaves the file as it stands, as a process killed now would.
    void abandon() { m_abandoned = true; }

private:
    int m_fd { -1 };
    std::filesystem::path m_path;
    bool m_renamed { false };
    bool m_abandoned { false };
};

// Removes the metadata folder when the save leaves it empty; kept when it holds anything.
class FolderCleanup {
public:
    FolderCleanup(std::filesystem::path folder, AtomicFile::TemporaryPlace place)
        : m_folder(std::move(folder))
        , m_active(place == AtomicFile::TemporaryPlace::MetadataFolder)
    {
    }
    FolderCleanup(FolderCleanup const&) = delete;
    FolderCleanup& operator=(FolderCleanup const&) = delete;
    ~FolderCleanup()
    {
        if (m_active)
            ::rmdir(m_folder.c_str());
    }
    void abandon() { m_active = false; }

private:
    std::filesystem::path m_folder;
    bool m_active;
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

std::string describe(std::filesystem::path const& target, std::filesystem::path const& real)
{
    if (target == real)
        return target.string();
    return target.string() + " (" + real.string() + ")";
}

}

stdx::ErrorOr<void> AtomicFile::write_all(int fd, std::string_view bytes)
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

std::string AtomicFile::temporary_name(std::uint64_t number)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string name(temporary_prefix);
    for (int shift = 60; shift >= 0; shift -= 4)
        name += digits[(number >> shift) & 0xF];
    name += temporary_suffix;
    return name;
}

bool AtomicFile::is_temporary_name(std::string_view name)
{
    if (name.size() != temporary_prefix.size() + 16 + temporary_suffix.size() || !name.starts_with(temporary_prefix) || !name.ends_with(temporary_suffix))
        return false;
    for (char c : name.substr(temporary_prefix.size(), 16)) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    }
    return true;
}

std::size_t AtomicFile::remove_stale_temporaries(std::filesystem::path const& folder)
{
    std::size_t removed = 0;
    std::error_code error;
    for (auto const& entry : std::filesystem::directory_iterator(folder, error)) {
        auto name = entry.path().filename().string();
        if (!is_temporary_name(name))
            continue;
        // A symlink under a temporary name is none of ours.
        int fd = ::open(entry.path().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat info;
        // A save in progress holds its file's lock; a killed one held it no longer.
        if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            if (::unlink(entry.path().c_str()) == 0)
                ++removed;
        }
        ::close(fd);
    }
    return removed;
}

stdx::ErrorOr<std::filesystem::path> AtomicFile::real_target(std::filesystem::path const& path)
{
    std::filesystem::path current = path;
    for (int hop = 0; hop <= max_links; ++hop) {
        struct stat info;
        // What cannot be looked up is reported by the steps that use it.
        if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            return current;
        std::error_code error;
        auto link = std::filesystem::read_symlink(current, error);
        if (error)
            return stdx::Report("could not follow the link " + current.string(), stdx::Report(error.message()));
        current = link.is_absolute() ? link : current.parent_path() / link;
    }
    return stdx::Report("could not follow the link " + path.string(), stdx::Report(std::generic_category().message(ELOOP)));
}

std::filesystem::path AtomicFile::temporary_folder(std::filesystem::path const& real, TemporaryPlace place)
{
    if (place == TemporaryPlace::MetadataFolder)
        return metadata_dir(real.string());
    auto folder = real.parent_path();
    return folder.empty() ? std::filesystem::path(".") : folder;
}

stdx::ErrorOr<void> AtomicFile::write(std::filesystem::path const& target, Writer const& writer, Options const& options)
{
    auto real = TRY(real_target(target));

    // The target is checked first, so one that may not be replaced costs no temporary file.
    struct stat target_info;
    mode_t mode = 0;
    if (::stat(real.c_str(), &target_info) == 0) {
        if (!S_ISREG(target_info.st_mode))
            return stdx::Report("could not replace " + describe(target, real) + ": it is not a regular file");
        // A file marked read-only stays so even for a user whom permissions do not bind.
        if ((target_info.st_mode & 0222) == 0 || ::faccessat(AT_FDCWD, real.c_str(), W_OK, AT_EACCESS) != 0)
            return stdx::Report("could not replace " + describe(target, real) + ": the file is read-only");
        mode = target_info.st_mode & 0777;
    } else if (errno == ENOENT) {
        mode = 0644 & ~current_umask();
    } else {
        return system_error("look up", real, errno);
    }
    if (options.mode)
        mode = static_cast<mode_t>(*options.mode & 0777);

    auto const folder = temporary_folder(real, options.place);
    auto const& random = options.random ? options.random : RandomSource(system_random);
    auto stop_at = [&](Step step) { return options.stop_at && options.stop_at(step); };

    TRY(ensure_directory(folder));
    FolderCleanup cleanup(folder, options.place);
    remove_stale_temporaries(folder);

    int fd = -1;
    std::filesystem::path temp_path;
    for (int attempt = 0; attempt < max_name_attempts; ++attempt) {
        temp_path = folder / temporary_name(random());
        fd = ::open(temp_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno == ENOENT) {
            // Another save removed the emptied metadata folder meanwhile.
            TRY(ensure_directory(folder));
            continue;
        }
        if (fd < 0 && errno != EEXIST)
            break;
        if (fd < 0)
            continue;
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            break;
        // Another save took the new file for stale and removes it.
        ::close(fd);
        fd = -1;
        errno = EEXIST;
    }
    if (fd < 0)
        return system_error("create", temp_path, errno);

    TemporaryFile file(fd, temp_path);
    auto stopped = [&](Step step) -> stdx::ErrorOr<void> {
        file.abandon();
        cleanup.abandon();
        return stdx::Report("the save of " + target.string() + " was stopped at step " + std::to_string(static_cast<int>(step)));
    };
    if (stop_at(Step::Created))
        return stopped(Step::Created);
    if (auto written = writer(file.fd()); written.is_error())
        return stdx::Report("could not write " + file.path().string(), written.release_error());
    if (stop_at(Step::Written))
        return stopped(Step::Written);
    if (::fchmod(file.fd(), mode) != 0)
        return system_error("set the mode of", file.path(), errno);
    if (options.sync == Sync::FileAndFolder && ::fsync(file.fd()) != 0)
        return system_error("sync", file.path(), errno);
    if (stop_at(Step::Synced))
        return stopped(Step::Synced);
    // The lock is held up to the rename, so no other save removes the finished file.
    TRY(file.rename_to(real));
    if (stop_at(Step::Renamed))
        return stopped(Step::Renamed);
    TRY(file.close());
    if (options.sync == Sync::None)
        return {};
    return sync_directory(real.parent_path().empty() ? std::filesystem::path(".") : real.parent_path());
}

stdx::ErrorOr<void> AtomicFile::sync_folder(std::filesystem::path const& folder)
{
    return sync_directory(folder);
}

stdx::ErrorOr<void> AtomicFile::write(std::filesystem::path const& target, std::string_view bytes, Options const& options)
{
    return write(target, [&](int fd) { return write_all(fd, bytes); }, options);
}

stdx::ErrorOr<void> AtomicFile::write(std::filesystem::path const& target, Writer const& writer)
{
    return write(target, writer, Options {});
}

stdx::ErrorOr<void> AtomicFile::write(std::filesystem::path const& target, std::string_view bytes)
{
    return write(target, bytes, Options {});
}

}
