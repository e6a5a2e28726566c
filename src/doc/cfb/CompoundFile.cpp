/*
 * Reads a compound file, a small file system whose sectors are linked into chains by tables.
 * Opening reads the header, the FAT, the directory and the mini tables in that order, each step
 * using what an earlier one stored. A path is then resolved storage by storage through the
 * directory, and the entry found gives a start sector and a size. chain() turns the start into a
 * list of sectors, and gather() copies their bytes from the file or, for small streams, from the
 * mini stream held in memory.
 */
#include "doc/cfb/CompoundFile.h"

#include "stdx/Utf8.h"

#include <algorithm>
#include <cstring>

namespace quarvel::doc {

namespace {

constexpr uint8_t signature[8] = { 0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1 };
constexpr uint32_t max_regular_sector = 0xFFFFFFFA;
constexpr uint32_t end_of_chain = 0xFFFFFFFE;
constexpr uint32_t free_sector = 0xFFFFFFFF;
constexpr size_t header_difat_count = 109;
constexpr size_t entry_size = 128;
constexpr uint32_t mini_sector_size = 64;

// Upper-cases by fixed ranges, not by locale, and one unit to one unit, so a name keeps its length
// and comparison does not vary with the machine. For example 0xE9 lies between 0xE0 and 0xFE and
// becomes 0xC9.
char16_t simple_upper(char16_t c)
{
    if (c >= u'a' && c <= u'z')
        return static_cast<char16_t>(c - 0x20);
    if (c < 0xE0)
        return c;
    // The units left out have no capital 0x20 below them: 0xF7 is the division sign and 0x3C2 the
    // final sigma.
    if ((c <= 0xFE && c != 0xF7) || (c >= 0x3B1 && c <= 0x3CB && c != 0x3C2) || (c >= 0x430 && c <= 0x44F))
        return static_cast<char16_t>(c - 0x20);
    if (c == 0xFF)
        return 0x178;
    if (c >= 0x450 && c <= 0x45F)
        return static_cast<char16_t>(c - 0x50);
    if (c >= 0x100 && c <= 0x17F && (c & 1) && c != 0x131 && c != 0x138 && c != 0x149 && c != 0x17F && !(c >= 0x139 && c <= 0x148))
        return static_cast<char16_t>(c - 1);
    if (c >= 0x139 && c <= 0x148 && !(c & 1))
        return static_cast<char16_t>(c - 1);
    return c;
}

std::string to_utf8(std::u16string_view name)
{
    std::string out;
    for (size_t i = 0; i < name.size(); ++i) {
        char32_t c = name[i];
        // Joins a high and a low surrogate into one code point: 0xD83D and 0xDE00 give 0x10000 +
        // 0xF400 + 0x200 = 0x1F600. A surrogate without its partner goes to append_utf8 as it is.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < name.size() && name[i + 1] >= 0xDC00 && name[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (name[i + 1] - 0xDC00);
            ++i;
        }
        stdx::append_utf8(out, c);
    }
    return out;
}

std::u16string from_utf8(std::string_view text)
{
    std::u16string out;
    size_t offset = 0;
    while (offset < text.size()) {
        auto decoded = stdx::decode_utf8(text, offset);
        // A byte that cannot be decoded becomes U+FFFD and the offset moves on by one, so
        // malformed text cannot stall the loop.
        char32_t c = decoded ? decoded->code_point : U'\uFFFD';
        offset += decoded ? decoded->length : 1;
        if (c >= 0x10000) {
            out.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(c));
        }
    }
    return out;
}

}

bool same_entry_name(std::u16string_view a, std::u16string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (simple_upper(a[i]) != simple_upper(b[i]))
            return false;
    }
    return true;
}

stdx::ErrorOr<CompoundFile> CompoundFile::open(ByteSpan bytes)
{
    CompoundFile file;
    file.m_bytes = bytes;
    TRY(file.read_header());
    TRY(file.read_fat());
    TRY(file.read_directory());
    TRY(file.read_mini_tables());
    return file;
}

