#pragma once

#include "rendering/shaping/ShapedSection.h"
#include "rendering/typesetting/Paginated.h"

#include <cstdint>
#include <vector>

namespace quarvel::rendering {

// The paragraphs of a page that it shows whole and as shaped, but for its place and its space
// before, become placed paragraphs sharing the shaped stage's records; split paragraphs and
// any that pagination changed otherwise stay the page's own. `starts[i]` is where page i
// starts among `sections`' bodies.
void share_shaped_paragraphs(PaginatedPage&, PageStart const&, std::vector<ShapedSection> const& sections);

// Whether `placed` is `original` arranged with its space before and moved down, and by how much.
bool placed_as_shaped(ShapedParagraph const& placed, ShapedParagraph const& original, float& top);
// Whether `original`, arranged with the space before and the borders of `properties` (a copy
// of its fields without items) and moved down to `y_on_page`, would be placed as shaped.
bool places_as_shaped(ShapedParagraph const& properties, ShapedParagraph const& original, float y_on_page, float& top);

}
