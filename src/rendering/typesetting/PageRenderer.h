#pragma once

#include "rendering/typesetting/PageLayout.h"
#include "rendering/typesetting/PaginatedPage.h"

#include <array>
#include <vector>

namespace quarvel::rendering {

// Turns paginated pages into the canvas's page layouts, stacked vertically; the second value
// of `page_stack_extent` advances past each page.
class PageRenderer {
public:
    static std::vector<PageLayout> render_pages(std::vector<PaginatedPage> const& pages, std::array<float, 2>& page_stack_extent);
};

}