stdx::ErrorOr<void> CompoundFile::read_header()
{
    ByteReader header(m_bytes);
    // The fixed fields and the 109 FAT locations all lie within these 512 bytes (76 + 4 * 109 =
    // 512), so the header reads below and in read_fat() need no checks of their own.
    if (!header.has(0, 512))
        return stdx::Report("not a compound file: shorter than its 512-byte header");
    if (std::memcmp(header.span_at(0, sizeof signature).data(), signature, sizeof signature) != 0)
        return stdx::Report("not a compound file: no compound-file signature");
    if (header.u16le_at(28) != 0xFFFE)
        return stdx::Report("not a compound file: byte order mark is not 0xFFFE");
    m_major_version = header.u16le_at(26);
    uint16_t sector_shift = header.u16le_at(30);
    if (m_major_version == 3 && sector_shift == 9)
        m_sector_size = 512;
    else if (m_major_version == 4 && sector_shift == 12)
        m_sector_size = 4096;
    else
        return stdx::Report("compound file version " + std::to_string(m_major_version) + " with sector shift " + std::to_string(sector_shift) + " is not supported");
    if (header.u16le_at(32) != 6)
        return stdx::Report("compound file mini sector shift is not 6");
    if (m_bytes.size() < m_sector_size)
        return stdx::Report("compound file is shorter than its header sector");
    // The header's sector is not counted, and a partial sector at the end counts as one: with
    // 512-byte sectors a file of 1300 bytes gives (1300 - 512 + 511) / 512 = 2, the second holding
    // 276 bytes. The size check above keeps the subtraction from wrapping.
    m_sector_count = (m_bytes.size() - m_sector_size + m_sector_size - 1) / m_sector_size;
    m_fat_sector_count = header.u32le_at(44);
    m_first_directory_sector = header.u32le_at(48);
    m_mini_cutoff = header.u32le_at(56);
    m_first_mini_fat_sector = header.u32le_at(60);
    m_mini_fat_sector_count = header.u32le_at(64);
    m_first_difat_sector = header.u32le_at(68);
    m_difat_sector_count = header.u32le_at(72);
    // Bounds what read_fat() allocates, since its tables are sized from this claimed number.
    if (m_fat_sector_count > m_sector_count)
        return stdx::Report("compound file claims " + std::to_string(m_fat_sector_count) + " FAT sectors but holds only " + std::to_string(m_sector_count) + " sectors");
    return {};
}

// Sector 0 starts right after the header's sector, hence the + 1: with 512-byte sectors, index 2
// starts at byte 1536. The index is widened first because the product can pass 32 bits.
ByteSpan CompoundFile::sector(uint32_t index) const
{
    uint64_t offset = (static_cast<uint64_t>(index) + 1) * m_sector_size;
    return ByteReader(m_bytes).clipped_at(offset, m_sector_size);
}

