#pragma once

#include "docx/core/TextSink.h"
#include "docx/parts/Archive.h"
#include "stdx/ErrorOr.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace quarvel::docx {

// Where a streamed archive's bytes go, in order; an entry's local header is written again in
// its place once the entry's data is known.
class ZipOutput {
public:
    virtual ~ZipOutput() = default;
    virtual stdx::ErrorOr<void> write(std::string_view bytes) = 0;
    // Writes over bytes written earlier, `offset` counted from the archive's first byte.
    virtual stdx::ErrorOr<void> write_at(std::uint64_t offset, std::string_view bytes) = 0;
    virtual stdx::ErrorOr<void> finish() { return {}; }
};

// The archive's bytes in memory.
class StringZipOutput final : public ZipOutput {
public:
    stdx::ErrorOr<void> write(std::string_view bytes) override;
    stdx::ErrorOr<void> write_at(std::uint64_t offset, std::string_view bytes) override;
    std::string take() { return std::move(m_bytes); }

private:
    std::string m_bytes;
};

// The archive written to a file from its current offset, through a buffer of a fixed size.
class FileZipOutput final : public ZipOutput {
public:
    explicit FileZipOutput(int fd);
    stdx::ErrorOr<void> write(std::string_view bytes) override;
    stdx::ErrorOr<void> write_at(std::uint64_t offset, std::string_view bytes) override;
    stdx::ErrorOr<void> finish() override;

private:
    stdx::ErrorOr<void> flush();

    int m_fd;
    std::int64_t m_base { -1 };
    // Archive offset of the buffer's first byte.
    std::uint64_t m_flushed { 0 };
    std::string m_buffer;
};

// Writes a ZIP archive entry by entry as its bytes come, deflating in bounded pieces, so that
// the memory it takes does not grow with the entries. The bytes are those ArchiveWriter gives
// for the same entries: every entry dated 1980-01-01 00:00:00, a Unix file of mode 0644,
// deflated at level 6 or copied from a source archive as it is stored there; an entry that
// deflates further than Archive's default limits let it inflate goes in stored instead.
class ZipStream final : public SinkTarget {
public:
    explicit ZipStream(ZipOutput&);
    ~ZipStream() override;
    ZipStream(ZipStream const&) = delete;
    ZipStream& operator=(ZipStream const&) = delete;

    // A deflated entry whose bytes come through write() until end_entry(). Refuses a name
    // already written, and names that are not safe UTF-8 entry names.
    stdx::ErrorOr<void> begin_entry(std::string_view name);
    stdx::ErrorOr<void> write(std::string_view bytes) override;
    stdx::ErrorOr<void> end_entry();
    // A whole deflated entry.
    stdx::ErrorOr<void> add(std::string_view name, std::string_view bytes);

    // Copies an entry of `source` under the same name, keeping its compressed bytes. The entry
    // is inflated once first, within the source's limits, so a damaged entry is refused.
    stdx::ErrorOr<void> copy_from(Archive const& source, std::string_view name);

    bool contains(std::string_view name) const;

    // Writes the central directory; the stream is spent afterwards.
    stdx::ErrorOr<void> finish();

private:
    struct Central {
        std::string name;
        std::uint16_t version_needed { 20 };
        std::uint16_t flags { 0 };
        std::uint16_t method { 8 };
        std::uint32_t crc { 0 };
        std::uint64_t compressed_size { 0 };
        std::uint64_t size { 0 };
        std::uint16_t internal_attributes { 0 };
        std::uint64_t offset { 0 };
    };
    struct Deflater;
    struct SourceIndex;

    stdx::ErrorOr<void> check_new_name(std::string_view name) const;
    stdx::ErrorOr<void> emit(std::string_view bytes);
    stdx::ErrorOr<void> write_local_header(Central const&);
    // The fields a local header and a directory record share, from the version needed to the
    // name's length.
    static void put_entry_fields(std::string&, Central const&);
    stdx::ErrorOr<void> deflate_into(std::string_view bytes, bool finish);
    // Writes the entry just deflated over again, stored, from its deflated bytes kept.
    stdx::ErrorOr<void> rewrite_stored();
    stdx::ErrorOr<SourceIndex const*> index_of(Archive const&);

    ZipOutput& m_output;
    std::uint64_t m_offset { 0 };
    std::vector<Central> m_entries;
    std::unordered_set<std::string> m_names;
    std::unique_ptr<Deflater> m_deflater;
    bool m_in_entry { false };
    // The open entry's deflated bytes, while they are few enough that reading might refuse
    // the entry for inflating too far.
    std::string m_deflated;
    bool m_keeping_deflated { false };
    bool m_finished { false };
    std::vector<std::unique_ptr<SourceIndex>> m_sources;
};

}
