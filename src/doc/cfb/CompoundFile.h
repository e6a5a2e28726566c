#pragma once

#include "doc/Bytes.h"
#include "stdx/ErrorOr.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace quarvel::doc {

// A read-only OLE compound file (structured storage): the header, the sector tables and the
// directory are checked once when it is opened; streams are read whole by path. Every chain
// is followed with a visited set and never for more steps than the file has sectors, so loops
// and chains into missing sectors are errors, not hangs. The bytes are borrowed: they must
// outlive the reader.
class CompoundFile {
public:
    static constexpr uint32_t no_entry = 0xFFFFFFFF;

    enum class EntryType : uint8_t {
        Empty = 0,
        Storage = 1,
        Stream = 2,
        Root = 5,
    };

    struct Entry {
        std::u16string name;
        EntryType type { EntryType::Empty };
        uint32_t left { no_entry };
        uint32_t right { no_entry };
        uint32_t child { no_entry };
        uint32_t start { 0 };
        uint64_t size { 0 };
    };

    static stdx::ErrorOr<CompoundFile> open(ByteSpan bytes);

    // The stream at a path from the root storage ("/WordDocument", "ObjectPool/_123/\x01Ole");
    // names compare case-insensitively. A stream is never longer than its sector chain.
    stdx::ErrorOr<std::vector<uint8_t>> read_stream(std::string_view path) const;
    bool has_stream(std::string_view path) const;

    // Every stream below the root with its path ("/"-separated, no leading "/"; names as
    // UTF-8), in directory order, depth first.
    void for_each_stream(std::function<void(std::string const& path, Entry const&)> const&) const;

    uint16_t major_version() const { return m_major_version; }
    std::vector<Entry> const& entries() const { return m_entries; }

    // The children of a storage entry, found without recursion; each entry once.
    std::vector<uint32_t> children_of(uint32_t storage) const;

    stdx::ErrorOr<std::vector<uint8_t>> read_entry(Entry const&) const;

private:
    CompoundFile() = default;

    stdx::ErrorOr<void> read_header();
    stdx::ErrorOr<void> read_fat();
    stdx::ErrorOr<void> read_directory();
    stdx::ErrorOr<void> read_mini_tables();
    stdx::ErrorOr<std::vector<uint32_t>> chain(uint32_t start, std::vector<uint32_t> const& table, uint64_t sector_count, char const* what) const;
    stdx::ErrorOr<uint32_t> find(std::string_view path) const;
    std::vector<uint32_t> children_of(uint32_t storage, std::vector<bool>& visited) const;
    // Where a chain's sectors lie: the file's regular sectors or the mini stream's.
    enum class Pool : uint8_t {
        Regular,
        Mini,
    };
    // The bytes of a chain, at most `size` of them.
    std::vector<uint8_t> gather(std::vector<uint32_t> const& sectors, uint64_t size, Pool) const;
    // The bytes of regular sector `index` (cut at the end of the file).
    ByteSpan sector(uint32_t index) const;

    ByteSpan m_bytes;
    uint16_t m_major_version { 3 };
    uint32_t m_sector_size { 512 };
    uint64_t m_sector_count { 0 };
    uint32_t m_mini_cutoff { 4096 };
    uint32_t m_fat_sector_count { 0 };
    uint32_t m_first_directory_sector { 0 };
    uint32_t m_first_mini_fat_sector { 0 };
    uint32_t m_mini_fat_sector_count { 0 };
    uint32_t m_first_difat_sector { 0 };
    uint32_t m_difat_sector_count { 0 };
    std::vector<uint32_t> m_fat;
    std::vector<uint32_t> m_mini_fat;
    std::vector<Entry> m_entries;
    std::vector<uint8_t> m_mini_stream;
};

// Whether two entry names are equal as the compound-file format compares them: the same
// length and the same characters after simple upper-casing.
bool same_entry_name(std::u16string_view, std::u16string_view);

}
