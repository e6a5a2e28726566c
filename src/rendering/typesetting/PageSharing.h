#pragma once

#include "rendering/shaping/ShapedSection.h"
#include "rendering/typesetting/Paginated.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace quarvel::rendering {

// The paragraphs of a page that it shows whole and as shaped, but for its place and its space
// before, become placed paragraphs sharing the shaped stage's records; split paragraphs and
// any that pagination changed otherwise stay the page's own. `starts[i]` is where page i
// starts among `sections`' bodies.
void share_shaped_paragraphs(PaginatedPage&, PageStart const&, std::vector<ShapedSection> const& sections);

// Visits each body node of a page that starts at `start` with the section body node it was
// laid out from and that node's index among all sections' nodes; comment boxes and the rest of
// a node split before the page stand for none and are passed over. `Sections` is
// std::vector<ShapedSection> or its const.
template<typename Sections, typename Page, typename Visit>
void for_each_page_original(Page& page, PageStart const& start, Sections& sections, Visit const& visit)
{
    if (start.section >= sections.size())
        return;
    size_t section = static_cast<size_t>(start.section);
    uint64_t first = 0;
    for (size_t s = 0; s < section; ++s)
        first += sections[s].body.size();
    if (start.node < first)
        return;
    uint64_t offset = start.node - first;
    uint64_t index = start.node;
    // The rest of a split node is the page's own.
    bool skip_first = start.item > 0 || start.row_cut;
    for (auto& node : page.body) {
        // Comment boxes stand after the node that anchors them.
        if (node.as_comment())
            continue;
        while (section < sections.size() && offset >= sections[section].body.size()) {
            offset -= sections[section].body.size();
            ++section;
        }
        if (section >= sections.size())
            return;
        auto& original = sections[section].body[offset];
        ++offset;
        ++index;
        if (std::exchange(skip_first, false))
            continue;
        visit(node, original, index - 1);
    }
}

// Whether `placed` is `original` arranged with its space before and moved down, and by how much.
bool placed_as_shaped(ShapedParagraph const& placed, ShapedParagraph const& original, float& top);
// Whether `original`, arranged with the space before and the borders of `properties` (a copy
// of its fields without items) and moved down to `y_on_page`, would be placed as shaped.
bool places_as_shaped(ShapedParagraph const& properties, ShapedParagraph const& original, float y_on_page, float& top);

}