stdx::ErrorOr<void> CompoundFile::read_fat()
{
    // The FAT sector locations: 109 in the header, the rest in the DIFAT chain.
    std::vector<uint32_t> fat_sectors;
    fat_sectors.reserve(m_fat_sector_count);
    ByteReader header(m_bytes);
    for (size_t i = 0; i < header_difat_count && fat_sectors.size() < m_fat_sector_count; ++i)
        fat_sectors.push_back(header.u32le_at(76 + 4 * i));
    // The last word of a DIFAT sector links to the next one, so a 512-byte sector lists 127 FAT
    // sectors and keeps its link at byte 508.
    uint32_t const per_difat = m_sector_size / 4 - 1;
    std::vector<bool> visited(m_sector_count, false);
    uint32_t next = m_first_difat_sector;
    uint64_t steps = 0;
    while (fat_sectors.size() < m_fat_sector_count) {
        if (next == end_of_chain || next == free_sector)
            return stdx::Report("compound file DIFAT ends before all " + std::to_string(m_fat_sector_count) + " FAT sectors are listed");
        if (next > max_regular_sector || next >= m_sector_count)
            return stdx::Report("compound file DIFAT chain points to missing sector " + std::to_string(next));
        if (visited[next] || ++steps > m_sector_count)
            return stdx::Report("compound file DIFAT chain loops at sector " + std::to_string(next));
        visited[next] = true;
        ByteReader difat(sector(next));
        for (uint32_t i = 0; i < per_difat && fat_sectors.size() < m_fat_sector_count; ++i)
            fat_sectors.push_back(difat.u32le_or(4 * i, free_sector));
        next = difat.u32le_or(4 * per_difat, end_of_chain);
    }

    uint32_t const per_sector = m_sector_size / 4;
    // Slots start as free so that those of a FAT sector cut off by the end of the file hold a
    // value chain() refuses, not 0, which would pass as a link to sector 0.
    m_fat.assign(static_cast<size_t>(m_fat_sector_count) * per_sector, free_sector);
    // The set now tracks FAT sectors instead of DIFAT ones, so the marks of the first loop must
    // go.
    std::fill(visited.begin(), visited.end(), false);
    for (size_t i = 0; i < fat_sectors.size(); ++i) {
        uint32_t location = fat_sectors[i];
        if (location > max_regular_sector || location >= m_sector_count)
            return stdx::Report("compound file FAT sector " + std::to_string(i) + " lies in missing sector " + std::to_string(location));
        if (visited[location])
            return stdx::Report("compound file lists sector " + std::to_string(location) + " twice as a FAT sector");
        visited[location] = true;
        ByteReader bytes(sector(location));
        // The place in the list fixes which sectors a FAT sector describes: with 128 slots a
        // sector, the link of sector 200 is slot 72 of list item 1.
        for (uint32_t j = 0; j < per_sector && bytes.has(4 * j, 4); ++j)
            m_fat[i * per_sector + j] = bytes.u32le_at(4 * j);
    }
    return {};
}

// Follows links from `start`, where table[n] is the sector after n. Only the end-of-chain marker
// ends a chain without error; a free marker runs into the limit like a link to a missing sector. A
// start that is already the end marker gives an empty list, so a caller that needs at least one
// sector must check for that itself.
stdx::ErrorOr<std::vector<uint32_t>> CompoundFile::chain(uint32_t start, std::vector<uint32_t> const& table, uint64_t sector_count, char const* what) const
{
    std::vector<uint32_t> sectors;
    uint64_t limit = std::min<uint64_t>(sector_count, table.size());
    std::vector<bool> visited(limit, false);
    uint32_t next = start;
    while (next != end_of_chain) {
        if (next >= limit)
            return stdx::Report(std::string("compound file ") + what + " chain points to missing sector " + std::to_string(next));
        if (visited[next])
            return stdx::Report(std::string("compound file ") + what + " chain loops at sector " + std::to_string(next));
        visited[next] = true;
        sectors.push_back(next);
        next = table[next];
    }
    return sectors;
}

stdx::ErrorOr<void> CompoundFile::read_directory()
{
    auto sectors = chain(m_first_directory_sector, m_fat, m_sector_count, "directory");
    if (sectors.is_error())
        return sectors.release_error();
    if (sectors->empty())
        return stdx::Report("compound file has no directory");
    size_t per_sector = m_sector_size / entry_size;
    m_entries.reserve(sectors->size() * per_sector);
    for (uint32_t location : *sectors) {
        ByteReader bytes(sector(location));
        for (size_t i = 0; i < per_sector; ++i) {
            Entry entry;
            size_t at = i * entry_size;
            if (bytes.has(at, entry_size)) {
                ByteReader raw = bytes.sub(at, entry_size);
                // The name length counts bytes, the closing zero included, and is capped at the
                // 64-byte field. A length of 10 reads units at 0, 2, 4, 6 and 8 and stops at the
                // zero in the last.
                uint16_t name_bytes = std::min<uint16_t>(raw.u16le_at(64), 64);
                for (size_t c = 0; c + 1 < name_bytes; c += 2) {
                    char16_t unit = raw.u16le_at(c);
                    if (unit == 0)
                        break;
                    entry.name.push_back(unit);
                }
                uint8_t type = raw.u8_at(66);
                // An unknown type becomes Empty but keeps its links, so children_of() can still
                // reach the siblings behind it.
                entry.type = (type == 1 || type == 2 || type == 5) ? static_cast<EntryType>(type) : EntryType::Empty;
                entry.left = raw.u32le_at(68);
                entry.right = raw.u32le_at(72);
                entry.child = raw.u32le_at(76);
                entry.start = raw.u32le_at(116);
                entry.size = raw.u32le_at(120);
                if (m_major_version == 4)
                    entry.size |= static_cast<uint64_t>(raw.u32le_at(124)) << 32;
            }
            // Empty and cut-off entries are stored too: the left, right and child links are
            // positions in this list, and a skipped entry would shift all later ones.
            m_entries.push_back(std::move(entry));
        }
    }
    // There is at least one entry here, since the chain is not empty and a sector holds 4 or 32 of
    // them. Path lookup and the stream walk both start from entry 0.
    if (m_entries.front().type != EntryType::Root)
        return stdx::Report("compound file directory does not begin with the root storage");
    return {};
}

