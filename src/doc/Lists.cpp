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
    for (size_t k = 0; k + 1 < units.size(); k += 2) {
        char32_t unit = le16(units, k);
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
    if (plf_lst.lcb < 2 || end > table.size() || end < uint64_t { plf_lst.fc } + 2)
        return lists;
    ByteSpan data = table.subspan(plf_lst.fc, static_cast<size_t>(end - plf_lst.fc));
    uint16_t count = le16(data, 0);
    if (count == 0 || !fits(data, 2, list_record_size * count))
        return lists;
    lists.resize(count);
    for (uint64_t k = 0; k < count; ++k) {
        uint64_t at = 2 + list_record_size * k;
        ListSlot& list = lists[k];
        list.lsid = static_cast<int32_t>(le32(data, at));
        for (size_t level = 0; level < 9; ++level)
            list.paragraph_styles[level] = le16(data, at + 8 + 2 * level);
        uint8_t flags = data[at + 26];
        list.simple = flags & 1;
        list.auto_num = flags & 4;
    }

    uint64_t q = 2 + list_record_size * count;
    for (ListSlot& list : lists) {
        size_t level_count = list.simple ? 1 : 9;
        for (size_t level = 0; level < level_count; ++level) {
            if (!fits(data, q, level_record_size))
                return lists;
            ListLevelSlot slot;
            slot.start = static_cast<int32_t>(le32(data, q));
            slot.number_format = data[q + 4];
            slot.justification = data[q + 5] & 3;
            uint64_t paragraph_size = data[q + 25];
            uint64_t run_size = data[q + 24];
            uint64_t paragraph_at = q + level_record_size;
            uint64_t run_at = paragraph_at + paragraph_size;
            if (paragraph_size != 0 && fits(data, paragraph_at, paragraph_size))
                slot.paragraph = interpret_grpprl(data.subspan(paragraph_at, paragraph_size), font_count).paragraph_properties;
            if (run_size != 0 && fits(data, run_at, run_size))
                slot.run = interpret_grpprl(data.subspan(run_at, run_size), font_count).run_properties;
            // A label bold for complex scripts only is bold.
            if (slot.run.bold == Toggle::Unset && (slot.run.bold_cs == Toggle::On || slot.run.bold_cs == Toggle::Bare))
                slot.run.bold = Toggle::Bare;
            uint64_t r = run_at + run_size;
            if (fits(data, r, 2)) {
                uint64_t cch = le16(data, r);
                if (fits(data, r + 2, 2 * cch))
                    slot.level_text = level_text(data.subspan(r + 2, 2 * cch));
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
    if (plf_lfo.lcb < 4 || !fits(table, plf_lfo.fc, plf_lfo.lcb))
        return overrides;
    // lfoMac is signed: a negative count is no count, and the 64-bit product cannot wrap.
    int64_t count = static_cast<int32_t>(le32(table, plf_lfo.fc));
    if (count <= 0 || 4 + 16 * static_cast<uint64_t>(count) > plf_lfo.lcb)
        return overrides;
    overrides.reserve(static_cast<size_t>(count));
    for (int64_t i = 0; i < count; ++i)
        overrides.push_back(static_cast<int32_t>(le32(table, uint64_t { plf_lfo.fc } + 4 + 16 * static_cast<uint64_t>(i))));
    return overrides;
}

}
