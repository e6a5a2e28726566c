#pragma once

#include "rendering/shaping/Shaped.h"
#include "rendering/typesetting/PaginatedPage.h"

#include <vector>

namespace quarvel::rendering {

struct FontSetSlot;

// Cuts the shaped sections into pages with headers, footers and notes.
class Paginator {
public:
    static std::vector<PaginatedPage> paginate(Shaped const& shaped, FontSetSlot& slot);
};

}