// The mini FAT is a chain of regular sectors, and the mini stream is the root entry's own data,
// also in regular sectors. Where either is absent its table stays empty, and chain() then refuses
// a small stream that names a first mini sector.
stdx::ErrorOr<void> CompoundFile::read_mini_tables()
{
    Entry const& root = m_entries.front();
    if (m_first_mini_fat_sector != end_of_chain && m_mini_fat_sector_count != 0) {
        auto sectors = chain(m_first_mini_fat_sector, m_fat, m_sector_count, "mini FAT");
        if (sectors.is_error())
            return sectors.release_error();
        m_mini_fat.reserve(sectors->size() * (m_sector_size / 4));
        for (uint32_t location : *sectors) {
            ByteReader bytes(sector(location));
            for (size_t j = 0; j + 4 <= m_sector_size; j += 4)
                m_mini_fat.push_back(bytes.u32le_or(j, free_sector));
        }
    }
    if (root.size != 0 && root.start != end_of_chain) {
        auto sectors = chain(root.start, m_fat, m_sector_count, "mini stream");
        if (sectors.is_error())
            return sectors.release_error();
        m_mini_stream = gather(*sectors, root.size, Pool::Regular);
    }
    return {};
}

std::vector<uint32_t> CompoundFile::children_of(uint32_t storage) const
{
    std::vector<bool> visited(m_entries.size(), false);
    return children_of(storage, visited);
}

// Marks what it meets in the caller's set, so for_each_stream() can share one set across storages
// while the other overload starts afresh on each call. Left branch, entry, right branch gives
// directory order; a link outside the list, no_entry included, ends a branch.
std::vector<uint32_t> CompoundFile::children_of(uint32_t storage, std::vector<bool>& visited) const
{
    std::vector<uint32_t> children;
    if (storage >= m_entries.size())
        return children;
    visited[storage] = true;
    // In-order walk of the sibling tree with an explicit stack; an entry met before (a loop, or
    // a child of another storage) is not entered again.
    std::vector<uint32_t> stack;
    uint32_t node = m_entries[storage].child;
    while (true) {
        while (node < m_entries.size() && !visited[node]) {
            visited[node] = true;
            stack.push_back(node);
            node = m_entries[node].left;
        }
        if (stack.empty())
            break;
        uint32_t top = stack.back();
        stack.pop_back();
        if (m_entries[top].type != EntryType::Empty)
            children.push_back(top);
        node = m_entries[top].right;
    }
    return children;
}

// Empty parts are skipped, so "/WordDocument" and "WordDocument" lead to the same entry and an
// empty path gives the root. Children are compared one by one, so a lookup does not depend on how
// the sibling tree is sorted.
stdx::ErrorOr<uint32_t> CompoundFile::find(std::string_view path) const
{
    uint32_t current = 0;
    size_t offset = 0;
    while (offset < path.size()) {
        size_t slash = path.find('/', offset);
        if (slash == std::string_view::npos)
            slash = path.size();
        std::string_view part = path.substr(offset, slash - offset);
        offset = slash + 1;
        if (part.empty())
            continue;
        if (m_entries[current].type == EntryType::Stream)
            return stdx::Report("compound file has no entry " + std::string(path));
        std::u16string wanted = from_utf8(part);
        uint32_t found = no_entry;
        for (uint32_t child : children_of(current)) {
            if (same_entry_name(m_entries[child].name, wanted)) {
                found = child;
                break;
            }
        }
        if (found == no_entry)
            return stdx::Report("compound file has no entry " + std::string(path));
        current = found;
    }
    return current;
}

