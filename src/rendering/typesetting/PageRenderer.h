#pragma once

#include "rendering/Geometry.h"
#include "rendering/typesetting/LayoutNode.h"
#include "rendering/typesetting/PageLayout.h"
#include "rendering/typesetting/PaginatedPage.h"

#include <array>
#include <vector>

namespace quarvel::rendering {

// Turns paginated pages into the canvas's page layouts.
class PageRenderer {
public:
    // Appends the block of a node and of everything in it, moved by `offset` (the page's place
    // on the canvas).
    static void render_node(Vec2 offset, LayoutNode const& node, std::vector<LayoutBlock>& output);

    // One page, moved by `offset` (its place on the canvas).
    static PageLayout render_page(PaginatedPage const&, Vec2 offset);

    // Every page rendered, stacked vertically with `page_gap` between them; the second value of
    // `page_stack_extent` becomes the bottom of the stacked pages.
    static std::vector<PageLayout> render_pages(std::vector<PaginatedPage> const& pages, std::array<float, 2>& page_stack_extent);
    static std::vector<PageLayout> render_pages(PageList const& pages, std::array<float, 2>& page_stack_extent);
};

}
