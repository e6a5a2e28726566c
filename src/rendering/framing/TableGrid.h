#pragma once

#include "docx/elements/table/TcPr.h"
#include "rendering/framing/FramedBlock.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace quarvel::docx {
struct TblPr;
}

// What framing keeps of a table while it frames it: the grid's columns and each cell's place on
// them, with what every level (the cell, the row's exceptions, the table) says of its borders.
namespace quarvel::rendering {

// A border side as one level of a table gives it: absent (the level says nothing), or a line,
// or no line (nil, none).
struct SideChoice {
    bool given { false };
    std::optional<FramedBorder> border;
    // 2 the cell's own, 1 the row's exceptions, 0 the table's.
    int level { 0 };
};

struct CellPlace {
    // The row's index among the table's children, the cell's among the row's.
    size_t row { 0 };
    size_t child { 0 };
    uint32_t column { 0 };
    uint32_t span { 1 };
    docx::CellMerge merge { docx::CellMerge::None };
    // Sides in the order top, right, bottom, left: the cell's own, and what the row's
    // exceptions or the table say of an outer and of an inside edge.
    SideChoice own[4];
    SideChoice outer[4];
    SideChoice inside[4];
};

struct TableGrid {
    FramedRect rect;
    // The left edge of each grid column, then the grid's right edge; empty without a grid.
    std::vector<float> columns;
    docx::TblPr const* properties { nullptr };
    std::vector<CellPlace> cells;
    // Every row so far repeats as a header.
    bool header_rows_open { true };
};

}
