#pragma once

#include "document/OpenDocument.h"
#include "document/Recovery.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <thread>
#include <vector>

namespace quarvel::document {

// A document's copy is at most this far behind its last edit, unless told otherwise.
inline constexpr std::chrono::milliseconds default_recovery_interval { std::chrono::seconds(30) };
// The snapshot waits for typing to pause this long, within the interval.
inline constexpr std::chrono::milliseconds recovery_typing_pause { std::chrono::seconds(1) };

struct RecoveryWriterOptions {
    std::chrono::milliseconds interval { default_recovery_interval };
    // Called on the writer's thread when a failure waits to be shown.
    std::function<void()> wake;
};

// Keeps a recovery copy of every open document with unsaved edits, on a thread of its own
// ("Recovery"): no edit waits longer than `interval` for its copy, and copies are taken when
// typing pauses where they can be, at most once an interval; a document saved, closed, or back
// to what its file holds loses its copy. A copy is a snapshot of the model taken under the
// document's read lock (a waiting edit goes first); it is serialised off that lock, straight
// into the copy's file. A large body is not cloned: its blocks are copied a slice at a time,
// each under a short read lock, as they are written, and the copy is given up if the document
// changes meanwhile.
class RecoveryWriter {
public:
    using Clock = std::chrono::steady_clock;

    RecoveryWriter(std::unique_ptr<RecoveryRun>, RecoveryWriterOptions = {});
    // Stops the thread; the copies stay for the next start.
    ~RecoveryWriter();
    RecoveryWriter(RecoveryWriter const&) = delete;
    RecoveryWriter& operator=(RecoveryWriter const&) = delete;

    // The interface thread, after its edits, saves and closes: the open documents. Cheap when
    // nothing changed; a change reaches the writer at once.
    void track(std::span<DocumentHandle const> documents);
    // A document recovered from an ended run: that run's copy becomes its copy here (moved
    // on the writer's thread), until it is edited again.
    void adopt(DocumentHandle const&, std::shared_ptr<EndedRun>, RecoveryEntry const&);
    // This run got past its start-up.
    void mark_settled();

    // Writes every copy behind its document now, from any thread (a signal's, the one that
    // lost the display): documents whose lock does not come before the deadline keep the copy
    // they have. True when none was left behind.
    bool flush(Clock::time_point deadline);

    // Failures to show, each told once.
    std::vector<std::string> take_failures();

    // The orderly end: nothing is left to recover; the thread stops and this run's folder
    // goes.
    void finish();

    std::string folder() const;

    // A body of this many blocks is copied a slice of this many at a time.
    static constexpr size_t sliced_body_blocks = 16'384;
    static constexpr size_t body_slice_blocks = 4'096;
    // Whether a copy of a body of `blocks` takes it a slice at a time: unless the copy is
    // forced, or a copy taken so was given up (`given_up`) and the document is still being
    // edited (`since_last_edit`) or the copy is an interval behind (`overdue`): sliced, it
    // could be given up again; whole, a copy lands however often the document is edited. Once
    // the edits pause (after a long paste) a given-up copy is sliced again: a long body's
    // whole clone takes as much memory again as the model.
    static bool copies_sliced(size_t blocks, bool forced, bool given_up, Clock::duration since_last_edit, bool overdue);

private:
    struct Tracked {
        WeakDocumentHandle document;
        uint64_t number { 0 };
        // As the interface thread last told.
        bool open { true };
        bool unsaved { false };
        uint64_t change_count { 0 };
        Clock::time_point last_edit {};
        // Since when the copy misses an edit.
        std::optional<Clock::time_point> behind_since;
        // The copy on disk: of which change, taken when.
        std::optional<uint64_t> copied_count;
        std::optional<Clock::time_point> copied_at;
        // After a failure, nothing is tried again for the document before this.
        std::optional<Clock::time_point> retry_at;
        // A copy taken a slice of the body at a time was given up when the document changed.
        bool slices_given_up { false };

        bool wants_drop() const { return copied_count && (!open || !unsaved); }
        bool wants_write() const { return open && unsaved && copied_count != change_count; }
    };
    struct Adoption {
        uint64_t number { 0 };
        std::shared_ptr<EndedRun> from;
        RecoveryEntry entry;
    };
    // What the interface thread told last, to tell a change.
    struct Seen {
        DocumentHandle handle;
        bool unsaved { false };
        uint64_t change_count { 0 };
        Clock::time_point last_edit {};
        bool operator==(Seen const&) const = default;
    };

    void run();
    // One round: drops, adoptions, then the copies due (all behind, when forced).
    bool pass(bool forced, Clock::time_point deadline);
    // Whether it left the document's copy behind it.
    bool write_copy(DocumentHandle const&, uint64_t number, bool forced, Clock::time_point deadline);
    void fail(std::string);
    void postpone(uint64_t number);
    std::optional<Clock::time_point> next_due(Clock::time_point now) const;
    Clock::time_point due_at(Tracked const&, Clock::time_point now) const;

    RecoveryWriterOptions m_options;

    mutable std::mutex m_mutex;
    std::condition_variable m_wakeup;
    std::vector<Tracked> m_tracked;
    std::vector<Adoption> m_adoptions;
    uint64_t m_next_number { 1 };
    bool m_settle { false };
    bool m_stop { false };
    std::vector<std::string> m_failures;
    std::set<std::string> m_told;

    // Held while files of the run are written.
    std::timed_mutex m_disk;
    std::unique_ptr<RecoveryRun> m_run;
    std::string m_folder;

    // The interface thread's own.
    std::vector<Seen> m_seen;

    std::thread m_thread;
};

}
