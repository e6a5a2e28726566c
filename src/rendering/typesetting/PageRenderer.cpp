#include "rendering/typesetting/PageRenderer.h"

namespace quarvel::rendering {

std::vector<PageLayout> PageRenderer::render_pages(std::vector<PaginatedPage> const& pages, std::array<float, 2>&)
{
    return std::vector<PageLayout>(pages.size());
}

}
