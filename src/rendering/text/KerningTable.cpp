#include "rendering/text/KerningTable.h"

#include "rendering/fonts/SfntFile.h"

namespace quarvel::rendering {

void KerningTable::add_format0(std::string_view data)
{
    if (data.size() < 8)
        return;
    size_t count = read_u16(data, 0);
    for (size_t i = 0; i < count; ++i) {
        size_t at = 8 + i * 6;
        if (at + 6 > data.size())
            return;
        uint64_t pair = (uint64_t(read_u16(data, at)) << 16) | read_u16(data, at + 2);
        if (!m_pairs.find(pair))
            m_pairs.insert_or_assign(pair, static_cast<int16_t>(read_u16(data, at + 4)));
    }
}

KerningTable KerningTable::parse(std::string_view table)
{
    KerningTable kerning;
    if (table.size() < 4)
        return kerning;
    bool apple = table.size() >= 8 && read_u32(table, 0) == 0x00010000;
    uint64_t count = apple ? read_u32(table, 4) : read_u16(table, 2);
    size_t at = apple ? 8 : 4;
    size_t header = apple ? 8 : 6;
    for (uint64_t i = 0; i < count && at + header <= table.size(); ++i) {
        uint64_t length;
        uint8_t format;
        bool usable;
        if (apple) {
            length = read_u32(table, at);
            uint16_t coverage = read_u16(table, at + 4);
            format = static_cast<uint8_t>(coverage & 0xff);
            usable = (coverage & 0x8000) == 0 && (coverage & 0x2000) == 0;
        } else {
            length = read_u16(table, at + 2);
            uint16_t coverage = read_u16(table, at + 4);
            format = static_cast<uint8_t>(coverage >> 8);
            usable = (coverage & 1) != 0;
        }
        std::string_view body = table.substr(at + header);
        if (format == 0 && body.size() >= 2) {
            // The 16-bit length of large Microsoft subtables overflows; the pair count decides.
            uint64_t needed = header + 8 + uint64_t(read_u16(body, 0)) * 6;
            if (!apple && needed > length)
                length = needed;
            if (usable)
                kerning.add_format0(body);
        }
        if (length < header)
            break;
        at += length;
    }
    return kerning;
}

}
