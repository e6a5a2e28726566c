#pragma once

#include "docx/core/GenericElement.h"

#include <optional>
#include <string_view>

namespace quarvel::docx {

struct TblGrid;

// A tracked change of a table's grid (w:tblGridChange): the grid as it was before. Held
// exactly as read (its revision id w:id and everything else included), with typed access.
struct TblGridChange final : GenericElement {
    // The grid before the change: the last w:tblGrid; null when there is none.
    TblGrid const* grid() const;
    // The revision id as written.
    std::optional<std::string_view> id() const { return attribute("w:id"); }
};

}
