#include "docx/core/Borders.h"
#include "docx/core/Kind.h"
#include "docx/core/ShapeRecords.h"
#include "docx/elements/table/Tbl.h"
#include "docx/elements/table/TblGrid.h"
#include "docx/elements/table/TblPr.h"
#include "docx/elements/table/Tc.h"
#include "docx/elements/table/TcPr.h"
#include "docx/elements/table/Tr.h"
#include "docx/elements/table/TrPr.h"
#include "docx/parts/Relationships.h"
#include "rendering/Geometry.h"
#include "rendering/RecordValues.h"
#include "rendering/framing/Framer.h"

#include <cmath>
#include <limits>

namespace quarvel::rendering {

namespace {

// A border without w:sz is one point wide.
constexpr double default_border_twips = 20;

// pct widths are fiftieths of a percent.
float percent_fraction(float w)
{
    return w / 50.0f / 100.0f;
}

// The sum of the grid's column widths as a signed 32-bit running sum that starts again from 0
// whenever an addition leaves it at 0 or below (an overflow included).
int32_t grid_sum(docx::TblGrid const& grid)
{
    int32_t sum = 0;
    for (uint32_t width : values::grid_widths(grid)) {
        uint32_t const capped = std::min<uint32_t>(width, 2147483647u);
        auto const added = static_cast<int32_t>(static_cast<uint32_t>(sum) + capped);
        sum = added > 0 ? added : 0;
    }
    return sum;
}

uint8_t vertical_alignment_code(std::optional<docx::ST_VerticalJc> alignment)
{
    if (!alignment)
        return 0;
    switch (*alignment) {
    case docx::ST_VerticalJc::Center:
        return 1;
    case docx::ST_VerticalJc::Bottom:
        return 2;
    case docx::ST_VerticalJc::Both:
        return 3;
    default:
        return 0;
    }
}

FramedBox& box_of(FramedBlock& block)
{
    return std::get<FramedBox>(block.payload);
}

}

std::optional<FramedBorder> Framer::border(docx::BorderSide const* border_side) const
{
    auto side = values::border_values(border_side);
    // A side whose style is nil or none draws nothing.
    if (!side || side->style == docx::ST_Border::Nil || side->style == docx::ST_Border::None)
        return std::nullopt;
    double const twips = side->size ? *side->size * 0.125 * 20 : default_border_twips;
    return FramedBorder { units(twips), side->color.value_or(stdx::Color { 0, 0, 0, 255 }) };
}

FramedBlock Framer::frame_table(FramedRect rect, docx::Tbl const& table, docx::Relationships const& relationships)
{
    docx::TblPr const* properties = table.tbl_pr();
    if (properties) {
        if (auto width = values::measure(properties->tbl_w())) {
            if (width->type == docx::ST_TblWidth::Pct)
                rect.x1 = rect.x0 + percent_fraction(width->w) * (rect.x1 - rect.x0);
            else if (width->type == docx::ST_TblWidth::Dxa)
                rect.x1 = rect.x0 + units(width->w);
        }
    }
    // The grid gives the width whenever it has one; a grid without columns leaves the width
    // as the table's own measure gave it.
    if (auto const* grid = table.tbl_grid()) {
        if (int32_t const sum = grid_sum(*grid); sum > 0)
            rect.x1 = rect.x0 + units(sum);
    }
    if (properties) {
        if (auto indent = values::measure(properties->tbl_ind()); indent && indent->type == docx::ST_TblWidth::Dxa) {
            rect.x0 += units(indent->w);
            rect.x1 += units(indent->w);
        }
    }

    FramedBox box;
    box.block_id = table.block_id;
    box.x0 = rect.x0;
    box.x1 = rect.x1;
    docx::TblBorders const* borders = properties ? properties->tbl_borders() : nullptr;
    if (properties) {
        box.fill = values::shading_fill(properties->children);
        box.border_top = border(values::side_of(borders, docx::Kind::TblBordersTop));
        box.border_right = border(values::side_of(borders, docx::Kind::TblBordersRight));
        box.border_bottom = border(values::side_of(borders, docx::Kind::TblBordersBottom));
        box.border_left = border(values::side_of(borders, docx::Kind::TblBordersLeft));
    }
    box.children.reserve(table.children.size());
    for (auto const& child : table.children) {
        if (auto const* row = child.as<docx::Tr>())
            box.children.push_back(frame_row(rect, *row, properties, relationships));
        else
            frame_element_into(box.children.emplace_back(), rect, child, relationships);
    }

    // Inside horizontal borders replace the bottom borders of every cell above the last block.
    if (auto inside = border(values::side_of(borders, docx::Kind::InsideH)); inside && box.children.size() > 1) {
        for (size_t i = 0; i + 1 < box.children.size(); ++i) {
            if (box.children[i].kind != FramedBlockKind::Row)
                continue;
            for (auto& cell : box_of(box.children[i]).children) {
                if (cell.kind == FramedBlockKind::Cell)
                    box_of(cell).border_bottom = inside;
            }
        }
    }
    return FramedBlock::box(FramedBlockKind::Table, std::move(box));
}

FramedBlock Framer::frame_row(FramedRect table, docx::Tr const& row, docx::TblPr const* properties, docx::Relationships const& relationships)
{
    FramedBox box;
    box.block_id = row.block_id;
    box.x0 = table.x0;
    box.x1 = table.x1;
    if (auto const* row_properties = row.tr_pr()) {
        if (auto height = values::row_height(row_properties->tr_height())) {
            float const value = units(height->twips);
            if (height->rule == docx::ST_LineSpacingRule::Exact) {
                box.min_height = value;
                box.max_height = value;
            } else if (!height->rule || height->rule == docx::ST_LineSpacingRule::AtLeast) {
                box.min_height = value;
            }
        }
    }

    // The default share divides the table among the cells, not among every child of the row
    // (its properties, bookmarks and content controls take no width).
    size_t cells = 0;
    for (auto const& child : row.children)
        cells += child.is(docx::Kind::Tc) ? 1 : 0;
    float const table_width = table.x1 - table.x0;
    float const share = cells > 0 ? table_width / static_cast<float>(cells) : 0.0f;
    docx::TblCellMar const* table_margins = properties ? properties->tbl_cell_mar() : nullptr;
    docx::TblBorders const* table_borders = properties ? properties->tbl_borders() : nullptr;

    // Rows and cells are levels of nesting as much as tables are.
    ++m_block_depth;
    float offset = 0;
    float cells_width = 0;
    std::optional<size_t> last_cell;
    box.children.reserve(row.children.size());
    for (auto const& child : row.children) {
        auto const* cell_record = child.as<docx::Tc>();
        if (!cell_record) {
            frame_element_into(box.children.emplace_back(), table, child, relationships);
            continue;
        }
        FramedBox cell;
        cell.block_id = cell_record->block_id;
        cell.x0 = table.x0 + offset;
        float width = share;
        docx::TcPr const* cell_properties = cell_record->tc_pr();
        if (cell_properties) {
            if (auto measure = values::measure(cell_properties->tc_w())) {
                if (measure->type == docx::ST_TblWidth::Pct)
                    width = percent_fraction(measure->w) * table_width;
                else if (measure->type == docx::ST_TblWidth::Dxa)
                    width = units(measure->w);
            }
        }
        cell.x1 = cell.x0 + width;
        offset += width;
        cells_width += width;

        docx::TcMar const* cell_margins = cell_properties ? cell_properties->tc_mar() : nullptr;
        auto margin = [&](docx::Kind kind) {
            auto side = values::margin_side(cell_margins, kind);
            if (!side)
                side = values::margin_side(table_margins, kind);
            return side && side->type == docx::ST_TblWidth::Dxa ? units(side->w) : 0.0f;
        };
        cell.margin_top = margin(docx::Kind::TblCellMarTop);
        cell.margin_right = margin(docx::Kind::TblCellMarRight);
        cell.margin_bottom = margin(docx::Kind::TblCellMarBottom);
        cell.margin_left = margin(docx::Kind::TblCellMarLeft);
        if (cell_properties) {
            docx::TcBorders const* borders = cell_properties->tc_borders();
            cell.border_top = border(values::side_of(borders, docx::Kind::TblBordersTop));
            cell.border_right = border(values::side_of(borders, docx::Kind::TblBordersRight));
            cell.border_bottom = border(values::side_of(borders, docx::Kind::TblBordersBottom));
            cell.border_left = border(values::side_of(borders, docx::Kind::TblBordersLeft));
            cell.fill = values::shading_fill(cell_properties->children);
            cell.vertical_alignment = vertical_alignment_code(values::vertical_alignment(cell_properties->v_align()));
        }
        cell.min_height = box.min_height;
        cell.max_height = box.max_height;
        box.children.push_back(FramedBlock::box(FramedBlockKind::Cell, std::move(cell)));
        last_cell = box.children.size() - 1;
    }

    // Cells wider together than the table are narrowed in proportion to their widths, each
    // rounded up, so that the row ends at or before the table's right edge.
    float const excess = last_cell ? box_of(box.children[*last_cell]).x1 - table.x1 : 0.0f;
    if (excess > 0 && cells_width > 0) {
        float removed = 0;
        for (auto& block : box.children) {
            if (block.kind != FramedBlockKind::Cell)
                continue;
            float const width = box_of(block).x1 - box_of(block).x0;
            block.shift_left(-removed);
            removed += std::ceil(width / cells_width * excess);
            block.shift_right(-removed);
        }
    }

    // Content is framed once the cell's edges are final.
    ++m_block_depth;
    for (size_t i = 0; i < row.children.size(); ++i) {
        auto const* cell_record = row.children[i].as<docx::Tc>();
        if (!cell_record || box.children[i].kind != FramedBlockKind::Cell)
            continue;
        FramedBox& cell = box_of(box.children[i]);
        FramedRect const content { cell.x0 + cell.margin_left, infinity, cell.x1 - cell.margin_right, -infinity };
        cell.children = frame_elements(content, cell_record->children, relationships);
    }
    m_block_depth -= 2;

    // Inside vertical borders replace the right borders of every cell but the row's last block.
    if (auto inside = border(values::side_of(table_borders, docx::Kind::InsideV)); inside && box.children.size() > 1) {
        for (size_t i = 0; i + 1 < box.children.size(); ++i) {
            if (box.children[i].kind == FramedBlockKind::Cell)
                box_of(box.children[i]).border_right = inside;
        }
    }
    return FramedBlock::box(FramedBlockKind::Row, std::move(box));
}

}
