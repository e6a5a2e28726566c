/*
 * Reads the length-prefixed style records of a stylesheet into slots and derives style ids from
 * their names. read_stylesheet lets locate find the first record, decodes them one after another
 * with read_record, and makes the ids unique once all slots are there. A record that cannot be
 * used still takes an empty slot, so the ones after it keep their positions. Lengths read from the
 * data are checked against the bytes at hand before the part they describe is decoded.
 */
#include "doc/Stylesheet.h"

#include "doc/Sprm.h"
#include "doc/Utf16.h"
#include "stdx/Utf8.h"

#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <optional>
#include <unordered_set>

namespace quarvel::doc {

namespace {

// The stylesheet's bytes, the base size of its style records and where its first slot
// starts; nothing when it is missing, short or outside the table stream.
struct Stylesheet {
    ByteReader bytes;
    uint32_t base_size { 10 };
    uint64_t first_slot { 0 };
};

std::optional<Stylesheet> locate(ByteSpan table, uint32_t fc, uint32_t lcb)
{
    ByteReader reader(table);
    if (lcb < 4 || !reader.has(fc, lcb))
        return std::nullopt;
    ByteReader stsh = reader.sub(fc, lcb);
    uint16_t cb_stshi = stsh.u16le_at(0);
    // The two length bytes, the header and the length of a first record must fit: a header of 18
    // bytes puts the first slot at 20 and needs 22 bytes in all.
    if (uint64_t { cb_stshi } + 4 > stsh.size())
        return std::nullopt;
    // The base size lies at bytes 4 and 5, which only a header of at least 4 bytes reaches; with a
    // shorter one it is 10.
    return Stylesheet { stsh, cb_stshi >= 4 ? stsh.u16le_at(4) : uint32_t { 10 }, uint64_t { cb_stshi } + 2 };
}

// One style record (the bytes after its length) decoded.
StyleSlot read_record(ByteSpan bytes, uint32_t base_size, size_t font_count)
{
    StyleSlot slot;
    ByteReader record(bytes);
    // One 16-bit field holds both: 0x0021 gives kind 1 and base 2.
    slot.kind = record.u16le_at(2) & 0x0F;
    slot.base = record.u16le_at(2) >> 4;
    uint16_t cupx = record.u16le_at(4) & 0x0F;
    uint64_t cch = 0;
    // After the base come a 16-bit character count, the name in UTF-16, a two-byte terminator and
    // the property blocks. With a base of 10 and a name of 6 characters they start at 10 + 12 + 4
    // = 26. A count that runs past the record leaves the name empty and puts this start out of
    // range, so the slot returns without properties.
    uint64_t upx_start = uint64_t { base_size } + 4;
    if (record.has(0, uint64_t { base_size } + 2)) {
        cch = record.u16le_at(base_size);
        if (record.has(uint64_t { base_size } + 2, 2 * cch))
            slot.name = utf16_to_utf8(record.span_at(uint64_t { base_size } + 2, 2 * cch), StopAtZero::Yes);
        upx_start = uint64_t { base_size } + 2 * cch + 4;
    }
    slot.style_id = style_id_from_name(slot.name);
    if (cupx == 0 || !record.has(upx_start, 2))
        return slot;
    uint16_t cb1 = record.u16le_at(upx_start);
    if (!record.has(upx_start + 2, cb1))
        return slot;
    ByteSpan first = record.span_at(upx_start + 2, cb1);
    // Kind 1 has a paragraph block first, whose leading two bytes are not properties and are
    // skipped, and then a run block. For other kinds the first block is the run's.
    if (slot.kind == 1) {
        if (cb1 >= 3)
            slot.paragraph = interpret_grpprl(first.subspan(2), font_count).paragraph_properties;
        if (cupx != 1) {
            uint64_t e = upx_start + 2 + cb1;
            // The second block starts at an even offset: a first block of 5 bytes at 26 ends at
            // 33, so the next is read at 34.
            e += e & 1;
            if (record.has(e, 2)) {
                uint16_t cb2 = record.u16le_at(e);
                if (record.has(e + 2, cb2))
                    slot.run = interpret_grpprl(record.span_at(e + 2, cb2), font_count).run_properties;
            }
        }
    } else {
        slot.run = interpret_grpprl(first, font_count).run_properties;
    }
    return slot;
}

}

std::vector<StyleSlot> read_stylesheet(ByteSpan table, uint32_t fc, uint32_t lcb, size_t font_count)
{
    std::vector<StyleSlot> slots;
    auto stylesheet = locate(table, fc, lcb);
    if (!stylesheet)
        return slots;
    ByteReader& stsh = stylesheet->bytes;
    uint32_t base_size = stylesheet->base_size;
    uint64_t p = stylesheet->first_slot;
    // Each slot takes at least its two length bytes, so the loop ends within lcb / 2 slots.
    while (stsh.has(p, 2)) {
        uint16_t cb_std = stsh.u16le_at(p);
        uint64_t end = p + 2 + cb_std;
        // A record reaching past the end also moves `p` past it, which ends the loop after this
        // empty slot.
        if (cb_std == 0 || end > stsh.size() || cb_std < base_size || cb_std < 6)
            slots.emplace_back();
        else
            slots.push_back(read_record(stsh.span_at(p + 2, cb_std), base_size, font_count));
        p = end;
    }
    unique_style_ids(slots);
    return slots;
}

StyleDefaults style_defaults(std::span<StyleSlot const> slots)
{
    StyleDefaults defaults;
    if (slots.empty())
        return defaults;
    if (slots.front().run)
        defaults.run = *slots.front().run;
    if (slots.front().paragraph)
        defaults.paragraph = *slots.front().paragraph;
    return defaults;
}

std::string capitalize_first(std::string_view text)
{
    auto first = stdx::decode_utf8(text, 0);
    // Text whose first character cannot be decoded comes back unchanged.
    if (!first)
        return std::string(text);
    icu::UnicodeString upper(static_cast<UChar32>(first->code_point));
    upper.toUpper();
    std::string out;
    upper.toUTF8String(out);
    out.append(text.substr(first->length));
    return out;
}

std::string style_id_from_name(std::string_view name)
{
    std::string id;
    size_t offset = 0;
    size_t word_start = std::string_view::npos;
    // Closes the word in progress, if there is one, so repeated, leading and trailing white space
    // adds nothing to the id.
    auto flush = [&](size_t end) {
        if (word_start != std::string_view::npos)
            id += capitalize_first(name.substr(word_start, end - word_start));
        word_start = std::string_view::npos;
    };
    while (offset < name.size()) {
        auto decoded = stdx::decode_utf8(name, offset);
        // A byte that does not decode counts as one byte of a word, which keeps the loop moving.
        size_t length = decoded ? decoded->length : 1;
        if (decoded && u_isUWhiteSpace(static_cast<UChar32>(decoded->code_point)))
            flush(offset);
        else if (word_start == std::string_view::npos)
            word_start = offset;
        offset += length;
    }
    flush(name.size());
    return id;
}

void unique_style_ids(std::vector<StyleSlot>& slots)
{
    // All original ids are collected first, so a suffix never takes an id that a later slot
    // already has: "A", "A", "A2" become "A", "A3", "A2".
    std::unordered_set<std::string> taken;
    for (auto const& slot : slots)
        taken.insert(slot.style_id);
    std::unordered_set<std::string> used;
    for (auto& slot : slots) {
        // Empty ids stay empty, even when several slots have one.
        if (slot.style_id.empty())
            continue;
        if (used.insert(slot.style_id).second)
            continue;
        for (unsigned n = 2;; ++n) {
            std::string candidate = slot.style_id + std::to_string(n);
            if (!taken.contains(candidate) && !used.contains(candidate)) {
                slot.style_id = candidate;
                used.insert(candidate);
                break;
            }
        }
    }
}

}
