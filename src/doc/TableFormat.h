#pragma once

#include "doc/Formats.h"
#include "doc/Bytes.h"

#include <cstdint>
#include <vector>

namespace quarvel::doc {

// The table properties a row-end mark carries (its table modifiers), as plain values.

// Sides in the order the format lists them.
enum BorderSide : uint8_t {
    Top,
    Left,
    Bottom,
    Right,
    InsideH,
    InsideV,
};

// A cell margin in twips; absent unless set.
struct CellMargins {
    bool present[4] {};
    uint16_t twips[4] {};

    bool operator==(CellMargins const&) const = default;
};

struct CellFormat {
    // Horizontal merge of the older files: 0 none, 1 the first cell of a merge, 2 merged into
    // the cell before.
    uint8_t horizontal_merge { 0 };
    // 0 none, 1 merged into the cell above, 3 the first cell of a vertical merge.
    uint8_t vertical_merge { 0 };
    // 0 top, 1 centre, 2 bottom.
    uint8_t vertical_align { 0 };
    // Top, left, bottom, right.
    BorderFormat borders[4];
    bool has_shading { false };
    // Fill colour 0xRRGGBB.
    uint32_t fill { 0 };
    CellMargins margins;

    bool operator==(CellFormat const&) const = default;
};

struct RowFormat {
    // The cell edges (rgdxaCenter), one more than the cells, in twips from the margin.
    std::vector<int16_t> edges;
    std::vector<CellFormat> cells;
    // Top, left, bottom, right, inside horizontal, inside vertical.
    BorderFormat table_borders[6];
    CellMargins default_margins;
    bool has_gap_half { false };
    int16_t gap_half { 0 };
    // Positive: at least; negative: exactly; 0: automatic.
    int16_t height { 0 };
    bool header { false };
    bool cant_split { false };
    bool has_jc { false };
    // 0 left, 1 centre, 2 right.
    uint8_t jc { 0 };
    // The preferred table width: its unit (1 auto, 2 fiftieths of a percent, 3 twips) and value.
    uint8_t width_unit { 0 };
    uint16_t width { 0 };

    bool operator==(RowFormat const&) const = default;
};

// The older four-byte border (Brc80) and the eight-byte one (Brc) at `at`, which must hold
// their bytes; not present when the format marks it "not given".
BorderFormat border80(ByteReader& bytes, uint64_t at);
BorderFormat border97(ByteReader& bytes, uint64_t at);

// Applies a table modifier (property group 5) to the row; false for one it does not know.
// `operand` holds the operand as the walk measured it (the length byte of a variable one
// included).
bool apply_table_sprm(RowFormat&, uint16_t opcode, ByteSpan operand);

}
