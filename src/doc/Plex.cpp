/*
 * Turns position-and-length pairs that point into the table stream into vectors of CPs and shape
 * ids. The readers of plexes with entries share one bounds check, which also yields the entry
 * count, so they can read at computed offsets without checking again. The reader of bare CP arrays
 * makes its own check.
 */
#include "doc/Plex.h"

namespace quarvel::doc {

namespace {

// The plex's bytes and its entry count, or nothing when it is not wholly there or shorter
// than one entry.
struct PlexBytes {
    ByteReader bytes;
    size_t count { 0 };
};

// With n entries a plex takes 4 + n * (4 + entry_size) bytes: an lcb of 22 with 2-byte entries
// gives (22 - 4) / 6 = 3. Bytes left over are ignored.
PlexBytes locate(ByteSpan table, uint32_t fc, uint32_t lcb, size_t entry_size)
{
    ByteReader reader(table);
    uint64_t minimum = 8 + entry_size;
    if (lcb < minimum || !reader.has(fc, lcb))
        return {};
    return PlexBytes { reader.sub(fc, lcb), (uint64_t { lcb } - 4) / (4 + entry_size) };
}

}

std::vector<uint32_t> read_ref_cps(ByteSpan table, uint32_t fc, uint32_t lcb)
{
    PlexBytes plex = locate(table, fc, lcb, 2);
    std::vector<uint32_t> cps;
    cps.reserve(plex.count);
    for (size_t i = 0; i < plex.count; ++i)
        cps.push_back(plex.bytes.u32le_at(4 * i));
    return cps;
}

std::vector<uint32_t> read_cp_array(ByteSpan table, uint32_t fc, uint32_t lcb)
{
    std::vector<uint32_t> cps;
    ByteReader reader(table);
    if (lcb < 8 || !reader.has(fc, lcb))
        return cps;
    size_t count = lcb / 4;
    cps.reserve(count);
    for (size_t i = 0; i < count; ++i)
        cps.push_back(reader.u32le_at(fc + 4 * i));
    return cps;
}

TextboxPlex read_textbox_plc(ByteSpan table, uint32_t fc, uint32_t lcb)
{
    PlexBytes plex = locate(table, fc, lcb, 22);
    TextboxPlex result;
    // The loop below runs up to and including plex.count, so without this return an empty plex
    // would still be read at 0.
    if (plex.count == 0)
        return result;
    result.cps.reserve(plex.count + 1);
    result.shape_ids.reserve(plex.count);
    for (size_t i = 0; i <= plex.count; ++i)
        result.cps.push_back(plex.bytes.u32le_at(4 * i));
    // With two entries they start at 12, and the second shape id stands at 12 + 22 + 14 = 48.
    size_t entries = 4 * (plex.count + 1);
    for (size_t i = 0; i < plex.count; ++i)
        result.shape_ids.push_back(plex.bytes.u32le_at(entries + 22 * i + 14));
    return result;
}

std::vector<std::pair<uint32_t, uint32_t>> read_shape_anchors(ByteSpan table, uint32_t fc, uint32_t lcb)
{
    PlexBytes plex = locate(table, fc, lcb, 26);
    std::vector<std::pair<uint32_t, uint32_t>> anchors;
    anchors.reserve(plex.count);
    size_t entries = 4 * (plex.count + 1);
    for (size_t i = 0; i < plex.count; ++i)
        anchors.emplace_back(plex.bytes.u32le_at(4 * i), plex.bytes.u32le_at(entries + 26 * i));
    return anchors;
}

}
