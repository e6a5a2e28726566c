#include "rendering/typesetting/Paginator.h"

namespace quarvel::rendering {

std::vector<PaginatedPage> Paginator::paginate(Shaped const&, FontSetSlot&)
{
    // No pages until shaped sections hold lines.
    return {};
}

}
