/*
 * Finds page paragraphs that differ from their shaped records only in space before and in being
 * moved down, and swaps them for placed nodes that share those records. The swap is made while
 * walking a page's nodes beside their originals. A second test answers the same question from a
 * target y and a paragraph's fields alone, without laid-out items. Both tests run a y over the
 * original's items and accept only exact float equality.
 */
#include "rendering/typesetting/PageSharing.h"

#include <utility>

namespace quarvel::rendering {

namespace {

// Every field but the space before, which the page may have dropped or changed.
bool same_properties(ShapedParagraph const& a, ShapedParagraph const& b)
{
    return a.block_id == b.block_id && a.joined_above == b.joined_above && a.joined_below == b.joined_below && !a.is_split && !b.is_split && a.same_look(b);
}

bool bare(ShapedLine const& line)
{
    return line.bare();
}

}

// `top` counts only when this returns true: a mismatch further down can leave it already written.
bool placed_as_shaped(ShapedParagraph const& placed, ShapedParagraph const& original, float& top)
{
    if (placed.items.size() != original.items.size() || !same_properties(placed, original))
        return false;
    bool found_top = false;
    float y = placed.space_before + original.border_above();
    for (size_t i = 0; i < original.items.size(); ++i) {
        auto const& item = original.items[i];
        auto const& copy = placed.items[i];
        if (item.kind() != copy.kind())
            return false;
        if (item.kind() == LayoutNodeKind::Line) {
            auto const& line = *item.as_line();
            auto const& moved = *copy.as_line();
            if (!bare(line) || !bare(moved) || line.row_text != moved.row_text || line.x != moved.x || line.closes_segment != moved.closes_segment
                || line.breaks_column != moved.breaks_column)
                return false;
            if (line.row_text) {
                if (!found_top) {
                    top = moved.y - y;
                    found_top = true;
                }
                // The places must come out exactly as the page has them.
                if (y + top != moved.y)
                    return false;
            } else if (moved.y != 0) {
                return false;
            }
        } else if (item.kind() != LayoutNodeKind::Empty) {
            return false;
        }
        y += item.height();
    }
    // Without a line of text there is nothing to derive `top` from, so such a paragraph is not
    // shared.
    return found_top;
}

bool places_as_shaped(ShapedParagraph const& properties, ShapedParagraph const& original, float y_on_page, float& top)
{
    if (!properties.items.empty() || properties.border_above() != original.border_above() || properties.border_below() != original.border_below()
        || !same_properties(properties, original))
        return false;
    bool found_top = false;
    // Where `ShapedParagraph::arrange` and the move down to `y_on_page` would put each line.
    float y = properties.space_before + original.border_above();
    for (auto const& item : original.items) {
        if (auto const* line = item.as_line()) {
            if (!bare(*line) || line->closes_segment || line->breaks_column)
                return false;
            if (line->row_text) {
                float const moved = y + y_on_page;
                if (!found_top) {
                    // Taken back from the sum, because rounding can make it differ from
                    // `y_on_page`; the next check then refuses a paragraph whose later lines this
                    // one offset does not reproduce.
                    top = moved - y;
                    found_top = true;
                }
                if (y + top != moved)
                    return false;
            }
        } else if (item.kind() != LayoutNodeKind::Empty) {
            return false;
        }
        y += item.height();
    }
    return found_top;
}

void share_shaped_paragraphs(PaginatedPage& page, PageStart const& start, std::vector<ShapedSection> const& sections)
{
    for_each_page_original(page, start, sections, [](LayoutNode& node, LayoutNode const& original, uint64_t) {
        auto const* placed = std::as_const(node).as_paragraph();
        auto const* shaped = original.as_paragraph();
        if (!placed || !shaped || placed->block_id != shaped->block_id)
            return;
        float top = 0;
        // The new node reads `placed->space_before` before the assignment replaces the paragraph
        // `placed` points to; `placed` must not be used afterwards.
        if (placed_as_shaped(*placed, *shaped, top))
            node = LayoutNode(PlacedParagraph { original.shared_paragraph(), top, placed->space_before });
    });
}

}
