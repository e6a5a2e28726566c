#pragma once

#include "rendering/Geometry.h"
#include "rendering/typesetting/LayoutNode.h"
#include "rendering/typesetting/PageLayout.h"
#include "rendering/typesetting/PaginatedPage.h"

#include <array>
#include <vector>

namespace quarvel::rendering {

// What the glyphs of a rendered page carry: their places, as the page is drawn and queried;
// or, for the walks that read only a page's text (counts, defined terms), the same glyphs by
// character, kind and format, a line whose glyphs were shed taking them from its text without
// laying it out again (each of its glyphs then an empty rectangle at the line's left edge, its
// text bottom NaN).
enum class RenderedGlyphs : uint8_t {
    Placed,
    TextOnly,
};

// Turns paginated pages into the canvas's page layouts.
class PageRenderer {
public:
    // Appends the block of a node and of everything in it, moved by `offset` (the page's place
    // on the canvas).
    static void render_node(Vec2 offset, LayoutNode const& node, std::vector<LayoutBlock>& output, RenderedGlyphs = RenderedGlyphs::Placed);

    // One page, moved by `offset` (its place on the canvas).
    static PageLayout render_page(PaginatedPage const&, Vec2 offset, RenderedGlyphs = RenderedGlyphs::Placed);

    // Every page rendered, stacked vertically with `page_gap` between them; the second value of
    // `page_stack_extent` becomes the bottom of the stacked pages.
    static std::vector<PageLayout> render_pages(std::vector<PaginatedPage> const& pages, std::array<float, 2>& page_stack_extent);
    static std::vector<PageLayout> render_pages(PageList const& pages, std::array<float, 2>& page_stack_extent);
};

}
