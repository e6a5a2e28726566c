#pragma once

#include "document/PendingFile.h"
#include "docx/parts/Archive.h"
#include "stdx/ErrorOr.h"
#include "stdx/Paths.h"

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace quarvel::document {

// What the watcher keeps in step with the library: nothing, a folder on disk, or a .zip
// archive held in memory under a name.
struct WatchLocation {
    enum class Kind : uint8_t {
        None,
        Folder,
        Zip,
    };
    Kind kind { Kind::None };
    // The folder's path, or the archive's name (its file stem, "archive" without one).
    std::string path;
    std::shared_ptr<std::string const> bytes;

    static WatchLocation none() { return {}; }
    static WatchLocation folder(std::string path) { return { Kind::Folder, std::move(path), nullptr }; }
    static WatchLocation zip(std::string name, std::shared_ptr<std::string const> bytes) { return { Kind::Zip, std::move(name), std::move(bytes) }; }

    // Paths by components; archives by their shared buffer, and only by bytes when the buffers
    // differ.
    bool operator==(WatchLocation const&) const;
};

// The record the watcher thread and the application share, under one mutex.
struct WatcherState {
    WatcherState();
    ~WatcherState();
    WatcherState(WatcherState const&) = delete;
    WatcherState& operator=(WatcherState const&) = delete;

    std::mutex mutex;
    // Called on the watcher's thread after a turn that reported something (the window's
    // wake-up).
    std::function<void()> waker;
    WatchLocation location;
    // Documents reported as new, in report order.
    std::vector<PendingFile> found;
    // Documents gone from the watched folder, in report order.
    std::vector<std::string> removed;
    // Why parts of a scan were skipped (an unreadable folder or entry, an archive entry
    // refused), for the application to show.
    std::vector<std::string> errors;

    // Empties the lists and replaces the location, and wakes the watcher's thread for it.
    void set_location(WatchLocation);
    // Readable after set_location, until drained (an event descriptor; -1 without one).
    int location_descriptor() const { return m_location_fd; }
    void drain_location_descriptor() const;

    struct Reports {
        std::vector<std::string> removed;
        std::vector<PendingFile> found;
        std::vector<std::string> errors;
    };
    // Everything reported so far; the lists are empty afterwards.
    Reports take();

private:
    int m_location_fd { -1 };
};

struct ScanLimits {
    // Folder levels below the scanned one.
    size_t max_depth { 64 };
    // Directory entries looked at in all.
    size_t max_entries { 1'000'000 };
};

// Appends the supported regular files below a folder, in path order, and the folders scanned
// (when asked). Links are never followed; ".quarvel" folders and the private folders of saves
// are passed over; an entry whose name is not UTF-8 is skipped. What cannot be read below the
// folder is skipped with a message in `errors`; a folder that cannot be listed at all is the
// error.
stdx::ErrorOr<void> scan_folder(std::string const& folder, std::vector<std::string>& files, std::vector<std::string>& errors, std::vector<std::string>* folders = nullptr, ScanLimits const& = {});

// Whether the watcher takes the kernel's change notices (inotify) or only polls.
enum class KernelNotices : uint8_t {
    On,
    Off,
};

// The watcher thread's own record and loop. It sleeps (poll(2)) until the requested location
// changes or the kernel says that a scanned folder changed (inotify), and then rescans; a burst
// of notices is taken in one rescan, 70 ms after the first. Only without the kernel's notices
// (inotify unavailable, its watch table full) does it rescan a folder on its own, when more
// than 1999 ms passed since the last rescan; so does a folder that could not be listed, until
// it can. A notice overflow is a notice: it rescans.
class Watcher {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    static constexpr std::chrono::milliseconds turn_interval { 70 };
    static constexpr std::chrono::milliseconds rescan_interval { 1999 };

    explicit Watcher(std::shared_ptr<WatcherState>, Clock = {}, KernelNotices = KernelNotices::On);
    ~Watcher();
    Watcher(Watcher const&) = delete;
    Watcher& operator=(Watcher const&) = delete;

    // Takes the requested location; true when it differs from the one watched (what was
    // reported is then forgotten).
    bool sync_location();
    // One turn without the sleep; true when it rescanned.
    bool turn();
    // Turns forever, each after the wait for news.
    [[noreturn]] void run();
    // Whether the folder watched is rescanned on time, for want of the kernel's notices.
    bool polls() const;

    // Lists a .zip library's documents from its central directory, each with its entry, which
    // is inflated only when it is described or opened. A name held twice is listed refused;
    // one that leaves the archive, or that cannot be inflated, is left out with a message.
    stdx::ErrorOr<void> scan_zip(std::shared_ptr<std::string const> const& bytes);
    // What a library's entries may inflate to, each.
    static docx::Archive::Limits library_archive_limits();

    // The descriptor on which the kernel's change notices arrive; -1 without them.
    int notification_descriptor() const { return m_notify_fd; }

private:
    void rescan_folder(std::string const& folder);
    // Reads the pending change notices; true when any asks for a rescan.
    bool drain_notifications();
    // Watches the folders; true when one was not watched before.
    bool watch_folders(std::vector<std::string> const& folders);
    void report_error(std::string);
    // Sleeps until the location changes, a notice comes or a poll is due.
    void wait_for_news();
    // The application is woken when a turn reported something.
    void wake_application();

    std::shared_ptr<WatcherState> m_shared;
    Clock m_clock;
    WatchLocation m_location;
    std::chrono::steady_clock::time_point m_last_scan;
    std::set<std::string, stdx::PathLess> m_reported;
    // Messages already given for this location: a folder that stays unreadable is told once.
    std::set<std::string> m_reported_errors;
    int m_notify_fd { -1 };
    KernelNotices m_notices { KernelNotices::On };
    // The kernel's watch table is full: no more folders are added until the location changes.
    bool m_watch_table_full { false };
    // Folders watched for this location, by watch descriptor.
    std::set<int> m_watches;
    // A folder was first watched after it was scanned: what came into it before its watch is
    // found by another rescan, at once.
    bool m_rescan_due { false };
    // The folder could not be listed at its last scan.
    bool m_unlisted { false };
    // The turn reported something for the application.
    bool m_reported_any { false };
};

// Starts the thread "Watcher" and gives the record it shares; an error when the thread cannot
// be started.
stdx::ErrorOr<std::shared_ptr<WatcherState>> start_watcher();

}
