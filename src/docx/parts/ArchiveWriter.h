#pragma once

#include "docx/parts/Archive.h"
#include "stdx/ErrorOr.h"

#include <memory>
#include <string>
#include <string_view>

namespace quarvel::docx {

// Builds a new ZIP archive in memory. Every entry is dated 1980-01-01 00:00:00 and
// marked as a Unix file with mode 0644, so the same entries give the same bytes.
class ArchiveWriter {
public:
    enum class Compression : std::uint8_t {
        // What the model writes: XML entries stored without compression make a package several
        // times the size Word and other word processors write for the same document, so they
        // are deflated as theirs are; one that would deflate further than Archive's default
        // limits let it inflate is stored.
        Deflate,
        // For data that is compressed already, such as pictures.
        Stored,
    };

    static stdx::ErrorOr<ArchiveWriter> create();

    // Whether an entry of `size` bytes that deflates to `compressed` bytes is written stored
    // instead: Archive's default limits would refuse it deflated, and take it stored.
    static bool stores_instead(std::uint64_t size, std::uint64_t compressed);

    ArchiveWriter(ArchiveWriter&&) noexcept;
    ArchiveWriter& operator=(ArchiveWriter&&) noexcept;
    ArchiveWriter(ArchiveWriter const&) = delete;
    ArchiveWriter& operator=(ArchiveWriter const&) = delete;
    ~ArchiveWriter();

    // Refuses a name already written, and names that are not safe UTF-8 entry names.
    stdx::ErrorOr<void> add(std::string_view name, std::string bytes, Compression compression = Compression::Deflate);

    // Copies an entry of `source` under the same name, keeping its compressed bytes.
    // The entry is inflated once first, within the source's limits, so a damaged entry is refused.
    stdx::ErrorOr<void> copy_from(Archive const& source, std::string_view name);

    bool contains(std::string_view name) const;
    std::size_t entry_count() const;

    // Writes the central directory and gives the archive's bytes. The writer is spent afterwards.
    stdx::ErrorOr<std::string> finish();
    // As finish(), writing the bytes to `fd` from its current offset.
    stdx::ErrorOr<void> finish_into(int fd);

private:
    struct State;

    explicit ArchiveWriter(std::unique_ptr<State> state);

    stdx::ErrorOr<void> check_new_name(std::string_view name) const;

    std::unique_ptr<State> m_state;
};

}
