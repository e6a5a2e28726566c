#pragma once

#include "docx/core/Measures.h"
#include "docx/core/TypedRecord.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace quarvel::docx {

// One column of a table grid (w:gridCol): its width in twips (a universal measure converted).
struct GridCol final : TypedLeaf<GridCol> {
    Typed<TwipsMeasure> w;

    template<typename Self, typename Visit>
    static void fields(Self& self, Visit&& visit)
    {
        visit("w:w", self.w);
    }

    static GridCol make(uint32_t width)
    {
        GridCol column;
        column.w.set(TwipsMeasure { width });
        return column;
    }
    // The width; 0 when absent or not a measure.
    uint32_t width() const { return w.value_or(TwipsMeasure {}).value; }
};

// A table's grid (w:tblGrid): its columns, then whatever else it holds (the grid before a
// tracked change, w:tblGridChange).
struct TblGrid final : TypedContainer<TblGrid> {
    // A grid of columns of the given widths (twentieths of a point).
    static TblGrid make(std::span<uint32_t const> widths)
    {
        TblGrid grid;
        grid.children.reserve(widths.size());
        for (uint32_t width : widths)
            grid.children.push_back(Element::make<GridCol>(GridCol::make(width)));
        return grid;
    }
    // The columns, in order.
    std::vector<GridCol const*> columns() const
    {
        std::vector<GridCol const*> result;
        for (auto const& child : children) {
            if (auto const* column = child.as<GridCol>())
                result.push_back(column);
        }
        return result;
    }
};

// A tracked change of a table's grid (w:tblGridChange): the grid as it was before, held as
// read (its revision id w:id and everything else included).
struct TblGridChange final : TypedContainer<TblGridChange> {
    // The grid before the change: the last w:tblGrid; null when there is none.
    TblGrid const* grid() const { return last<TblGrid>(); }
    // The revision id as written.
    std::optional<std::string_view> id() const { return attribute("w:id"); }
};

}
