/*
 * Works in two passes: the first turns each list into an abstract definition numbered by its
 * place, the second ties the overrides to those definitions through the list ids. The first pass
 * moves level texts and properties out of the model, so the same model cannot be converted twice.
 * The styles must already have their style_id, as levels link to them by it.
 */
#include "doc/NumberingConversion.h"

#include "doc/PackageRecords.h"

#include <unordered_map>

namespace quarvel::doc {

namespace {

// Either value leaves a level without a paragraph style; the first also stands in for levels past
// the ninth.
constexpr uint16_t no_paragraph_style[] = { 4095, 65535 };

bool is_empty(docx::RPr const& properties)
{
    return properties.children.empty() && properties.attributes.empty();
}

}

void convert_numbering(DocModel& model, docx::Numbering& numbering)
{
    auto& lists = model.lists;
    auto const& overrides = model.list_overrides;
    if (lists.empty() || overrides.empty())
        return;

    for (size_t j = 0; j < lists.size(); ++j) {
        std::vector<LevelRecord> levels;
        levels.reserve(lists[j].levels.size());
        for (size_t i = 0; i < lists[j].levels.size(); ++i) {
            DocListLevel& source = lists[j].levels[i];
            LevelRecord level;
            level.index = i;
            level.start = source.start;
            level.number_format = source.number_format;
            level.justification = source.justification;
            level.level_text = std::move(source.level_text);
            uint16_t style = i < 9 ? lists[j].paragraph_styles[i] : no_paragraph_style[0];
            if (style != no_paragraph_style[0] && style != no_paragraph_style[1] && style < model.styles.size())
                level.paragraph_style = model.styles[style].style_id;
            // Properties without an indent stay behind in the model, whatever else they hold.
            if (source.paragraph_properties.ind())
                level.paragraph_properties = std::move(source.paragraph_properties);
            if (!is_empty(source.run_properties))
                level.run_properties = std::move(source.run_properties);
            levels.push_back(std::move(level));
        }
        numbering.add_abstract_num(abstract_num_record(j, std::move(levels)));
    }

    // Every override naming one list counts on in it; one naming no list leaves its number free.
    std::unordered_map<int32_t, size_t> list_of_id;
    // When two lists share an id the later one wins: with id 7 at places 0 and 2, overrides naming
    // 7 get definition 2.
    for (size_t j = 0; j < lists.size(); ++j)
        list_of_id[lists[j].lsid] = j;
    for (size_t i = 0; i < overrides.size(); ++i) {
        // The number comes from the override's place, not from a running count: if the second of
        // three overrides names no list, the instances are 1 and 3.
        if (auto found = list_of_id.find(overrides[i]); found != list_of_id.end())
            numbering.add_num(num_record(i + 1, found->second));
    }
}

}
