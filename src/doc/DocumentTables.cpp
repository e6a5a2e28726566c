/*
 * Reads the font names, the string tables and two document settings out of a byte range of the
 * table stream. Each reader checks the whole range first and gives an empty or default result when
 * it does not fit; an entry that overruns the range ends the loop and keeps what was read before
 * it.
 */
#include "doc/DocumentTables.h"

#include "doc/Utf16.h"
#include "stdx/Utf8.h"

namespace quarvel::doc {

std::vector<std::string> read_font_names(ByteSpan table, uint32_t fc, uint32_t lcb)
{
    std::vector<std::string> names;
    ByteReader reader(table);
    if (lcb < 5 || !reader.has(fc, lcb))
        return names;
    ByteReader fonts = reader.sub(fc, lcb);
    uint64_t p = 4;
    while (p < fonts.size()) {
        uint64_t cb = fonts.u8_at(p);
        uint64_t end = p + cb + 1;
        if (end > fonts.size())
            break;
        // The name starts 40 bytes into the entry, and cb does not count the length byte: cb 45
        // leaves 6 bytes, 3 units. A shorter entry still adds an empty name, so later fonts keep
        // their numbers.
        if (cb < 41)
            names.emplace_back();
        else
            names.push_back(utf16_to_utf8(fonts.span_at(p + 40, 2 * ((cb - 40 + 1) / 2))));
        p = end;
    }
    return names;
}

std::vector<std::string> read_string_table(ByteSpan table, uint32_t fc, uint32_t lcb)
{
    std::vector<std::string> strings;
    ByteReader reader(table);
    if (lcb < 6 || !reader.has(fc, lcb))
        return strings;
    ByteReader sttb = reader.sub(fc, lcb);
    bool wide = sttb.u16le_at(0) == 0xFFFF;
    uint64_t p = wide ? 2 : 0;
    uint64_t count = sttb.u16le_at(p);
    uint64_t extra = sttb.u16le_or(p + 2);
    p += 4;
    // Each string takes at least its length field, so a count the bytes cannot hold stops early.
    for (uint64_t i = 0; i < count; ++i) {
        if (wide) {
            if (!sttb.has(p, 2))
                break;
            uint64_t cch = sttb.u16le_at(p);
            if (!sttb.has(p + 2, 2 * cch))
                break;
            strings.push_back(utf16_to_utf8(sttb.span_at(p + 2, 2 * cch), StopAtZero::No));
            // Steps over the length, the units and the extra bytes: 3 units with 2 extra bytes
            // take 2 + 6 + 2 = 10.
            p += 2 + 2 * cch + extra;
        } else {
            if (!sttb.has(p, 1))
                break;
            uint64_t cch = sttb.u8_at(p);
            if (!sttb.has(p + 1, cch))
                break;
            std::string text;
            for (uint64_t k = 0; k < cch; ++k)
                stdx::append_utf8(text, sttb.u8_at(p + 1 + k));
            strings.push_back(std::move(text));
            p += 1 + cch + extra;
        }
    }
    return strings;
}

DocumentSettings read_document_settings(ByteSpan table, uint32_t fc, uint32_t lcb)
{
    DocumentSettings settings;
    ByteReader reader(table);
    // The last byte read is at 0x36, which is 54, so 56 bytes cover it.
    if (lcb < 56 || !reader.has(fc, lcb))
        return settings;
    settings.facing_pages = reader.u8_at(fc) & 1;
    settings.endnotes_at_section_end = (reader.u8_at(uint64_t { fc } + 0x36) & 3) == 0;
    return settings;
}

}
