#pragma once

#include "rendering/shaping/Shaped.h"
#include "rendering/typesetting/PaginatedPage.h"

#include <vector>

namespace quarvel::rendering {

// The shaped document cut into pages.
struct Paginated {
    Shaped shaped;
    std::vector<PaginatedPage> pages;
};

}
