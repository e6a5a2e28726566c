/*
 * Reads the list definitions and the list overrides from the table stream into plain values. A
 * list table holds a count, then the fixed list records, then the level records of all lists in
 * one run, so read_lists makes the lists first and fills in their levels on a second pass. Sizes
 * and counts come from the file and are checked before use; bad data gives an empty or shortened
 * result, not an error.
 */
#include "doc/Lists.h"

#include "doc/Sprm.h"
#include "doc/Story.h"

namespace quarvel::doc {

namespace {

constexpr uint64_t list_record_size = 28;
constexpr uint64_t level_record_size = 28;

// The level text: units below 9 stand for the numbers of levels 1 to 9, surrogates become "?".
std::string level_text(ByteSpan units)
{
    std::string text;
    ByteReader reader(units);
    for (size_t k = 0; reader.has(k, 2); k += 2) {
        char32_t unit = reader.u16le_at(k);
        // Unit 0 gives "%1" and unit 8 gives "%9".
        if (unit < 9) {
            text += '%';
            text += static_cast<char>('1' + unit);
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            text += '?';
        } else {
            append_text(text, unit);
        }
    }
    return text;
}

}

std::vector<ListSlot> read_lists(ByteSpan table, FcLcb plf_lst, uint32_t fc_plf_lfo, size_t font_count)
{
    std::vector<ListSlot> lists;
    uint64_t end = plf_lst.fc < fc_plf_lfo ? uint64_t { fc_plf_lfo } : uint64_t { plf_lst.fc } + plf_lst.lcb;
    // The last test matters when the overrides start one byte after the lists: the count itself
    // needs two bytes.
    if (plf_lst.lcb < 2 || end > table.size() || end < uint64_t { plf_lst.fc } + 2)
        return lists;
    // From here on, positions count from the start of the list table, not of the table stream.
    ByteReader data = ByteReader(table).sub(plf_lst.fc, end - plf_lst.fc);
    uint16_t count = data.u16le_at(0);
    if (count == 0 || !data.has(2, list_record_size * count))
        return lists;
    lists.resize(count);
    for (uint64_t k = 0; k < count; ++k) {
        uint64_t at = 2 + list_record_size * k;
        ListSlot& list = lists[k];
        list.lsid = static_cast<int32_t>(data.u32le_at(at));
        for (size_t level = 0; level < 9; ++level)
            list.paragraph_styles[level] = data.u16le_at(at + 8 + 2 * level);
        uint8_t flags = data.u8_at(at + 26);
        list.simple = flags & 1;
        list.auto_num = flags & 4;
    }

    // With two lists the records stand at 2 and 30 and the levels start at 58. Level records vary
    // in length, so q has to pass over each one exactly for the next to be found.
    uint64_t q = 2 + list_record_size * count;
    for (ListSlot& list : lists) {
        size_t level_count = list.simple ? 1 : 9;
        for (size_t level = 0; level < level_count; ++level) {
            if (!data.has(q, level_record_size))
                return lists;
            ListLevelSlot slot;
            slot.start = static_cast<int32_t>(data.u32le_at(q));
            slot.number_format = data.u8_at(q + 4);
            slot.justification = data.u8_at(q + 5) & 3;
            uint64_t paragraph_size = data.u8_at(q + 25);
            uint64_t run_size = data.u8_at(q + 24);
            // The paragraph properties stand before the run properties, although their size byte
            // comes second. With q at 58 and sizes 6 and 4, they start at 86 and 92, the text
            // length is at 96, and a text of 2 units puts the next level at 102.
            uint64_t paragraph_at = q + level_record_size;
            uint64_t run_at = paragraph_at + paragraph_size;
            if (paragraph_size != 0 && data.has(paragraph_at, paragraph_size))
                slot.paragraph = interpret_grpprl(data.span_at(paragraph_at, paragraph_size), font_count).paragraph_properties;
            if (run_size != 0 && data.has(run_at, run_size))
                slot.run = interpret_grpprl(data.span_at(run_at, run_size), font_count).run_properties;
            // A label bold for complex scripts only is bold.
            if (slot.run.bold == Toggle::Unset && (slot.run.bold_cs == Toggle::On || slot.run.bold_cs == Toggle::Bare))
                slot.run.bold = Toggle::Bare;
            uint64_t r = run_at + run_size;
            if (data.has(r, 2)) {
                uint64_t cch = data.u16le_at(r);
                if (data.has(r + 2, 2 * cch))
                    slot.level_text = level_text(data.span_at(r + 2, 2 * cch));
                // When the text runs past the end, q does too, and the check for the next level
                // ends the reading; this level is still kept, without text.
                q = r + 2 + 2 * cch;
            } else {
                q = r;
            }
            list.levels.push_back(std::move(slot));
        }
    }
    return lists;
}

std::vector<int32_t> read_list_overrides(ByteSpan table, FcLcb plf_lfo)
{
    std::vector<int32_t> overrides;
    ByteReader reader(table);
    if (plf_lfo.lcb < 4 || !reader.has(plf_lfo.fc, plf_lfo.lcb))
        return overrides;
    // lfoMac is signed: a negative count is no count, and the 64-bit product cannot wrap.
    int64_t count = static_cast<int32_t>(reader.u32le_at(plf_lfo.fc));
    // 36 bytes hold two overrides (4 + 32); a count of 3 would need 52 and gives none.
    if (count <= 0 || 4 + 16 * static_cast<uint64_t>(count) > plf_lfo.lcb)
        return overrides;
    overrides.reserve(static_cast<size_t>(count));
    for (int64_t i = 0; i < count; ++i)
        overrides.push_back(static_cast<int32_t>(reader.u32le_at(uint64_t { plf_lfo.fc } + 4 + 16 * static_cast<uint64_t>(i))));
    return overrides;
}

}
