/*
 * Builds binary Word documents in memory for tests, from text, formatting runs, styles and raw
 * tables. DocBuilder first produces two byte streams: one holds a header, the text and the
 * formatting pages, the other holds tables that the header locates by offset and length.
 * CompoundFileBuilder then packs named streams into a compound file of 512-byte sectors, with
 * sector chains and a directory. Both halves write numbers through the little-endian put and
 * append helpers, which grow the buffer on demand. Sizes and positions are worked out before the
 * bytes that refer to them, so the order of steps matters throughout.
 */
#include "DocBuilder.h"

#include <algorithm>
#include <cassert>
#include <tuple>

namespace quarvel::doc::test {

void put16(Bytes& bytes, size_t offset, uint16_t value)
{
    // Growth fills any gap with zeros, so a caller may write past the end; a write inside the
    // buffer leaves its size alone.
    if (bytes.size() < offset + 2)
        bytes.resize(offset + 2);
    bytes[offset] = static_cast<uint8_t>(value);
    bytes[offset + 1] = static_cast<uint8_t>(value >> 8);
}

void put32(Bytes& bytes, size_t offset, uint32_t value)
{
    // Low half first: 0x11223344 is stored as 44 33 22 11.
    put16(bytes, offset, static_cast<uint16_t>(value));
    put16(bytes, offset + 2, static_cast<uint16_t>(value >> 16));
}

void append16(Bytes& bytes, uint16_t value)
{
    put16(bytes, bytes.size(), value);
}

void append32(Bytes& bytes, uint32_t value)
{
    put32(bytes, bytes.size(), value);
}

// Each opcode is followed directly by its operand bytes. No length is added, so an operand that
// needs a length prefix must already contain it.
Bytes sprms(std::vector<std::pair<uint16_t, Bytes>> const& list)
{
    Bytes out;
    for (auto const& [opcode, operand] : list) {
        append16(out, opcode);
        out.insert(out.end(), operand.begin(), operand.end());
    }
    return out;
}

Bytes utf16(std::u16string const& text)
{
    Bytes out;
    for (char16_t c : text)
        append16(out, c);
    return out;
}

namespace {

constexpr uint32_t end_of_chain = 0xFFFFFFFE;
constexpr uint32_t free_sector = 0xFFFFFFFF;

// Rounds up: 513 bytes in units of 512 give 2, and 0 bytes give 0, so empty data takes no sector.
uint32_t sectors_for(size_t bytes, size_t unit)
{
    return static_cast<uint32_t>((bytes + unit - 1) / unit);
}

}

// Counts the sectors of every region first, because the FAT size and all start numbers depend on
// them, then fills the FAT and directory, and finally writes the bytes in that same region order.
// Sector n lies at file offset 512 * (n + 1), since the header comes before sector 0.
Bytes CompoundFileBuilder::build()
{
    // Mini stream: the small streams, each rounded up to 64 bytes.
    Bytes mini_stream;
    std::vector<uint32_t> mini_fat;
    std::vector<uint32_t> starts(m_streams.size(), end_of_chain);
    for (size_t i = 0; i < m_streams.size(); ++i) {
        Bytes const& bytes = m_streams[i].bytes;
        // Empty streams keep end_of_chain as their start. Streams of 4096 bytes or more get
        // ordinary sectors further down; the same limit goes into the header, and readers use it
        // to choose between the two FATs.
        if (bytes.empty() || bytes.size() >= 4096)
            continue;
        // Start numbers of small streams count 64-byte units inside the mini stream, not file
        // sectors. If one unit is already taken, a 100-byte stream starts at 1, adds the links 2
        // and end_of_chain, and brings the mini stream to 192 bytes.
        uint32_t first = static_cast<uint32_t>(mini_fat.size());
        uint32_t count = sectors_for(bytes.size(), 64);
        for (uint32_t k = 0; k < count; ++k)
            mini_fat.push_back(k + 1 < count ? first + k + 1 : end_of_chain);
        starts[i] = first;
        mini_stream.insert(mini_stream.end(), bytes.begin(), bytes.end());
        mini_stream.resize(static_cast<size_t>(mini_fat.size()) * 64, 0);
    }
    // The extra entry is the root, so there is at least one directory sector even with no streams;
    // four entries fit in each.
    uint32_t directory_count = sectors_for((m_streams.size() + 1) * 128, 512);
    uint32_t mini_fat_count = sectors_for(mini_fat.size() * 4, 512);
    uint32_t mini_stream_count = sectors_for(mini_stream.size(), 512);
    uint32_t large_count = 0;
    for (auto const& stream : m_streams) {
        if (stream.bytes.size() >= 4096)
            large_count += sectors_for(stream.bytes.size(), 512);
    }
    uint32_t other = directory_count + mini_fat_count + mini_stream_count + large_count;
    // The FAT also needs entries for its own sectors, so its size is searched for. With 127 other
    // sectors one FAT sector is enough (128 entries); with 128 others the total is 129 and a
    // second is needed.
    uint32_t fat_count = 1;
    while (fat_count * 128 < fat_count + other)
        ++fat_count;
    // The header has room for 109 FAT sector numbers, and no further list of them is written.
    assert(fat_count <= 109);

    m_layout = Layout {};
    m_layout.fat_start = 0;
    m_layout.fat_count = fat_count;
    m_layout.directory_start = fat_count;
    m_layout.directory_count = directory_count;
    m_layout.mini_fat_start = mini_fat_count ? fat_count + directory_count : end_of_chain;
    m_layout.mini_stream_start = mini_stream_count ? fat_count + directory_count + mini_fat_count : end_of_chain;

    std::vector<uint32_t> fat(static_cast<size_t>(fat_count) * 128, free_sector);
    uint32_t next = 0;
    // Claims the next count sectors and returns the first. A marker of 0 links each sector to its
    // successor; a nonzero marker is stored in every entry instead. Calls must follow the order in
    // which the regions are written, as next is the sole record of position.
    auto chain = [&](uint32_t count, uint32_t marker) {
        uint32_t first = next;
        for (uint32_t k = 0; k < count; ++k, ++next)
            fat[next] = marker ? marker : (k + 1 < count ? next + 1 : end_of_chain);
        return count ? first : end_of_chain;
    };
    chain(fat_count, 0xFFFFFFFD);
    chain(directory_count, 0);
    chain(mini_fat_count, 0);
    chain(mini_stream_count, 0);
    Bytes body;
    auto pad_to_sector = [&] { body.resize((body.size() + 511) / 512 * 512, 0); };
    // The body after the FAT sectors: directory, mini FAT, mini stream, large streams.
    Bytes directory(static_cast<size_t>(directory_count) * 512, 0);
    // Large streams take their sectors in list order, which the loop that copies their bytes must
    // repeat.
    for (size_t i = 0; i < m_streams.size(); ++i) {
        if (m_streams[i].bytes.size() >= 4096) {
            starts[i] = chain(sectors_for(m_streams[i].bytes.size(), 512), 0);
        }
    }
    m_layout.stream_starts = starts;
    // Fills one 128-byte directory entry. Names are cut to 31 units so that the terminator fits in
    // the 64-byte field, and the stored length is in bytes with the terminator included: a 5-unit
    // name gives 12.
    auto entry = [&](size_t index, std::u16string const& name, uint8_t type, uint32_t start, uint64_t size) {
        size_t at = index * 128;
        for (size_t c = 0; c < name.size() && c < 31; ++c)
            put16(directory, at + 2 * c, name[c]);
        put16(directory, at + 64, static_cast<uint16_t>(2 * (std::min<size_t>(name.size(), 31) + 1)));
        directory[at + 66] = type;
        directory[at + 67] = 1;
        put32(directory, at + 68, free_sector);
        // Streams form a simple list through their right-sibling links, 1 to 2 to 3 and so on; the
        // last one has no successor.
        put32(directory, at + 72, index < m_streams.size() && index > 0 ? static_cast<uint32_t>(index + 1) : free_sector);
        put32(directory, at + 76, free_sector);
        put32(directory, at + 116, start);
        put32(directory, at + 120, static_cast<uint32_t>(size));
    };
    entry(0, u"Root Entry", 5, m_layout.mini_stream_start, mini_stream.size());
    // Must follow the root's entry call, which sets this child link to free_sector. The root's own
    // start and size describe the mini stream.
    put32(directory, 76, m_streams.empty() ? free_sector : 1);
    for (size_t i = 0; i < m_streams.size(); ++i)
        entry(i + 1, m_streams[i].name, 2, m_streams[i].bytes.empty() ? end_of_chain : starts[i], m_streams[i].bytes.size());
    if (!m_streams.empty())
        put32(directory, m_streams.size() * 128 + 72, free_sector);

    Bytes out(512, 0);
    static constexpr uint8_t signature[8] = { 0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1 };
    std::copy(std::begin(signature), std::end(signature), out.begin());
    put16(out, 24, 0x3E);
    put16(out, 26, 3);
    put16(out, 28, 0xFFFE);
    // Sector sizes are stored as powers of two: 9 for 512 bytes and 6 for 64.
    put16(out, 30, 9);
    put16(out, 32, 6);
    put32(out, 44, fat_count);
    put32(out, 48, m_layout.directory_start);
    put32(out, 56, 4096);
    put32(out, 60, m_layout.mini_fat_start);
    put32(out, 64, mini_fat_count);
    put32(out, 68, end_of_chain);
    put32(out, 72, 0);
    // The FAT occupies the first sectors, so slot i simply holds i. The 109 slots fill the header
    // exactly to byte 512.
    for (size_t i = 0; i < 109; ++i)
        put32(out, 76 + 4 * i, i < fat_count ? static_cast<uint32_t>(i) : free_sector);
    for (uint32_t entry_value : fat)
        append32(out, entry_value);
    out.insert(out.end(), directory.begin(), directory.end());
    for (uint32_t value : mini_fat)
        append32(body, value);
    pad_to_sector();
    body.insert(body.end(), mini_stream.begin(), mini_stream.end());
    pad_to_sector();
    for (auto const& stream : m_streams) {
        if (stream.bytes.size() >= 4096) {
            body.insert(body.end(), stream.bytes.begin(), stream.bytes.end());
            pad_to_sector();
        }
    }
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

namespace {

// A character property page for runs [fc_start, fc_end) with their grpprls.
Bytes chpx_page(std::vector<std::tuple<uint32_t, uint32_t, Bytes>> const& runs)
{
    Bytes page(512, 0);
    size_t crun = runs.size();
    // Properties are packed downwards from the last byte, which holds the run count, while
    // positions and offset bytes grow up from the front. All runs have to fit in this one page.
    size_t top = 511;
    for (size_t j = 0; j < crun; ++j) {
        auto const& [start, end, grpprl] = runs[j];
        put32(page, 4 * j, start);
        // The next run's start overwrites this end, leaving crun + 1 positions, so runs must be
        // sorted and adjoin.
        put32(page, 4 * j + 4, end);
        if (grpprl.empty())
            continue;
        // Offsets are stored halved, so each block must begin at an even address. For a first
        // block of 3 bytes, top becomes 506 and the stored offset 253. A run without properties
        // keeps offset 0.
        top = (top - grpprl.size() - 1) & ~size_t { 1 };
        page[top] = static_cast<uint8_t>(grpprl.size());
        std::copy(grpprl.begin(), grpprl.end(), page.begin() + static_cast<std::ptrdiff_t>(top + 1));
        page[4 * (crun + 1) + j] = static_cast<uint8_t>(top / 2);
    }
    page[511] = static_cast<uint8_t>(crun);
    return page;
}

Bytes papx_page(std::vector<std::tuple<uint32_t, uint32_t, uint16_t, Bytes>> const& runs)
{
    Bytes page(512, 0);
    size_t crun = runs.size();
    size_t top = 511;
    for (size_t j = 0; j < crun; ++j) {
        auto const& [start, end, style, grpprl] = runs[j];
        put32(page, 4 * j, start);
        put32(page, 4 * j + 4, end);
        Bytes content;
        append16(content, style);
        content.insert(content.end(), grpprl.begin(), grpprl.end());
        Bytes stored;
        // The size prefix makes the stored block even. Five content bytes get a single count of 3,
        // read as 2 * 3 - 1; four get a 0 byte and then 2, read as 2 * 2.
        if (content.size() % 2 == 1) {
            stored.push_back(static_cast<uint8_t>((content.size() + 1) / 2));
        } else {
            stored.push_back(0);
            stored.push_back(static_cast<uint8_t>(content.size() / 2));
        }
        stored.insert(stored.end(), content.begin(), content.end());
        top = (top - stored.size()) & ~size_t { 1 };
        std::copy(stored.begin(), stored.end(), page.begin() + static_cast<std::ptrdiff_t>(top));
        // Entries here are 13 bytes wide; the 12 after the offset stay zero.
        page[4 * (crun + 1) + 13 * j] = static_cast<uint8_t>(top / 2);
    }
    page[511] = static_cast<uint8_t>(crun);
    return page;
}

Bytes bin_table(uint32_t fc_first, uint32_t fc_last, uint32_t pn)
{
    Bytes out;
    append32(out, fc_first);
    append32(out, fc_last);
    append32(out, pn);
    return out;
}

}

// Describes the whole text as one piece. The 16 counted bytes are two character positions and an
// 8-byte descriptor. Compressed text stores its offset doubled plus a flag bit, so 0x800 and 0x400
// both mean byte 0x400, where build_streams() puts the text.
Bytes DocBuilder::one_piece_clx() const
{
    Bytes clx { 2 };
    append32(clx, 16);
    append32(clx, 0);
    append32(clx, static_cast<uint32_t>(text.size()));
    append16(clx, 0);
    append32(clx, compressed ? (0x800 | 0x40000000) : 0x400);
    append16(clx, 0);
    return clx;
}

Bytes DocBuilder::word_document() const
{
    return build_streams().first;
}

Bytes DocBuilder::table_stream() const
{
    return build_streams().second;
}

std::pair<Bytes, Bytes> DocBuilder::build_streams() const
{
    // Reserves the header area, which is filled in last; the text begins right behind it.
    Bytes word(0x400, 0);
    for (char16_t c : text) {
        // Compressed text keeps just the low byte of each unit, so it suits characters below
        // 0x100.
        if (compressed)
            word.push_back(static_cast<uint8_t>(c));
        else
            append16(word, c);
    }
    // Pages are addressed by number, so the text must end on a 512-byte boundary. Ten compressed
    // characters pad to 1536 bytes, which puts the next page at number 3.
    word.resize((word.size() + 511) / 512 * 512, 0);
    uint32_t end_fc = fc(static_cast<uint32_t>(text.size()));

    Bytes table;
    std::vector<std::pair<size_t, std::pair<uint32_t, uint32_t>>> pairs;
    // Appends a blob to the table stream and remembers its location under a header pair index. The
    // location is taken before the insert, while the table size still equals the blob's offset.
    auto place = [&](size_t pair, Bytes const& bytes) {
        pairs.push_back({ pair, { static_cast<uint32_t>(table.size()), static_cast<uint32_t>(bytes.size()) } });
        table.insert(table.end(), bytes.begin(), bytes.end());
    };

    if (!chpx.empty()) {
        std::vector<std::tuple<uint32_t, uint32_t, Bytes>> runs;
        for (auto const& run : chpx)
            runs.emplace_back(fc(run.cp_start), fc(run.cp_end), run.grpprl);
        uint32_t pn = static_cast<uint32_t>(word.size() / 512);
        Bytes page = chpx_page(runs);
        word.insert(word.end(), page.begin(), page.end());
        place(12, bin_table(fc(chpx.front().cp_start), fc(chpx.back().cp_end), pn));
    }
    if (!papx.empty()) {
        std::vector<std::tuple<uint32_t, uint32_t, uint16_t, Bytes>> runs;
        for (auto const& run : papx)
            runs.emplace_back(fc(run.cp_start), fc(run.cp_end), run.style, run.grpprl);
        uint32_t pn = static_cast<uint32_t>(word.size() / 512);
        Bytes page = papx_page(runs);
        word.insert(word.end(), page.begin(), page.end());
        place(13, bin_table(fc(papx.front().cp_start), fc(papx.back().cp_end), pn));
    }
    (void)end_fc;
    if (!styles.empty()) {
        Bytes stsh;
        // The 18 covers the header after this field: two 16-bit values and 14 zero bytes. The 10
        // is the size of the fixed part that opens each style record.
        append16(stsh, 18);
        append16(stsh, static_cast<uint16_t>(styles.size()));
        append16(stsh, 10);
        stsh.resize(stsh.size() + 14, 0);
        for (auto const& style : styles) {
            Bytes record;
            append16(record, 0);
            // Kind sits in the low four bits and the base style above them: kind 2 with base 3
            // gives 0x32.
            append16(record, static_cast<uint16_t>(style.kind | (style.base << 4)));
            append16(record, static_cast<uint16_t>(style.blocks.size()));
            append16(record, 0);
            append16(record, 0);
            append16(record, static_cast<uint16_t>(style.name.size()));
            for (char16_t c : style.name)
                append16(record, c);
            append16(record, 0);
            for (auto const& block : style.blocks) {
                append16(record, static_cast<uint16_t>(block.size()));
                record.insert(record.end(), block.begin(), block.end());
                // Padding keeps the next block at an even offset; it counts towards the record
                // size but not the block size.
                if (record.size() % 2)
                    record.push_back(0);
            }
            append16(stsh, static_cast<uint16_t>(record.size()));
            stsh.insert(stsh.end(), record.begin(), record.end());
        }
        place(1, stsh);
    }
    if (!fonts.empty()) {
        Bytes sttb;
        append16(sttb, static_cast<uint16_t>(fonts.size()));
        append16(sttb, 0);
        for (auto const& name : fonts) {
            Bytes entry(40, 0);
            for (char16_t c : name)
                append16(entry, c);
            append16(entry, 0);
            // The length byte leaves itself out: a 5-unit name makes a 52-byte entry and stores
            // 51. One byte limits names to 107 units.
            entry[0] = static_cast<uint8_t>(entry.size() - 1);
            sttb.insert(sttb.end(), entry.begin(), entry.end());
        }
        place(15, sttb);
    }
    if (!authors.empty()) {
        Bytes sttb;
        // 0xFFFF marks a table of 16-bit strings; these carry a length in units and no terminator.
        append16(sttb, 0xFFFF);
        append16(sttb, static_cast<uint16_t>(authors.size()));
        append16(sttb, 0);
        for (auto const& name : authors) {
            append16(sttb, static_cast<uint16_t>(name.size()));
            Bytes units = utf16(name);
            sttb.insert(sttb.end(), units.begin(), units.end());
        }
        place(51, sttb);
    }
    if (dop)
        place(31, *dop);
    place(33, clx ? *clx : one_piece_clx());
    // Placed last so that a caller's table replaces a built one with the same index: both blobs
    // stay in the stream, but the later location overwrites the earlier in the header.
    for (auto const& [pair, bytes] : tables)
        place(pair, bytes);

    put16(word, 0, identifier);
    put16(word, 2, nfib);
    put16(word, 0x0A, flags);
    uint32_t other = 0;
    for (uint32_t ccp : ccp_other)
        other += ccp;
    // The text holds the main part and the other parts together, so the main length is what
    // remains: 100 units with others of 5 and 10 give 85. The others must not add up to more than
    // the text.
    put32(word, 0x4C, static_cast<uint32_t>(text.size()) - other);
    for (size_t i = 0; i < 7; ++i)
        put32(word, 0x50 + 4 * i, ccp_other[i]);
    for (auto const& [pair, location] : pairs) {
        // Each pair takes 8 bytes, offset then length; pair 33 lands at 0x1A2. Indexes must stay
        // below 108 to remain within the 0x400-byte header.
        put32(word, 0x9A + 8 * pair, location.first);
        put32(word, 0x9A + 8 * pair + 4, location.second);
    }
    return { word, table };
}

Bytes DocBuilder::build() const
{
    auto [word, table] = build_streams();
    CompoundFileBuilder file;
    file.add_stream("WordDocument", word);
    // The name must agree with the flag bit already written into the header, since readers use
    // that bit to pick the table stream.
    if (write_table_stream)
        file.add_stream((flags & 0x0200) ? "1Table" : "0Table", table);
    for (auto const& [name, bytes] : streams)
        file.add_stream(name, bytes);
    return file.build();
}

}
