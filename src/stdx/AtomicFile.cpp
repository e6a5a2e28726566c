#include "stdx/AtomicFile.h"

#include "stdx/FileDescriptor.h"
#include "stdx/Hex.h"
#include "stdx/Paths.h"
#include "stdx/Quoted.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <optional>
#include <string>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <system_error>
#include <utility>
#include <unistd.h>
#include <vector>

namespace quarvel::stdx {

namespace {

constexpr int max_name_attempts = 8;
// Looks at a target that keeps coming and going during one save.
constexpr int max_replace_attempts = 8;
constexpr int max_links = 40;
constexpr mode_t default_umask = 022;
constexpr std::string_view temporary_prefix = "tmp-";
constexpr std::string_view temporary_suffix = ".docx";

stdx::Report system_error(std::string operation, std::filesystem::path const& path, int error)
{
    return stdx::Report("could not " + operation + " " + stdx::quoted(path.string()), stdx::Report(std::generic_category().message(error)));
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

constexpr std::string_view private_prefix = ".quarvel-save-";
constexpr std::string_view owner_mark_name = "owner";
constexpr std::string_view owner_mark_prefix = "quarvel save ";

std::optional<std::uint64_t> read_hex_digits(std::string_view text)
{
    if (text.size() != 16)
        return std::nullopt;
    std::uint64_t number = 0;
    // Lower case only, as the names are written.
    for (char c : text) {
        int const digit = hex_digit_value(c);
        if (digit < 0 || (c >= 'A' && c <= 'F'))
            return std::nullopt;
        number = number << 4 | static_cast<std::uint64_t>(digit);
    }
    return number;
}

std::optional<std::uint64_t> private_folder_number(std::string_view name)
{
    if (!name.starts_with(private_prefix))
        return std::nullopt;
    return read_hex_digits(name.substr(private_prefix.size()));
}

// The folder the private folder goes in, open. The metadata folder is made when missing
// (`made` tells) and never taken through a link.
stdx::ErrorOr<int> open_place(std::filesystem::path const& folder, AtomicFile::TemporaryPlace place, bool& made)
{
    if (folder.empty())
        return stdx::Report("could not create the temporary directory: no path was given");
    made = false;
    if (place == AtomicFile::TemporaryPlace::MetadataFolder) {
        if (::mkdir(folder.c_str(), 0700) == 0)
            made = true;
        else if (errno != EEXIST)
            return system_error("create directory", folder, errno);
        struct stat info;
        if (::lstat(folder.c_str(), &info) != 0)
            return system_error("look up directory", folder, errno);
        if (S_ISLNK(info.st_mode))
            return stdx::Report("could not use directory " + stdx::quoted(folder.string()), stdx::Report("it is a symbolic link, which a save does not follow"));
        if (!S_ISDIR(info.st_mode))
            return system_error("use directory", folder, ENOTDIR);
    }
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | (place == AtomicFile::TemporaryPlace::MetadataFolder ? O_NOFOLLOW : 0));
    if (fd < 0)
        return system_error("open directory", folder, errno);
    return fd;
}

// Reads a small file without following a link or waiting on a pipe.
std::optional<std::string> read_small_file(int folder, char const* name, std::size_t limit)
{
    int fd = ::openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    FileDescriptor file(fd);
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || static_cast<std::uint64_t>(info.st_size) > limit)
        return std::nullopt;
    std::string text(static_cast<std::size_t>(info.st_size), '\0');
    std::size_t filled = 0;
    while (filled < text.size()) {
        auto count = ::read(fd, text.data() + filled, text.size() - filled);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return std::nullopt;
        filled += static_cast<std::size_t>(count);
    }
    return text;
}

// Removes `name` from `folder` when it is a regular file there.
void remove_regular_file(int folder, char const* name)
{
    struct stat info;
    if (::fstatat(folder, name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode))
        ::unlinkat(folder, name, 0);
}

// Removes the private folders of killed saves from the open folder `place`.
std::size_t remove_stale_folders(int place)
{
    int listing_fd = ::openat(place, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing_fd < 0)
        return 0;
    DIR* listing = ::fdopendir(listing_fd);
    if (!listing) {
        ::close(listing_fd);
        return 0;
    }
    std::vector<std::pair<std::string, std::uint64_t>> candidates;
    while (dirent* entry = ::readdir(listing)) {
        if (auto number = private_folder_number(entry->d_name))
            candidates.emplace_back(entry->d_name, *number);
    }
    ::closedir(listing);

    std::size_t removed = 0;
    for (auto const& [name, number] : candidates) {
        int fd = ::openat(place, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            continue;
        FileDescriptor folder(fd);
        struct stat info;
        if (::fstat(fd, &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid() || (info.st_mode & 07777) != 0700)
            continue;
        // A save in progress holds its folder's lock; a killed one held it no longer.
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
            continue;
        if (read_small_file(fd, owner_mark_name.data(), 256) != AtomicFile::owner_mark(number))
            continue;
        remove_regular_file(fd, AtomicFile::temporary_name(number).c_str());
        ::unlinkat(fd, owner_mark_name.data(), 0);
        // Anything else put there keeps the folder.
        if (::unlinkat(place, name.c_str(), AT_REMOVEDIR) == 0)
            ++removed;
    }
    return removed;
}

// The private folder of one save and the temporary file in it: locked while the save runs,
// and removed unless the save was stopped as a killed process would stop.
class PrivateFolder {
public:
    PrivateFolder(int place, std::filesystem::path place_path)
        : m_place(place)
        , m_place_path(std::move(place_path))
    {
    }
    PrivateFolder(PrivateFolder const&) = delete;
    PrivateFolder& operator=(PrivateFolder const&) = delete;
    ~PrivateFolder()
    {
        if (m_file >= 0)
            ::close(m_file);
        if (m_folder >= 0 && !m_abandoned) {
            if (!m_renamed)
                ::unlinkat(m_folder, AtomicFile::temporary_name(m_number).c_str(), 0);
            ::unlinkat(m_folder, owner_mark_name.data(), 0);
            ::unlinkat(m_place, m_name.c_str(), AT_REMOVEDIR);
        }
        // Closing the folder frees its lock: a stopped save's folder is stale at once.
        if (m_folder >= 0)
            ::close(m_folder);
    }

    // Makes the folder under a fresh name, marks it and creates the empty temporary file.
    stdx::ErrorOr<void> create(AtomicFile::RandomSource const& random)
    {
        int error = EEXIST;
        for (int attempt = 0; attempt < max_name_attempts; ++attempt) {
            m_number = random();
            m_name = AtomicFile::private_folder_name(m_number);
            if (::mkdirat(m_place, m_name.c_str(), 0700) == 0) {
                error = 0;
                break;
            }
            error = errno;
            if (error != EEXIST)
                break;
        }
        m_place_gone = error == ENOENT;
        if (error != 0)
            return system_error("create directory", m_place_path / m_name, error);
        m_folder = ::openat(m_place, m_name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (m_folder < 0) {
            error = errno;
            ::unlinkat(m_place, m_name.c_str(), AT_REMOVEDIR);
            return system_error("open directory", m_place_path / m_name, error);
        }
        // The lock is taken before the mark is written, so no other save takes the folder
        // for stale. A file system without locks marks it all the same; no save then ever
        // takes it for stale.
        while (::flock(m_folder, LOCK_EX) != 0 && errno == EINTR) {
        }
        // The folder is made with 0700 less the umask: it is private whatever the umask.
        if (::fchmod(m_folder, 0700) != 0)
            return system_error("set the mode of", folder_path(), errno);
        int mark = ::openat(m_folder, owner_mark_name.data(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (mark < 0)
            return system_error("create", folder_path() / owner_mark_name, errno);
        FileDescriptor mark_file(mark);
        if (auto written = AtomicFile::write_all(mark, AtomicFile::owner_mark(m_number)); written.is_error())
            return stdx::Report("could not write " + stdx::quoted((folder_path() / owner_mark_name).string()), written.release_error());
        m_file = ::openat(m_folder, AtomicFile::temporary_name(m_number).c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (m_file < 0)
            return system_error("create", path(), errno);
        return {};
    }

    // The folder the private folder was to go in was removed before it could be made.
    bool place_was_gone() const { return m_place_gone; }
    int fd() const { return m_file; }
    std::filesystem::path folder_path() const { return m_place_path / m_name; }
    std::filesystem::path path() const { return folder_path() / AtomicFile::temporary_name(m_number); }

    stdx::ErrorOr<void> close()
    {
        int fd = std::exchange(m_file, -1);
        if (::close(fd) != 0 && errno != EINTR)
            return system_error("close", path(), errno);
        return {};
    }

    stdx::ErrorOr<void> rename_to(std::filesystem::path const& target)
    {
        if (::renameat(m_folder, AtomicFile::temporary_name(m_number).c_str(), AT_FDCWD, target.c_str()) != 0) {
            int error = errno;
            return stdx::Report("could not rename " + stdx::quoted(path().string()) + " to " + stdx::quoted(target.string()), stdx::Report(std::generic_category().message(error)));
        }
        m_renamed = true;
        return {};
    }

    enum class Replaced : std::uint8_t {
        Done,
        // Stopped after the check, as a killed process would stop.
        Stopped,
    };

    // Replaces the target with the finished file once `check` passes the target as it stands.
    // Where the file system can, the two are swapped in one step and the file swapped out is
    // checked again: one that no longer passes goes back, and the save ends with its error.
    stdx::ErrorOr<Replaced> replace_checked(std::filesystem::path const& target, std::function<stdx::ErrorOr<void>(int, int)> const& check, std::function<bool()> const& stop)
    {
        std::string const name = AtomicFile::temporary_name(m_number);
        for (int attempt = 0; attempt < max_replace_attempts; ++attempt) {
            int const looked = ::open(target.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
            if (looked < 0 && errno != ENOENT)
                return system_error("look up", target, errno);
            std::optional<FileDescriptor> held;
            if (looked >= 0)
                held.emplace(looked);
            TRY(check(m_file, looked));
            if (stop())
                return Replaced::Stopped;
            unsigned const flags = looked < 0 ? RENAME_NOREPLACE : RENAME_EXCHANGE;
            if (::renameat2(m_folder, name.c_str(), AT_FDCWD, target.c_str(), flags) != 0) {
                int const error = errno;
                // A file came or went since the look: it is looked at again.
                if ((flags == RENAME_NOREPLACE && error == EEXIST) || (flags == RENAME_EXCHANGE && error == ENOENT))
                    continue;
                // A file system that cannot swap replaces as a rename does.
                if (error == EINVAL || error == ENOSYS || error == EOPNOTSUPP) {
                    TRY(rename_to(target));
                    return Replaced::Done;
                }
                return stdx::Report("could not rename " + stdx::quoted(path().string()) + " to " + stdx::quoted(target.string()), stdx::Report(std::generic_category().message(error)));
            }
            if (flags == RENAME_NOREPLACE) {
                m_renamed = true;
                return Replaced::Done;
            }
            // The file that was the target now has the temporary name, and goes with the
            // private folder once it passes.
            int const swapped = ::openat(m_folder, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
            stdx::ErrorOr<void> again = swapped < 0 ? system_error("look up", path(), errno) : stdx::ErrorOr<void>();
            if (swapped >= 0) {
                FileDescriptor swapped_file(swapped);
                again = check(m_file, swapped);
            }
            if (!again.is_error())
                return Replaced::Done;
            if (::renameat2(m_folder, name.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) != 0) {
                // Nothing is removed then: the other file stays where it now is.
                int const error = errno;
                abandon();
                return stdx::Report("the file that replaced " + stdx::quoted(target.string()) + " during the save is kept as " + stdx::quoted(path().string()),
                    stdx::Report(std::generic_category().message(error)));
            }
            return again.release_error();
        }
        return stdx::Report("could not replace " + stdx::quoted(target.string()) + ": another program kept replacing it");
    }

    // Leaves everything as it stands, as a process killed now would.
    void abandon() { m_abandoned = true; }

private:
    int m_place;
    std::filesystem::path m_place_path;
    std::uint64_t m_number { 0 };
    std::string m_name;
    int m_folder { -1 };
    int m_file { -1 };
    bool m_renamed { false };
    bool m_abandoned { false };
    bool m_place_gone { false };
};

// The folder the save put its private folder in: closed at the end, and the metadata folder
// removed when this save made it or emptied it of what killed saves left, and holds nothing.
class PlaceFolder {
public:
    PlaceFolder(int fd, std::filesystem::path path, bool removable)
        : m_fd(fd)
        , m_path(std::move(path))
        , m_removable(removable)
    {
    }
    PlaceFolder(PlaceFolder const&) = delete;
    PlaceFolder& operator=(PlaceFolder const&) = delete;
    ~PlaceFolder()
    {
        ::close(m_fd);
        if (m_removable && !m_abandoned)
            ::rmdir(m_path.c_str());
    }
    int fd() const { return m_fd; }
    void abandon() { m_abandoned = true; }

private:
    int m_fd;
    std::filesystem::path m_path;
    bool m_removable;
    bool m_abandoned { false };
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
        return stdx::quoted(target.string());
    return stdx::quoted(target.string()) + " (" + stdx::quoted(real.string()) + ")";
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
    return std::string(temporary_prefix) + hex_u64(number) + std::string(temporary_suffix);
}

bool AtomicFile::is_temporary_name(std::string_view name)
{
    return name.starts_with(temporary_prefix) && name.ends_with(temporary_suffix) && name.size() == temporary_prefix.size() + 16 + temporary_suffix.size()
        && read_hex_digits(name.substr(temporary_prefix.size(), 16));
}

std::string AtomicFile::private_folder_name(std::uint64_t number)
{
    return std::string(private_prefix) + hex_u64(number);
}

bool AtomicFile::is_private_folder_name(std::string_view name)
{
    return private_folder_number(name).has_value();
}

std::string AtomicFile::owner_mark(std::uint64_t number)
{
    return std::string(owner_mark_prefix) + hex_u64(number) + "\n";
}

std::size_t AtomicFile::remove_stale_temporaries(std::filesystem::path const& folder)
{
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    FileDescriptor place(fd);
    return remove_stale_folders(fd);
}

std::size_t AtomicFile::remove_stale_temporaries_beside(std::filesystem::path const& path)
{
    auto const metadata = metadata_dir(path.string());
    auto const removed = remove_stale_temporaries(metadata);
    // Only an empty folder is removed.
    if (removed > 0)
        ::rmdir(metadata.c_str());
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
            return stdx::Report("could not follow the link " + stdx::quoted(current.string()), stdx::Report(error.message()));
        current = link.is_absolute() ? link : current.parent_path() / link;
    }
    return stdx::Report("could not follow the link " + stdx::quoted(path.string()), stdx::Report(std::generic_category().message(ELOOP)));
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
    auto real = options.follow_links ? TRY(real_target(target)) : target;

    // The target is checked first, so one that may not be replaced costs no temporary file.
    struct stat target_info;
    mode_t mode = 0;
    if (!options.follow_links && ::lstat(real.c_str(), &target_info) == 0 && S_ISLNK(target_info.st_mode)) {
        // The link itself goes; the file takes a new file's mode.
        mode = 0644 & ~current_umask();
    } else if (::stat(real.c_str(), &target_info) == 0) {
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

    auto const place_path = temporary_folder(real, options.place);
    auto const& random = options.random ? options.random : RandomSource(system_random);
    auto stop_at = [&](Step step) { return options.stop_at && options.stop_at(step); };

    std::optional<PlaceFolder> place;
    std::optional<PrivateFolder> file;
    for (int attempt = 0;; ++attempt) {
        bool made = false;
        int const place_fd = TRY(open_place(place_path, options.place, made));
        bool const emptied = remove_stale_folders(place_fd) > 0;
        place.emplace(place_fd, place_path, options.place == TemporaryPlace::MetadataFolder && (made || emptied));
        file.emplace(place->fd(), place_path);
        auto created = file->create(random);
        if (!created.is_error())
            break;
        // Another save removed the emptied metadata folder meanwhile: it is made again.
        if (!file->place_was_gone() || attempt + 1 == max_name_attempts)
            return created.release_error();
        file.reset();
        place.reset();
    }
    auto stopped = [&](Step step) -> stdx::ErrorOr<void> {
        file->abandon();
        place->abandon();
        return stdx::Report("the save of " + stdx::quoted(target.string()) + " was stopped at step " + std::to_string(static_cast<int>(step)));
    };
    if (stop_at(Step::Created))
        return stopped(Step::Created);
    if (auto written = writer(file->fd()); written.is_error())
        return stdx::Report("could not write " + stdx::quoted(file->path().string()), written.release_error());
    if (stop_at(Step::Written))
        return stopped(Step::Written);
    if (::fchmod(file->fd(), mode) != 0)
        return system_error("set the mode of", file->path(), errno);
    if (options.sync == Sync::FileAndFolder && ::fsync(file->fd()) != 0)
        return system_error("sync", file->path(), errno);
    if (stop_at(Step::Synced))
        return stopped(Step::Synced);
    // The folder's lock is held up to the rename, so no other save removes the finished file.
    if (!options.before_replace) {
        TRY(file->rename_to(real));
    } else if (TRY(file->replace_checked(real, options.before_replace, [&] { return stop_at(Step::Checked); })) == PrivateFolder::Replaced::Stopped) {
        return stopped(Step::Checked);
    }
    if (stop_at(Step::Renamed))
        return stopped(Step::Renamed);
    TRY(file->close());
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
