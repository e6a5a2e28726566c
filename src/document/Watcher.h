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
    std::mutex mutex;
    WatchLocation location;
    // Documents reported as new, in report order.
    std::vector<PendingFile> found;
    // Documents gone from the watched folder, in report order.
    std::vector<std::string> removed;
    // Why parts of a scan were skipped (an unreadable folder or entry, an archive entry
    // refused), for the application to show.
    std::vector<std::string> errors;

    // Empties the lists and replaces the location.
    void set_location(WatchLocation);

    struct Reports {
        std::vector<std::string> removed;
        std::vector<PendingFile> found;
        std::vector<std::string> errors;
    };
    // Everything reported so far; the lists are empty afterwards.
    Reports take();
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

// The watcher thread's own record and loop: every 70 ms it looks at the requested location and
// rescans when it changed, when more than 1999 ms passed since the last rescan, or when the
// kernel said that a scanned folder changed (inotify; the poll goes on alone when that fails).
class Watcher {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    static constexpr std::chrono::milliseconds turn_interval { 70 };
    static constexpr std::chrono::milliseconds rescan_interval { 1999 };

    explicit Watcher(std::shared_ptr<WatcherState>, Clock = {});
    ~Watcher();
    Watcher(Watcher const&) = delete;
    Watcher& operator=(Watcher const&) = delete;

    // Takes the requested location; true when it differs from the one watched (what was
    // reported is then forgotten).
    bool sync_location();
    // One turn without the sleep; true when it rescanned.
    bool turn();
    // Turns forever, 70 ms apart.
    [[noreturn]] void run();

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
    void watch_folders(std::vector<std::string> const& folders);
    void report_error(std::string);

    std::shared_ptr<WatcherState> m_shared;
    Clock m_clock;
    WatchLocation m_location;
    std::chrono::steady_clock::time_point m_last_scan;
    std::set<std::string, stdx::PathLess> m_reported;
    // Messages already given for this location: a folder that stays unreadable is told once.
    std::set<std::string> m_reported_errors;
    int m_notify_fd { -1 };
    // The kernel's watch table is full: no more folders are added until the location changes.
    bool m_watch_table_full { false };
};

// Starts the thread "Watcher" and gives the record it shares; an error when the thread cannot
// be started.
stdx::ErrorOr<std::shared_ptr<WatcherState>> start_watcher();

}
