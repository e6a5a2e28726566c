/*
 * Finishes the stories that stand beside the main text: text boxes move into the paragraphs that
 * anchor them, header stories lose trailing empty paragraphs, and each section gets its headers
 * and footers. The header functions share one numbering, in which story 6 + 6 * section + kind
 * belongs to a section, and slot() turns the kind into a member of the set. The sets hold clones,
 * so trimming has to come first to show in them.
 */
#include "doc/StoryFinish.h"

#include "doc/StoryHelpers.h"

#include <algorithm>

namespace quarvel::doc {

namespace {

constexpr size_t first_section_story = 6;
constexpr size_t stories_per_section = 6;

DocStory* slot(HeaderFooterSet& set, size_t kind)
{
    // The order is that of the kinds in the numbering: 1 and 3 must stay the default header and
    // footer, because trim_header_stories tests for those numbers.
    DocStory* slots[stories_per_section] = { &set.even_header, &set.default_header, &set.even_footer, &set.default_footer, &set.first_header, &set.first_footer };
    return slots[kind];
}

DocStory const* slot(HeaderFooterSet const& set, size_t kind)
{
    return slot(const_cast<HeaderFooterSet&>(set), kind);
}

}

bool attach_textbox(std::vector<docx::P>& story, size_t paragraph, DocStory& box, uint32_t width)
{
    DocStory blocks = std::move(box);
    // Emptied explicitly and ahead of the checks, so a later anchor to the same box finds no
    // blocks, even when this call answers false.
    box.clear();
    bool has_content = std::any_of(blocks.begin(), blocks.end(), [](docx::Element const& block) {
        auto const* p = block.as<docx::P>();
        // A block other than a paragraph, such as a table, counts as content by itself.
        return !p || !p->children.empty();
    });
    if (!has_content || paragraph >= story.size())
        return false;
    append_textbox_run(story[paragraph], std::move(blocks), width);
    return true;
}

void trim_header_stories(std::vector<DocStory>& headers, std::vector<uint32_t> const& bounds, size_t section_count)
{
    // Story i runs from bounds[i] to bounds[i + 1], so the last bound only closes a story.
    auto has_characters = [&](size_t story) { return story + 1 < bounds.size() && bounds[story] < bounds[story + 1]; };
    for (size_t a = 0; a < headers.size(); ++a) {
        size_t keep = 0;
        if (a >= first_section_story) {
            // Story 15, for example, is kind 3 of section 1, whose six stories start at 12.
            size_t section = (a - first_section_story) / stories_per_section;
            size_t kind = (a - first_section_story) % stories_per_section;
            size_t first = first_section_story + stories_per_section * section;
            bool full = section < section_count;
            for (size_t story = first; full && story < first + stories_per_section; ++story)
                full = has_characters(story);
            bool default_kind = kind == 1 || kind == 3;
            keep = (full || (default_kind && has_characters(a))) ? 1 : 0;
        }
        DocStory& story = headers[a];
        while (story.size() > keep && story.back().is(docx::Kind::P) && story.back().as<docx::P>()->children.empty())
            story.pop_back();
    }
}

std::vector<HeaderFooterSet> header_footer_sets(std::vector<DocStory> const& headers, size_t section_count)
{
    std::vector<HeaderFooterSet> sets;
    sets.reserve(section_count);
    for (size_t section = 0; section < section_count; ++section) {
        HeaderFooterSet set;
        for (size_t kind = 0; kind < stories_per_section; ++kind)
            *slot(set, kind) = copy_story(headers, first_section_story + stories_per_section * section + kind);
        if (section > 0) {
            HeaderFooterSet const& previous = sets.back();
            bool repeated = true;
            for (size_t kind = 0; repeated && kind < stories_per_section; ++kind)
                repeated = same_story_text(*slot(set, kind), *slot(previous, kind));
            if (repeated)
                set = HeaderFooterSet {};
        }
        sets.push_back(std::move(set));
    }
    return sets;
}

}
