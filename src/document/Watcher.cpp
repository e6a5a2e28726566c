#include "document/Watcher.h"

#include "document/DocumentKind.h"
#include "docx/parts/Archive.h"
#include "stdx/AtomicFile.h"
#include "stdx/Utf8.h"
#include "translations/CurrentLocale.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <iterator>
#include <map>
#include <pthread.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <utility>

namespace quarvel::document {

bool WatchLocation::operator==(WatchLocation const& other) const
{
    if (kind != other.kind)
        return false;
    switch (kind) {
    case Kind::None:
        return true;
    case Kind::Folder:
        return stdx::paths_equal(path, other.path);
    case Kind::Zip:
        if (!stdx::paths_equal(path, other.path))
            return false;
        if (bytes == other.bytes)
            return true;
        return bytes && other.bytes && *bytes == *other.bytes;
    }
    return false;
}

WatcherState::WatcherState()
    : m_location_fd(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))
{
}

WatcherState::~WatcherState()
{
    if (m_location_fd >= 0)
        ::close(m_location_fd);
}

void WatcherState::set_location(WatchLocation requested)
{
    {
        std::lock_guard lock(mutex);
        found.clear();
        removed.clear();
        errors.clear();
        location = std::move(requested);
    }
    if (m_location_fd >= 0) {
        uint64_t const one = 1;
        (void)!::write(m_location_fd, &one, sizeof one);
    }
}

void WatcherState::drain_location_descriptor() const
{
    uint64_t count = 0;
    if (m_location_fd >= 0)
        (void)!::read(m_location_fd, &count, sizeof count);
}

WatcherState::Reports WatcherState::take()
{
    std::lock_guard lock(mutex);
    Reports reports { std::move(removed), std::move(found), std::move(errors) };
    removed.clear();
    found.clear();
    errors.clear();
    return reports;
}

namespace {

std::string system_error_text(std::string_view key, std::string_view path)
{
    return translations::file_text(key, path, std::strerror(errno));
}

class Directory {
public:
    explicit Directory(DIR* dir)
        : m_dir(dir)
    {
    }
    ~Directory()
    {
        if (m_dir)
            ::closedir(m_dir);
    }
    Directory(Directory const&) = delete;
    Directory& operator=(Directory const&) = delete;
    DIR* get() const { return m_dir; }

private:
    DIR* m_dir;
};

struct FolderToScan {
    std::string path;
    size_t depth { 0 };
};

}

