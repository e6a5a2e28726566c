#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace quarvel::rendering {

struct LayoutNode;

// Where a page break cut one cell of a table row: the cell goes on at its child `child`, the
// rest of a paragraph when `item` (its lines the earlier pages took) is above 0.
struct CellCut {
    uint64_t child { 0 };
    uint64_t item { 0 };
    // What the cut depended on besides: the cell's children up to this one were measured (its
    // child count when all of them were), and the rest holds lines from this child on (none:
    // no_child).
    uint64_t looked_to { 0 };
    uint64_t lines_from { 0 };

    bool operator==(CellCut const& other) const { return child == other.child && item == other.item; }
};

// The state of a row that a page break cut inside its cells: enough to make the part that goes
// on from the row as shaped, so that pagination can be taken up on the page it starts.
struct RowCut {
    static constexpr uint64_t no_child = UINT64_MAX;

    // One cut a child of the row, every child being a cell.
    std::vector<CellCut> cells;

    // The cut of a row as shaped (`original`), split into the part a page kept (`kept`) and the
    // part that goes on (`rest`); none when the rest is not the row's own content from the cut
    // on (a nested container cut, a cell left out, merged cells, notes) or the row must not split.
    static std::optional<RowCut> of(LayoutNode const& original, LayoutNode const& kept, LayoutNode const& rest);

    // Whether the row as shaped has the cells, children and lines the cut names.
    bool fits(LayoutNode const& original) const;
    // The part of the row that goes on from the cut, as the split left it (before the sides and
    // fill that merges carried into it).
    LayoutNode rest_of(LayoutNode const& original) const;

    // Whether neither the cut nor what it depended on reached child `child` of cell `cell`: an
    // edit there leaves the pages before it as they were.
    bool stands_before(uint64_t cell, uint64_t child) const;
    // Whether child `child` of cell `cell` lies wholly on the pages before the cut.
    bool stands_after(uint64_t cell, uint64_t child) const;

    bool operator==(RowCut const&) const = default;
};

}