// Looks only at the directory; reading the stream can still fail on a broken chain.
bool CompoundFile::has_stream(std::string_view path) const
{
    auto index = find(path);
    return !index.is_error() && m_entries[*index].type == EntryType::Stream;
}

stdx::ErrorOr<std::vector<uint8_t>> CompoundFile::read_stream(std::string_view path) const
{
    auto index = find(path);
    if (index.is_error())
        return index.release_error();
    Entry const& entry = m_entries[*index];
    if (entry.type != EntryType::Stream)
        return stdx::Report("compound file entry " + std::string(path) + " is not a stream");
    auto bytes = read_entry(entry);
    if (bytes.is_error())
        return std::move(bytes.release_error()).context("cannot read stream " + std::string(path));
    return bytes;
}

std::vector<uint8_t> CompoundFile::gather(std::vector<uint32_t> const& sectors, uint64_t size, Pool pool) const
{
    bool mini = pool == Pool::Mini;
    uint32_t unit = mini ? mini_sector_size : m_sector_size;
    // The size is only the directory's claim, so it is cut to what the chain can hold before
    // memory is reserved: two 512-byte sectors give at most 1024 bytes, whatever the entry says.
    size = std::min<uint64_t>(size, static_cast<uint64_t>(sectors.size()) * unit);
    std::vector<uint8_t> out;
    out.reserve(size);
    for (uint32_t location : sectors) {
        if (out.size() >= size)
            break;
        ByteSpan bytes = mini ? ByteReader(m_mini_stream).clipped_at(static_cast<uint64_t>(location) * mini_sector_size, mini_sector_size) : sector(location);
        size_t take = static_cast<size_t>(std::min<uint64_t>(unit, size - out.size()));
        size_t have = std::min(take, bytes.size());
        out.insert(out.end(), bytes.begin(), bytes.begin() + have);
        // A last sector cut short by the end of the file reads as zeros.
        out.resize(out.size() + (take - have), 0);
    }
    return out;
}

stdx::ErrorOr<std::vector<uint8_t>> CompoundFile::read_entry(Entry const& entry) const
{
    if (entry.size == 0)
        return std::vector<uint8_t> {};
    // The size alone decides where a stream lies: with a cutoff of 4096, one of 4095 bytes is in
    // the mini stream and one of 4096 in regular sectors. Table, sector count and pool must all
    // follow this same choice, as a sector number means a different place in each.
    bool mini = entry.size < m_mini_cutoff;
    uint64_t count = mini ? m_mini_stream.size() / mini_sector_size : m_sector_count;
    auto sectors = chain(entry.start, mini ? m_mini_fat : m_fat, count, mini ? "mini stream sector" : "stream sector");
    if (sectors.is_error())
        return sectors.release_error();
    return gather(*sectors, entry.size, mini ? Pool::Mini : Pool::Regular);
}

void CompoundFile::for_each_stream(std::function<void(std::string const& path, Entry const&)> const& visit) const
{
    struct Pending {
        uint32_t storage;
        std::string prefix;
    };
    // One visited set for the whole walk: every entry is met once, so the walk is linear in
    // the number of entries however the storages nest.
    std::vector<bool> visited(m_entries.size(), false);
    std::vector<Pending> stack { { 0, "" } };
    while (!stack.empty()) {
        Pending pending = std::move(stack.back());
        stack.pop_back();
        std::vector<Pending> storages;
        for (uint32_t child : children_of(pending.storage, visited)) {
            Entry const& entry = m_entries[child];
            std::string path = pending.prefix + to_utf8(entry.name);
            if (entry.type == EntryType::Stream)
                visit(path, entry);
            else if (entry.type == EntryType::Storage)
                storages.push_back({ child, path + "/" });
        }
        // Pushed in reverse so that the first storage is popped first: for A then B, B goes in
        // before A, and A with everything inside it is done before B.
        for (auto it = storages.rbegin(); it != storages.rend(); ++it)
            stack.push_back(std::move(*it));
    }
}

}