stdx::ErrorOr<void> scan_folder(std::string const& folder, std::vector<std::string>& files, std::vector<std::string>& errors, std::vector<std::string>* folders, ScanLimits const& limits)
{
    if (!stdx::is_valid_utf8(folder))
        return stdx::Report("non-UTF8 file path");
    size_t const first_new = files.size();
    size_t seen = 0;
    std::vector<FolderToScan> stack { { folder, 0 } };
    bool top = true;
    bool stopped = false;
    while (!stack.empty() && !stopped) {
        FolderToScan current = std::move(stack.back());
        stack.pop_back();
        // The opened folder may itself be a link; nothing below it is followed.
        int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | (top ? 0 : O_NOFOLLOW);
        int fd = ::open(current.path.c_str(), flags);
        DIR* dir = fd < 0 ? nullptr : ::fdopendir(fd);
        if (!dir) {
            std::string message = system_error_text("errors.files.cannot_list_folder", current.path);
            if (fd >= 0)
                ::close(fd);
            if (top)
                return stdx::Report(std::move(message));
            errors.push_back(std::move(message));
            continue;
        }
        top = false;
        Directory listing(dir);
        if (folders)
            folders->push_back(current.path);

        std::vector<std::string> subfolders;
        while (true) {
            errno = 0;
            dirent* entry = ::readdir(listing.get());
            if (!entry) {
                if (errno != 0)
                    errors.push_back(system_error_text("errors.files.cannot_list_all", current.path));
                break;
            }
            std::string_view name = entry->d_name;
            if (name == "." || name == "..")
                continue;
            if (++seen > limits.max_entries) {
                errors.push_back(translations::file_text("errors.library.too_many_entries", current.path));
                stopped = true;
                break;
            }
            if (!stdx::is_valid_utf8(name)) {
                errors.push_back(translations::file_text("errors.library.unreadable_name", current.path));
                continue;
            }
            // The metadata folder, and the private folders of saves in progress.
            if (name == ".quarvel" || stdx::AtomicFile::is_private_folder_name(name))
                continue;
            unsigned char type = entry->d_type;
            if (type == DT_UNKNOWN) {
                struct stat info;
                if (::fstatat(::dirfd(listing.get()), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
                    errors.push_back(system_error_text("errors.files.cannot_read", stdx::join_path(current.path, name)));
                    continue;
                }
                type = S_ISDIR(info.st_mode) ? DT_DIR : S_ISREG(info.st_mode) ? DT_REG : DT_LNK;
            }
            std::string path = stdx::join_path(current.path, name);
            if (type == DT_DIR) {
                if (current.depth + 1 > limits.max_depth) {
                    errors.push_back(translations::file_text("errors.library.nested_too_deeply", path));
                    continue;
                }
                subfolders.push_back(std::move(path));
            } else if (type == DT_REG && is_supported_file(name)) {
                files.push_back(std::move(path));
            }
        }
        // Subfolders in the order found, each before the next one's.
        for (auto it = subfolders.rbegin(); it != subfolders.rend(); ++it)
            stack.push_back({ std::move(*it), current.depth + 1 });
    }
    std::sort(files.begin() + static_cast<ptrdiff_t>(first_new), files.end(), stdx::PathLess {});
    return {};
}

Watcher::Watcher(std::shared_ptr<WatcherState> shared, Clock clock, KernelNotices notices)
    : m_shared(std::move(shared))
    , m_clock(clock ? std::move(clock) : Clock([] { return std::chrono::steady_clock::now(); }))
    , m_notices(notices)
{
    auto now = m_clock();
    // The first rescan is due at once.
    m_last_scan = now.time_since_epoch() > std::chrono::seconds(60) ? now - std::chrono::seconds(60) : now;
}

Watcher::~Watcher()
{
    if (m_notify_fd >= 0)
        ::close(m_notify_fd);
}

bool Watcher::sync_location()
{
    WatchLocation requested;
    {
        std::lock_guard lock(m_shared->mutex);
        requested = m_shared->location;
    }
    if (requested == m_location)
        return false;
    m_reported.clear();
    m_reported_errors.clear();
    m_location = std::move(requested);
    // Watches of the old folder go with their descriptor.
    if (m_notify_fd >= 0)
        ::close(m_notify_fd);
    bool const notices = m_location.kind == WatchLocation::Kind::Folder && m_notices == KernelNotices::On;
    m_notify_fd = notices ? ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC) : -1;
    m_watch_table_full = false;
    m_watches.clear();
    m_rescan_due = false;
    m_unlisted = false;
    return true;
}

bool Watcher::polls() const
{
    return m_location.kind == WatchLocation::Kind::Folder && (m_notify_fd < 0 || m_watch_table_full || m_unlisted);
}

