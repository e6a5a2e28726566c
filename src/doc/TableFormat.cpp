/*
 * Applies table properties to a row, one opcode and operand per call of apply_table_sprm. Its
 * answer says whether the opcode is handled here, and it is true even when the operand is too
 * short to change anything. Order matters: 0xD608 rebuilds the edges and cells from nothing, and
 * the cell opcodes change only cells that exist, so whatever they set before it is lost. Many
 * operands start with a length byte, which is why their fields are read from offset 1.
 */
#include "doc/TableFormat.h"

#include <algorithm>

namespace quarvel::doc {

namespace {

// The most cells a row of the format has.
constexpr size_t max_cells = 63;

// Values are 0xRRGGBB and entry i belongs to index i + 1, so index 2 is blue (0x0000FF) and index
// 6 red (0xFF0000).
constexpr uint32_t index_colors[16] = { 0x000000, 0x0000FF, 0x00FFFF, 0x00FF00, 0xFF00FF, 0xFF0000, 0xFFFF00, 0xFFFFFF,
    0x000080, 0x008080, 0x008000, 0x800080, 0x800000, 0x808000, 0x808080, 0xC0C0C0 };

// A colour of the sixteen indexes; nothing for 0 (automatic) or one out of range.
bool index_color(uint8_t index, uint32_t& rgb)
{
    if (index < 1 || index > 16)
        return false;
    rgb = index_colors[index - 1];
    return true;
}

// A colour reference: red, green, blue, then 0xFF when automatic.
bool color_ref(ByteReader& bytes, uint64_t at, uint32_t& rgb)
{
    if (bytes.u8_at(at + 3) == 0xFF)
        return false;
    // The bytes FF 80 00 00 give 0xFF8000; an automatic colour leaves `rgb` as the caller set it.
    rgb = uint32_t { bytes.u8_at(at) } << 16 | uint32_t { bytes.u8_at(at + 1) } << 8 | bytes.u8_at(at + 2);
    return true;
}

// The cells [first, last) of the row, cut at its end.
template<typename Visit>
void for_cells(RowFormat& row, size_t first, size_t last, Visit&& visit)
{
    for (size_t i = first; i < last && i < row.cells.size(); ++i)
        visit(row.cells[i]);
}

void define_table(RowFormat& row, ByteReader& operand)
{
    // A 16-bit length, the cell count, the edges, then a 20-byte description per cell (fewer
    // when the length ends early).
    size_t count = operand.u8_or(2);
    // Cleared before the checks, so a count that is zero, too high or without its edges leaves a
    // row with no cells.
    row.edges.clear();
    row.cells.clear();
    // A row of n cells has n + 1 edges: with 3 cells, four edges take bytes 3 to 10 and the
    // descriptions start at 11.
    if (count == 0 || count > max_cells || !operand.has(3, 2 * (count + 1)))
        return;
    // Edges are signed: 0xFFF6 is -10.
    for (size_t i = 0; i <= count; ++i)
        row.edges.push_back(static_cast<int16_t>(operand.u16le_at(3 + 2 * i)));
    row.cells.resize(count);
    size_t descriptions = 3 + 2 * (count + 1);
    for (size_t i = 0; i < count; ++i) {
        size_t at = descriptions + 20 * i;
        // Cells without a full description keep their default format, but still count as cells of
        // the row.
        if (!operand.has(at, 20))
            break;
        CellFormat& cell = row.cells[i];
        uint16_t flags = operand.u16le_at(at);
        uint8_t merge = flags & 3;
        // 1 marks the first cell of a merge and 2 a continuation, the same values sprmTMerge sets;
        // 3 is folded into 2.
        cell.horizontal_merge = merge == 0 ? 0 : (merge == 1 ? 1 : 2);
        // Bits 5 and 6 hold the merge, 7 and 8 the alignment: flags of 0x00A1 give 1 for both, and
        // 1 for the horizontal merge.
        cell.vertical_merge = (flags >> 5) & 3;
        cell.vertical_align = (flags >> 7) & 3;
        for (size_t side = 0; side < 4; ++side)
            cell.borders[side] = border80(operand, at + 4 + 4 * side);
    }
}

// Shading of cells from `first` on: `size`-byte entries after the length byte.
void shade_cells(RowFormat& row, ByteReader& operand, size_t first, size_t size)
{
    // Stops at whichever ends first, the whole entries or the cells of the row.
    for (size_t k = 0; operand.has(1 + size * k, size) && first + k < row.cells.size(); ++k) {
        CellFormat& cell = row.cells[first + k];
        size_t at = 1 + size * k;
        uint32_t rgb = 0;
        bool has = false;
        if (size == 2) {
            uint16_t value = operand.u16le_at(at);
            // The low five bits are the foreground index, the next five the background and the top
            // six the pattern. Pattern 1 is solid and shows the foreground; for others the
            // background is the fill. So 0x0406 takes index 6, red, and 0x00E0 takes index 7,
            // yellow.
            uint8_t pattern = static_cast<uint8_t>(value >> 10);
            has = index_color(pattern == 1 ? (value & 0x1F) : ((value >> 5) & 0x1F), rgb);
        } else {
            // Two colour references, foreground then background, precede the pattern. A pattern of
            // all ones leaves the shading the cell already has.
            uint16_t pattern = operand.u16le_at(at + 8);
            if (pattern == 0xFFFF)
                continue;
            has = color_ref(operand, pattern == 1 ? at : at + 4, rgb);
        }
        // An automatic colour overwrites too: it switches off shading that an earlier entry gave
        // the cell.
        cell.has_shading = has;
        cell.fill = rgb;
    }
}

// Bit n of `sides` stands for side n, so 5 sets sides 0 and 2 and leaves the others as they were.
void set_margins(CellMargins& margins, uint8_t sides, uint16_t twips)
{
    for (size_t side = 0; side < 4; ++side) {
        if (sides & (1u << side)) {
            margins.present[side] = true;
            margins.twips[side] = twips;
        }
    }
}

}

// All ones is "not given".
BorderFormat border80(ByteReader& bytes, uint64_t at)
{
    BorderFormat border;
    if (bytes.u32le_at(at) == 0xFFFFFFFF)
        return border;
    border.present = true;
    border.width = bytes.u8_at(at);
    border.type = bytes.u8_at(at + 1);
    border.has_color = index_color(bytes.u8_at(at + 2), border.color);
    // Only the low five bits are the space; the upper three are dropped.
    border.space = bytes.u8_at(at + 3) & 0x1F;
    return border;
}

// A colour reference, width, type, space; a width and type of all ones is "not given".
BorderFormat border97(ByteReader& bytes, uint64_t at)
{
    BorderFormat border;
    if (bytes.u8_at(at + 5) == 0xFF && bytes.u8_at(at + 4) == 0xFF)
        return border;
    border.present = true;
    border.has_color = color_ref(bytes, at, border.color);
    border.width = bytes.u8_at(at + 4);
    border.type = bytes.u8_at(at + 5);
    border.space = bytes.u8_at(at + 6) & 0x1F;
    return border;
}

bool apply_table_sprm(RowFormat& row, uint16_t opcode, ByteSpan bytes)
{
    ByteReader operand(bytes);
    switch (opcode) {
    case 0xD608: // sprmTDefTable
        define_table(row, operand);
        return true;
    case 0xD605: // sprmTTableBorders80
        // Six borders of 4 bytes follow the length byte. A shorter operand leaves the row's
        // borders untouched; the wider form below needs 6 * 8 = 48.
        if (operand.has(1, 24)) {
            for (size_t side = 0; side < 6; ++side)
                row.table_borders[side] = border80(operand, 1 + 4 * side);
        }
        return true;
    case 0xD613: // sprmTTableBorders
        if (operand.has(1, 48)) {
            for (size_t side = 0; side < 6; ++side)
                row.table_borders[side] = border97(operand, 1 + 8 * side);
        }
        return true;
    case 0xD620: // sprmTSetBrc80
    case 0xD62F: { // sprmTSetBrc
        bool wide = opcode == 0xD62F;
        // After the length byte come the first cell, the end of the range, the sides and a border
        // of 4 or 8 bytes, hence 7 or 11.
        if (!operand.has(1, wide ? 11 : 7))
            return true;
        // A border that is "not given" is still stored, replacing what the chosen sides had.
        BorderFormat border = wide ? border97(operand, 4) : border80(operand, 4);
        uint8_t sides = operand.u8_at(3);
        for_cells(row, operand.u8_at(1), operand.u8_at(2), [&](CellFormat& cell) {
            for (size_t side = 0; side < 4; ++side) {
                if (sides & (1u << side))
                    cell.borders[side] = border;
            }
        });
        return true;
    }
    case 0xD609: // sprmTDefTableShd80
        shade_cells(row, operand, 0, 2);
        return true;
    case 0xD612: // sprmTDefTableShd, and the same for the cells from 22 and 44 on
    case 0xD670:
        shade_cells(row, operand, 0, 10);
        return true;
    case 0xD616:
    case 0xD671:
        // 22 entries of 10 bytes fill one operand, so a wide row's shading comes in parts; entry 3
        // here belongs to cell 25.
        shade_cells(row, operand, 22, 10);
        return true;
    case 0xD60C:
    case 0xD672:
        shade_cells(row, operand, 44, 10);
        return true;
    case 0xD634: // sprmTCellPaddingDefault: cells, sides, unit (twips), width
    case 0xD632: // sprmTCellPadding
        // Widths in a unit other than 3 are ignored.
        if (operand.has(1, 6) && operand.u8_at(4) == 3) {
            uint16_t twips = operand.u16le_at(5);
            // The default applies to the whole row, so its cell range is not looked at.
            if (opcode == 0xD634)
                set_margins(row.default_margins, operand.u8_at(3), twips);
            else
                for_cells(row, operand.u8_at(1), operand.u8_at(2), [&](CellFormat& cell) { set_margins(cell.margins, operand.u8_at(3), twips); });
        }
        return true;
    case 0xD62B: // sprmTVertMerge
        // This operand names a single cell, not a range.
        if (operand.has(1, 2) && operand.u8_at(1) < row.cells.size())
            row.cells[operand.u8_at(1)].vertical_merge = operand.u8_at(2) & 3;
        return true;
    case 0xD62C: // sprmTVertAlign
        if (operand.has(1, 3))
            for_cells(row, operand.u8_at(1), operand.u8_at(2), [&](CellFormat& cell) { cell.vertical_align = operand.u8_at(3) & 3; });
        return true;
    case 0x5624: // sprmTMerge
        // There is no length byte here, so the range starts at offset 0. The visitor keeps `first`
        // between cells: a range of 1 to 4 sets cell 1 to 1 and cells 2 and 3 to 2.
        for_cells(row, operand.u8_at(0), operand.u8_at(1), [&, first = true](CellFormat& cell) mutable {
            cell.horizontal_merge = first ? 1 : 2;
            first = false;
        });
        return true;
    case 0x5625: // sprmTSplit
        for_cells(row, operand.u8_at(0), operand.u8_at(1), [](CellFormat& cell) { cell.horizontal_merge = 0; });
        return true;
    case 0x9407: // sprmTDyaRowHeight
        row.height = static_cast<int16_t>(operand.u16le_at(0));
        return true;
    case 0x3404: // sprmTTableHeader
        // The top bit is masked off, so 0x81 counts as set just like 1.
        row.header = (operand.u8_at(0) & 0x7F) == 1;
        return true;
    case 0x3403: // sprmTFCantSplit, and the later one
    case 0x3466:
        row.cant_split = (operand.u8_at(0) & 0x7F) == 1;
        return true;
    case 0x5400: // sprmTJc90, sprmTJc
    case 0x548A:
        row.has_jc = true;
        // Values above 2 are held at 2.
        row.jc = std::min<uint8_t>(operand.u8_at(0), 2);
        return true;
    case 0x9601: { // sprmTDxaLeft: the edges move so the first lies there
        if (row.edges.empty())
            return true;
        // Taken from the first edge before the loop moves it, and in 32 bits because the
        // difference of two 16-bit values may not fit in 16. Edges of -108 and 2000 with an
        // operand of 0 shift by 108 to 0 and 2108, so the cell keeps its width unless an edge is
        // clamped.
        int32_t shift = static_cast<int16_t>(operand.u16le_at(0)) - row.edges.front();
        for (int16_t& edge : row.edges)
            edge = static_cast<int16_t>(std::clamp<int32_t>(edge + shift, INT16_MIN, INT16_MAX));
        return true;
    }
    case 0x9602: // sprmTDxaGapHalf
        row.has_gap_half = true;
        row.gap_half = static_cast<int16_t>(operand.u16le_at(0));
        return true;
    case 0xF614: // sprmTTableWidth
        // One byte of unit, then the width from offset 1, with no length byte before them.
        row.width_unit = operand.u8_at(0);
        row.width = operand.u16le_at(1);
        return true;
    default:
        return false;
    }
}

}
