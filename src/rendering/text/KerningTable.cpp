/*
 * Turns the bytes of a kerning table into a map from glyph pair to adjustment. `parse` walks the
 * subtables under either header layout and hands the usable ones to `add_format0`; truncated data
 * ends the reading and keeps the pairs found so far.
 */
#include "rendering/text/KerningTable.h"

#include "stdx/ByteReader.h"

namespace quarvel::rendering {

void KerningTable::add_format0(std::string_view bytes)
{
    stdx::ByteReader data(bytes);
    if (!data.has(0, 8))
        return;
    size_t count = data.u16be_at(0);
    for (size_t i = 0; i < count; ++i) {
        // Left, right and value take 6 bytes after an 8-byte header: pair 2 starts at 20.
        size_t at = 8 + i * 6;
        if (!data.has(at, 6))
            return;
        uint64_t pair = (uint64_t(data.u16be_at(at)) << 16) | data.u16be_at(at + 2);
        if (!m_pairs.find(pair))
            m_pairs.insert_or_assign(pair, static_cast<int16_t>(data.u16be_at(at + 4)));
    }
}

KerningTable KerningTable::parse(std::string_view table)
{
    KerningTable kerning;
    stdx::ByteReader reader(table);
    if (!reader.has(0, 4))
        return kerning;
    bool apple = reader.has(0, 8) && reader.u32be_at(0) == 0x00010000;
    uint64_t count = apple ? reader.u32be_at(4) : reader.u16be_at(2);
    uint64_t at = apple ? 8 : 4;
    size_t header = apple ? 8 : 6;
    for (uint64_t i = 0; i < count && reader.has(at, header); ++i) {
        uint64_t length;
        uint8_t format;
        bool usable;
        if (apple) {
            length = reader.u32be_at(at);
            uint16_t coverage = reader.u16be_at(at + 4);
            format = static_cast<uint8_t>(coverage & 0xff);
            usable = (coverage & 0x8000) == 0 && (coverage & 0x2000) == 0;
        } else {
            length = reader.u16be_at(at + 2);
            uint16_t coverage = reader.u16be_at(at + 4);
            format = static_cast<uint8_t>(coverage >> 8);
            usable = (coverage & 1) != 0;
        }
        // Runs to the table's end, so a wrapped length cannot cut off pairs.
        stdx::ByteReader body(reader.bytes_at(at + header, reader.size() - (at + header)));
        if (format == 0 && body.has(0, 2)) {
            // The 16-bit length of large Microsoft subtables overflows; the pair count decides.
            uint64_t needed = header + 8 + uint64_t(body.u16be_at(0)) * 6;
            // 11000 pairs need 66014 bytes, which 16 bits store as 478.
            if (!apple && needed > length)
                length = needed;
            if (usable)
                kerning.add_format0(body.view());
        }
        // A zero length would read the same subtable again.
        if (length < header)
            break;
        at += length;
    }
    return kerning;
}

}
