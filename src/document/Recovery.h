#pragma once

#include "document/FileStamp.h"
#include "stdx/AppDirectories.h"
#include "stdx/ErrorOr.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quarvel::document {

// The recovery folder keeps the unsaved work of documents that are open, so that a run that
// ends without its orderly exit (killed, its session or display gone, crashed) loses none of
// it. Each run of the program has a private folder of its own in it, "run-{16 hex digits}"
// (mode 0700), holding its lock (taken while the run lives), its index ("index.json") and a
// copy of each document with unsaved edits ("{number}.docx", mode 0600). The next start
// takes over the folders of runs that ended and offers their copies.

// One document's copy, as its run's index lists it.
struct RecoveryEntry {
    // The copy's file in its run's folder: "{number}.docx".
    std::string copy;
    // The name the document's tab showed.
    std::string name;
    // The user's file the copy holds unsaved edits of; none for a document never saved.
    std::optional<std::string> original;
    // That file as the document had read or last saved it.
    std::optional<FileStamp> original_stamp;
    // When the copy was taken, seconds since 1970.
    int64_t copied_at { 0 };
    uint64_t size { 0 };
    // SipHash-1-3 (keys 0) of the copy's length and bytes, 16 lower-case hex digits.
    std::string hash;

    bool operator==(RecoveryEntry const&) const = default;
};

// A run's "index.json".
struct RecoveryIndex {
    static constexpr std::string_view format = "quarvel-recovery";
    static constexpr int64_t version = 1;

    // The version of the program that wrote it.
    std::string program;
    int64_t process { 0 };
    // The run got past its start-up: the documents it reopened were shown.
    bool settled { false };
    std::vector<RecoveryEntry> documents;

    bool operator==(RecoveryIndex const&) const = default;

    std::string to_json() const;
    // Refuses another format or version and anything damaged, saying which.
    static stdx::ErrorOr<RecoveryIndex> parse(std::string_view text);
};

// "{data directory}/recovery"; nothing without directories.
std::optional<std::string> recovery_folder(std::optional<stdx::AppDirectories> const&);

// Whether a name is one a run gives its copies ("{digits}.docx").
bool is_copy_name(std::string_view);
std::string copy_name(uint64_t number);

// This run's own folder, locked while the run lives. Its index is rewritten (atomically, as a
// private file) after every change of its copies. Not for several threads at once.
class RecoveryRun {
public:
    // Made under a temporary name, locked, with an empty index, and only then named as a
    // run's folder: another run never finds it half made.
    static stdx::ErrorOr<std::unique_ptr<RecoveryRun>> create(std::string const& recovery_folder, std::string program, int64_t process);
    ~RecoveryRun();
    RecoveryRun(RecoveryRun const&) = delete;
    RecoveryRun& operator=(RecoveryRun const&) = delete;

    std::string const& folder() const { return m_folder; }
    RecoveryIndex const& index() const { return m_index; }

    // Writes `bytes` as the copy of document `number` (replacing the one it had) and lists it
    // with `entry`'s name, original and times. The index lists whole copies only, whenever the
    // process ends.
    stdx::ErrorOr<void> keep(uint64_t number, RecoveryEntry entry, std::string_view bytes);
    // As keep(), the copy's bytes written into its file by `write`; its size and hash are
    // those of the file as written.
    stdx::ErrorOr<void> keep_written(uint64_t number, RecoveryEntry entry, std::function<stdx::ErrorOr<void>(int fd)> const& write);
    // Moves a copy another run kept into this folder as the copy of document `number`.
    stdx::ErrorOr<void> adopt(uint64_t number, RecoveryEntry entry, std::string const& copy_path);
    // The document's copy goes (saved, closed, or back to what its file holds).
    stdx::ErrorOr<void> drop(uint64_t number);
    stdx::ErrorOr<void> mark_settled();
    // The orderly end: nothing is left to recover, and the folder goes.
    void remove();

private:
    RecoveryRun() = default;
    stdx::ErrorOr<void> write_index();

    std::string m_folder;
    int m_lock { -1 };
    RecoveryIndex m_index;
    // Each document's copy, by its number; every write takes a fresh name.
    std::map<uint64_t, std::string> m_copies;
    uint64_t m_next_copy { 1 };
};

// A run that ended without its orderly exit, taken over by this one: its lock is held while
// this object lives, so no other run offers the same copies. Its entries may go from two
// threads (a discard on the interface's, a move on the recovery writer's).
class EndedRun {
public:
    ~EndedRun();
    EndedRun(EndedRun const&) = delete;
    EndedRun& operator=(EndedRun const&) = delete;

    std::string const& folder() const { return m_folder; }
    RecoveryIndex const& index() const { return m_index; }
    // The entries whose copies look whole (present, readable, of the listed size): those
    // offered. Read before any entry goes.
    std::vector<RecoveryEntry> const& offered() const { return m_offered; }

    std::string copy_path(RecoveryEntry const&) const;
    // The copy's bytes, checked against the index (size and hash).
    stdx::ErrorOr<std::string> read_copy(RecoveryEntry const&) const;
    // Removes the copy, then its entry; the folder goes with its last entry.
    stdx::ErrorOr<void> discard(std::string const& copy);
    // Only the entry (its copy moved to another run).
    stdx::ErrorOr<void> forget(std::string const& copy);

private:
    friend struct RecoveryScan;
    EndedRun() = default;
    stdx::ErrorOr<void> write_index_or_remove();

    std::mutex m_mutex;
    std::string m_folder;
    int m_lock { -1 };
    RecoveryIndex m_index;
    std::vector<RecoveryEntry> m_offered;
};

// What the recovery folder holds of runs that ended.
struct RecoveryScan {
    std::vector<std::unique_ptr<EndedRun>> runs;
    // What was left as it is, and why, one line each naming the folder or file.
    std::vector<std::string> problems;
    // A run that ended got past its start-up.
    bool settled_run_ended { false };

    // Runs that another live run holds are passed over; runs that ended with nothing to
    // recover are removed.
    static RecoveryScan of(std::string const& recovery_folder);
};

}