bool Watcher::drain_notifications()
{
    if (m_notify_fd < 0)
        return false;
    bool any = false;
    alignas(inotify_event) char buffer[4096];
    while (true) {
        ssize_t got = ::read(m_notify_fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        // Every notice (an overflow too) calls for a rescan; which file it names does not matter.
        any = true;
    }
    return any;
}

bool Watcher::watch_folders(std::vector<std::string> const& folders)
{
    if (m_notify_fd < 0 || m_watch_table_full)
        return false;
    constexpr uint32_t mask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR | IN_DONT_FOLLOW | IN_EXCL_UNLINK;
    bool added = false;
    for (auto const& folder : folders) {
        if (int const watch = ::inotify_add_watch(m_notify_fd, folder.c_str(), mask); watch >= 0) {
            added = m_watches.insert(watch).second || added;
            continue;
        }
        // With the table full the poll carries on alone.
        if (errno == ENOSPC) {
            m_watch_table_full = true;
            return added;
        }
    }
    return added;
}

void Watcher::report_error(std::string message)
{
    if (!m_reported_errors.insert(message).second)
        return;
    std::lock_guard lock(m_shared->mutex);
    m_shared->errors.push_back(std::move(message));
    m_reported_any = true;
}

void Watcher::wake_application()
{
    if (!std::exchange(m_reported_any, false))
        return;
    std::function<void()> waker;
    {
        std::lock_guard lock(m_shared->mutex);
        waker = m_shared->waker;
    }
    if (waker)
        waker();
}

bool Watcher::turn()
{
    bool const changed = sync_location();
    bool const notified = drain_notifications();
    bool const again = std::exchange(m_rescan_due, false);
    auto const now = m_clock();
    bool const poll_due = polls() && (now < m_last_scan || now - m_last_scan > rescan_interval);
    if (!changed && !notified && !again && !poll_due)
        return false;
    // An archive held in memory does not change: it is listed once, when it comes.
    if (!changed && m_location.kind == WatchLocation::Kind::Zip)
        return false;
    m_last_scan = now;
    WatchLocation requested;
    {
        std::lock_guard lock(m_shared->mutex);
        requested = m_shared->location;
    }
    bool scanned = false;
    switch (requested.kind) {
    case WatchLocation::Kind::None:
        break;
    case WatchLocation::Kind::Folder:
        rescan_folder(requested.path);
        scanned = true;
        break;
    case WatchLocation::Kind::Zip:
        if (auto listed = scan_zip(requested.bytes); listed.is_error())
            report_error(listed.error().chain());
        scanned = true;
        break;
    }
    wake_application();
    return scanned;
}

void Watcher::rescan_folder(std::string const& folder)
{
    auto previous = m_reported;
    std::vector<std::string> files;
    std::vector<std::string> errors;
    std::vector<std::string> folders;
    auto scanned = scan_folder(folder, files, errors, &folders);
    if (scanned.is_error()) {
        // Nothing is reported as removed while the folder cannot be listed; it is looked for
        // on time, having no watch to tell of its return.
        report_error(scanned.error().chain());
        m_unlisted = true;
        return;
    }
    m_unlisted = false;
    if (sync_location())
        return;
    // A folder new since the last scan is scanned once more after its watch is set.
    bool const first_scan = m_watches.empty();
    if (watch_folders(folders) && !first_scan)
        m_rescan_due = true;
    for (auto& error : errors)
        report_error(std::move(error));

    std::vector<std::string> added;
    for (auto& path : files) {
        previous.erase(path);
        if (m_reported.insert(path).second)
            added.push_back(std::move(path));
    }
    for (auto& path : added) {
        std::lock_guard lock(m_shared->mutex);
        m_shared->found.push_back(PendingFile { std::move(path), std::nullopt, false });
        m_reported_any = true;
    }
    for (auto const& path : previous) {
        m_reported.erase(path);
        std::lock_guard lock(m_shared->mutex);
        m_shared->removed.push_back(path);
        m_reported_any = true;
    }
}

docx::Archive::Limits Watcher::library_archive_limits()
{
    docx::Archive::Limits limits;
    // Entries are inflated one at a time, when described or opened, and dropped after: the sum
    // over all of them bounds no memory.
    limits.max_total_size = UINT64_MAX;
    return limits;
}

stdx::ErrorOr<void> Watcher::scan_zip(std::shared_ptr<std::string const> const& bytes)
{
    // Only the central directory is read: no entry is inflated to be listed.
    auto archive = TRY(docx::Archive::open(bytes, library_archive_limits()));
    std::string prefix;
    {
        std::lock_guard lock(m_shared->mutex);
        if (m_shared->location.kind != WatchLocation::Kind::None)
            prefix = m_shared->location.path;
    }
    auto const listed = [](docx::Archive::Entry const& entry) {
        std::string_view name = entry.name;
        return !name.ends_with('/') && !name.ends_with('\\') && !entry.symbolic_link && is_supported_file(name);
    };
    // A document's name held twice (or two names of one path) reads as another entry in other
    // programs than it would here: neither is opened. The names are viewed in the archive's own
    // index and sorted once; only those held more than once are kept after, so a library of a
    // million entries keeps no second copy of its names.
    struct Held {
        size_t count { 0 };
        bool looked_at { false };
    };
    std::map<std::string_view, Held, stdx::PathLess> held_twice;
    {
        std::vector<std::string_view> names;
        for (auto const& entry : archive.entries()) {
            if (listed(entry))
                names.push_back(entry.name);
        }
        std::sort(names.begin(), names.end(), stdx::PathLess {});
        for (size_t i = 0; i < names.size();) {
            size_t next = i + 1;
            while (next < names.size() && !stdx::PathLess {}(names[i], names[next]))
                ++next;
            if (next - i > 1)
                held_twice.emplace(names[i], Held { next - i, false });
            i = next;
        }
    }
    // Handed over in batches, each as the application may take it: the list never waits whole
    // in a second copy.
    constexpr size_t batch_size = 10'000;
    std::vector<PendingFile> batch;
    // Shared by every entry listed: an entry's path is made from it, not kept.
    auto const source = std::make_shared<ArchiveEntry::Source const>(ArchiveEntry::Source { archive, prefix });
    auto const hand_over = [&] {
        if (batch.empty())
            return;
        {
            std::lock_guard lock(m_shared->mutex);
            if (m_shared->found.empty())
                m_shared->found.swap(batch);
            else
                std::move(batch.begin(), batch.end(), std::back_inserter(m_shared->found));
        }
        batch.clear();
        m_reported_any = true;
        wake_application();
    };
    // While the application has not taken what was handed over, the scan waits (what it holds
    // stays a few batches, whatever the archive holds); it stops for another location. An
    // application that takes nothing for a while is not waited for.
    constexpr size_t waiting_most = 5 * batch_size;
    auto const wait_for_taking = [&] {
        auto const give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < give_up) {
            {
                std::lock_guard lock(m_shared->mutex);
                if (!(m_shared->location == m_location))
                    return false;
                if (m_shared->found.size() < waiting_most)
                    return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    };
    for (auto const& entry : archive.entries()) {
        std::string_view name = entry.name;
        if (!listed(entry))
            continue;
        // Each name is looked at once: the archive is listed once per location.
        size_t count = 1;
        if (auto twice = held_twice.find(name); twice != held_twice.end()) {
            if (std::exchange(twice->second.looked_at, true))
                continue;
            count = twice->second.count;
        }
        if (!docx::Archive::is_safe_name(name)) {
            report_error(translations::file_text("errors.library.entry_refused", name));
            continue;
        }
        PendingFile file { stdx::join_path(prefix, name), std::nullopt, false, std::nullopt, std::nullopt };
        // The refusal goes with the entry: the application lists it and says why.
        if (count > 1) {
            file.refusal = translations::file_text("errors.library.entry_held_twice", name, std::to_string(count));
        } else if (auto readable = archive.check_inflatable(entry); readable.is_error()) {
            report_error(translations::file_text("errors.library.entry_unreadable", name, readable.error().chain()));
            continue;
        } else {
            file.entry = ArchiveEntry { source, static_cast<uint32_t>(archive.index_of(entry)) };
        }
        batch.push_back(std::move(file));
        if (batch.size() >= batch_size) {
            hand_over();
            if (!wait_for_taking())
                return {};
        }
    }
    hand_over();
    return {};
}

void Watcher::wait_for_news()
{
    if (m_rescan_due)
        return;
    pollfd waits[2];
    nfds_t count = 0;
    int const location_fd = m_shared->location_descriptor();
    if (location_fd >= 0)
        waits[count++] = { location_fd, POLLIN, 0 };
    if (m_notify_fd >= 0)
        waits[count++] = { m_notify_fd, POLLIN, 0 };
    // Without an event descriptor a new location is looked for on time.
    int timeout = -1;
    if (polls())
        timeout = int((rescan_interval + std::chrono::milliseconds(1)).count());
    if (location_fd < 0)
        timeout = int(turn_interval.count());
    if (::poll(waits, count, timeout) <= 0)
        return;
    for (nfds_t i = 0; i < count; ++i) {
        if (!(waits[i].revents & POLLIN))
            continue;
        if (waits[i].fd == location_fd)
            m_shared->drain_location_descriptor();
        else
            // A burst of notices (a folder copied in) is taken in one rescan.
            std::this_thread::sleep_for(turn_interval);
    }
}

void Watcher::run()
{
    while (true) {
        turn();
        wait_for_news();
    }
}

stdx::ErrorOr<std::shared_ptr<WatcherState>> start_watcher()
{
    auto shared = std::make_shared<WatcherState>();
    auto watcher = std::make_shared<Watcher>(shared);
    try {
        std::thread thread([watcher] { watcher->run(); });
        pthread_setname_np(thread.native_handle(), "Watcher");
        thread.detach();
    } catch (std::system_error const&) {
        return stdx::Report("Failed to spawn directory watcher thread.");
    }
    return shared;
}

}
