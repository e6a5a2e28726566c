#pragma once

#include "stdx/ErrorOr.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>

namespace quarvel::stdx {

// Replaces a file whole or not at all. A symlinked target is followed to the real file (a
// dangling link to where it points), and that file is replaced. A target that is not a
// regular file, or that is read-only (no write permission for anyone, or none for this
// user), is refused and left as it is.
//
// The new content goes to "tmp-{16 hex digits}.docx" in a private folder the save makes for
// itself, ".quarvel-save-{the same digits}" (mode 0700, made exclusively, locked while in use
// and marked as ours by its file "owner"), beside the real file or in its metadata folder.
// The file is synced, takes the target's mode (else 0644 less the umask) and is renamed over
// the target, whose folder is then synced; the private folder goes. On failure the target is
// untouched and nothing of the save is left. The private folders of earlier saves that were
// killed are removed first: only those whose lock is free and whose mark is ours, and in them
// only the files a save makes. A save never removes anything else, and never follows a link
// in place of the metadata folder.
class AtomicFile {
public:
    // Writes the new content to the temporary file, open for reading and writing.
    using Writer = std::function<stdx::ErrorOr<void>(int fd)>;
    using RandomSource = std::function<std::uint64_t()>;

    enum class TemporaryPlace : std::uint8_t {
        // The folder ".quarvel" beside the real target, made when missing and removed again
        // when the save made it, or emptied it of what killed saves left.
        MetadataFolder,
        // The real target's own folder.
        TargetFolder,
    };

    // The points of a save where a test may stop it as if the process had been killed there.
    enum class Step : std::uint8_t {
        Created, // the private folder and the temporary file exist, the file empty
        Written, // the content is in it
        Synced,  // it is on disk with its final mode
        Checked, // the target passed `before_replace` (asked only with that check)
        Renamed, // it has replaced the target; the folder is not synced yet
    };

    // Whether the new content and the folder are flushed to disk before the save returns.
    enum class Sync : std::uint8_t {
        FileAndFolder,
        // Copies that can be fetched again (the rename still replaces the file whole); the
        // caller syncs the folder once after many files.
        None,
    };

    struct Options {
        TemporaryPlace place { TemporaryPlace::MetadataFolder };
        Sync sync { Sync::FileAndFolder };
        // Numbers for the temporary names; the system's random source when empty.
        RandomSource random;
        // The replaced file's mode whatever the target had (0600 for private files); else
        // the target's, or 0644 less the umask for a new file.
        std::optional<std::uint32_t> mode;
        // Asked just before the finished file replaces the target, with the file written
        // and the target as it then stands (-1 when there is none), both open: an error
        // leaves the target as it is and ends the save with it. The two files are then
        // swapped in one step where the file system can, and the file swapped out is asked
        // about again: one that no longer passes is put back in place. So another program
        // that replaces the target meanwhile is never written over unasked.
        std::function<stdx::ErrorOr<void>(int written, int target)> before_replace;
        // Asked at each step; true stops the save there and leaves everything as a killed
        // process would (the temporary file stays). Tests only.
        std::function<bool(Step)> stop_at;
        // False replaces a symlink at the target with the file, never writing through it.
        bool follow_links { true };
    };

    static stdx::ErrorOr<void> write(std::filesystem::path const& target, Writer const& writer, Options const& options);
    static stdx::ErrorOr<void> write(std::filesystem::path const& target, std::string_view bytes, Options const& options);
    // With the temporary file in the metadata folder.
    static stdx::ErrorOr<void> write(std::filesystem::path const& target, Writer const& writer);
    static stdx::ErrorOr<void> write(std::filesystem::path const& target, std::string_view bytes);

    // The file a save to `path` replaces: symlinks followed, however many (up to 40), a
    // relative link from its own folder. A path that is no symlink is given back as it is.
    static stdx::ErrorOr<std::filesystem::path> real_target(std::filesystem::path const& path);

    // Where the private folder of a save to the real target `real` goes.
    static std::filesystem::path temporary_folder(std::filesystem::path const& real, TemporaryPlace);

    // Flushes a folder's entries to disk (after saves without Sync).
    static stdx::ErrorOr<void> sync_folder(std::filesystem::path const& folder);

    // Writes all of `bytes` to `fd`; the report carries the system's text only.
    static stdx::ErrorOr<void> write_all(int fd, std::string_view bytes);

    // "tmp-{16 lower-case hex digits}.docx", the temporary file in its private folder.
    static std::string temporary_name(std::uint64_t number);
    static bool is_temporary_name(std::string_view name);
    // ".quarvel-save-{16 lower-case hex digits}", the private folder of one save.
    static std::string private_folder_name(std::uint64_t number);
    static bool is_private_folder_name(std::string_view name);
    // What the mark "owner" in the private folder of that number holds.
    static std::string owner_mark(std::uint64_t number);

    // Removes from `folder` the private folders of saves that were killed: a folder of ours
    // (its name, owner, mode and mark) that no save holds. In each only its mark and its
    // temporary file are removed, then the folder if that left it empty. Gives their count.
    static std::size_t remove_stale_temporaries(std::filesystem::path const& folder);
    // The same in the metadata folder of the document at `path`, which goes too when that
    // left it empty.
    static std::size_t remove_stale_temporaries_beside(std::filesystem::path const& path);
};

}
