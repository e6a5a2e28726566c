#include "docx/core/Borders.h"
#include "docx/core/ChildOrder.h"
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
#include "rendering/framing/TableGrid.h"

#include <algorithm>
#include <cassert>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

namespace quarvel::rendering {

namespace {

// A border without w:sz is one point wide.
constexpr double default_border_twips = 20;
// Grid spans and skipped columns past this many are taken as this many.
constexpr int64_t max_grid_span = 1000;

// pct widths are fiftieths of a percent.
float percent_fraction(float w)
{
    return w / 50.0f / 100.0f;
}

// The sum of the grid's column widths as a signed 32-bit running sum that starts again from 0
// whenever an addition leaves it at 0 or below (an overflow included).
int32_t grid_sum(std::vector<uint32_t> const& widths)
{
    int32_t sum = 0;
    for (uint32_t width : widths) {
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
    // Rows and cells are framed here as boxes.
    auto* box = block.as_box();
    assert(box);
    return *box;
}

int64_t clamped_count(std::optional<int64_t> value, int64_t fallback)
{
    return value ? std::clamp<int64_t>(*value, 0, max_grid_span) : fallback;
}

// Which of two choices for one edge shows: the more specific level, then the heavier line.
SideChoice stronger(SideChoice const& a, SideChoice const& b)
{
    if (!b.given)
        return a;
    if (!a.given)
        return b;
    if (a.level != b.level)
        return a.level > b.level ? a : b;
    float const weight_a = a.border ? a.border->width : 0.0f;
    float const weight_b = b.border ? b.border->width : 0.0f;
    return weight_b > weight_a ? b : a;
}

enum Side : uint8_t {
    Top,
    Right,
    Bottom,
    Left,
};

}

std::optional<FramedBorder> Framer::border(docx::BorderSide const* border_side) const
{
    return border_of(values::border_values(border_side));
}

std::optional<FramedBorder> Framer::border_of(std::optional<values::BorderValues> const& side) const
{
    // A side whose style is nil or none draws nothing.
    if (!side || side->style == docx::ST_Border::Nil || side->style == docx::ST_Border::None)
        return std::nullopt;
    double const twips = side->size ? *side->size * 0.125 * 20 : default_border_twips;
    // w:sz is the width of each rule of a double or triple line, and each gap between its
    // rules is as wide again.
    uint8_t const rules = side->style == docx::ST_Border::Double ? 2 : side->style == docx::ST_Border::Triple ? 3 : 1;
    return FramedBorder { units(twips * (2 * rules - 1)), side->color.value_or(stdx::Color { 0, 0, 0, 255 }), rules };
}

namespace {

template<typename Borders>
SideChoice choice_of(Framer const& framer, Borders const* borders, docx::Kind kind, int level)
{
    auto const* side = values::side_of(borders, kind);
    if (!side)
        return {};
    return SideChoice { true, framer.border(side), level };
}

docx::Kind const side_kinds[4] = { docx::Kind::TblBordersTop, docx::Kind::TblBordersRight, docx::Kind::TblBordersBottom, docx::Kind::TblBordersLeft };

// What a set of table borders (the table's, or a row's exceptions) says of a cell's outer and
// inside edges; a level that says nothing leaves what the level below said.
template<typename Borders>
void table_level_choices(Framer const& framer, Borders const* borders, int level, SideChoice (&outer)[4], SideChoice (&inside)[4])
{
    if (!borders)
        return;
    for (int side = 0; side < 4; ++side) {
        if (auto choice = choice_of(framer, borders, side_kinds[side], level); choice.given)
            outer[side] = choice;
    }
    if (auto horizontal = choice_of(framer, borders, docx::Kind::InsideH, level); horizontal.given)
        inside[Top] = inside[Bottom] = horizontal;
    if (auto vertical = choice_of(framer, borders, docx::Kind::InsideV, level); vertical.given)
        inside[Left] = inside[Right] = vertical;
}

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
    std::vector<float> columns;
    if (auto const* grid = table.tbl_grid()) {
        auto const widths = values::grid_widths(*grid);
        if (int32_t const sum = grid_sum(widths); sum > 0) {
            rect.x1 = rect.x0 + units(sum);
            // The columns' left edges from the table's, and the right edge last.
            columns.reserve(widths.size() + 1);
            double edge = 0;
            for (uint32_t width : widths) {
                columns.push_back(rect.x0 + units(edge));
                edge += width;
            }
            columns.push_back(rect.x0 + units(edge));
        }
    }
    if (properties) {
        if (auto indent = values::measure(properties->tbl_ind()); indent && indent->type == docx::ST_TblWidth::Dxa) {
            rect.x0 += units(indent->w);
            rect.x1 += units(indent->w);
            for (auto& column : columns)
                column += units(indent->w);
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
        if (auto spacing = values::named_number(properties->children, "w:tblCellSpacing", "w:w"); spacing && *spacing > 0) {
            auto type = values::named_attribute(properties->children, "w:tblCellSpacing", "w:type");
            if (!type || *type == "dxa")
                box.cell_spacing = units(static_cast<double>(std::min<int64_t>(*spacing, 31680)));
        }
    }
    TableGrid grid { rect, std::move(columns), properties, {}, true };
    box.children.reserve(table.children.size());
    for (auto const& child : table.children) {
        if (auto const* row = child.as<docx::Tr>())
            box.children.push_back(frame_row(grid, box.children.size(), *row, relationships));
        else
            frame_element_into(box.children.emplace_back(), rect, child, relationships);
    }
    settle_cells(box, grid.cells);
    return FramedBlock::box(FramedBlockKind::Table, std::move(box));
}

FramedBlock Framer::frame_row(TableGrid& grid, size_t row_index, docx::Tr const& row, docx::Relationships const& relationships)
{
    FramedRect const& table = grid.rect;
    FramedBox box;
    box.block_id = row.block_id;
    box.x0 = table.x0;
    box.x1 = table.x1;
    docx::TrPr const* row_properties = row.tr_pr();
    // Header rows repeat only from the table's top: a later one is an ordinary row.
    bool marked = false;
    if (row_properties && docx::last_named(row_properties->children, "w:tblHeader")) {
        auto const header = values::named_attribute(row_properties->children, "w:tblHeader");
        marked = !header || (*header != "0" && *header != "false" && *header != "off");
    }
    box.header_row = marked && grid.header_rows_open;
    grid.header_rows_open = box.header_row;
    if (row_properties && docx::last_named(row_properties->children, "w:cantSplit")) {
        auto const value = values::named_attribute(row_properties->children, "w:cantSplit");
        box.cant_split = !value || (*value != "0" && *value != "false" && *value != "off");
    }
    if (row_properties) {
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
    docx::TblCellMar const* table_margins = grid.properties ? grid.properties->tbl_cell_mar() : nullptr;

    // What the table and the row's exceptions say of the cells' edges.
    SideChoice outer[4];
    SideChoice inside[4];
    if (grid.properties)
        table_level_choices(*this, grid.properties->tbl_borders(), 0, outer, inside);
    if (auto const* exceptions = row.tbl_pr_ex())
        table_level_choices(*this, exceptions->tbl_borders(), 1, outer, inside);

    // Cells stand on the table's grid: after the columns the row leaves out, each over as many
    // columns as it spans.
    std::vector<float> const& columns = grid.columns;
    uint32_t column = 0;
    if (row_properties)
        column = static_cast<uint32_t>(clamped_count(values::named_number(row_properties->children, "w:gridBefore"), 0));

    // Rows and cells are levels of nesting as much as tables are.
    ++m_block_depth;
    float offset = 0;
    if (column > 0 && column < columns.size())
        offset = columns[column] - table.x0;
    float cells_width = 0;
    std::optional<size_t> last_cell;
    float row_top = 0;
    float row_bottom = 0;
    bool row_margins_differ = false;
    box.children.reserve(row.children.size());
    for (auto const& child : row.children) {
        auto const* cell_record = child.as<docx::Tc>();
        if (!cell_record) {
            frame_element_into(box.children.emplace_back(), table, child, relationships);
            continue;
        }
        FramedBox cell;
        cell.block_id = cell_record->block_id;
        docx::TcPr const* cell_properties = cell_record->tc_pr();
        auto const span = static_cast<uint32_t>(std::max<int64_t>(1, clamped_count(cell_properties ? values::val(cell_properties->grid_span()) : std::nullopt, 1)));
        std::optional<float> width;
        if (cell_properties) {
            if (auto measure = values::measure(cell_properties->tc_w())) {
                if (measure->type == docx::ST_TblWidth::Pct)
                    width = percent_fraction(measure->w) * table_width;
                else if (measure->type == docx::ST_TblWidth::Dxa)
                    width = units(measure->w);
            }
        }
        // A cell whose columns are on the grid takes their width; one past the grid its own
        // width, else an equal share.
        bool const on_grid = column + span < columns.size();
        if (on_grid) {
            offset = columns[column] - table.x0;
            width = columns[column + span] - columns[column];
        }
        cell.x0 = table.x0 + offset;
        cell.x1 = cell.x0 + width.value_or(share);
        offset += cell.x1 - cell.x0;
        cells_width += cell.x1 - cell.x0;

        docx::TcMar const* cell_margins = cell_properties ? cell_properties->tc_mar() : nullptr;
        // The cell's side, else the table's (its style's among them); left and right also go by
        // start and end. Left and right that nothing gives are word processors' 108 twips.
        auto margin = [&](docx::Kind kind, std::optional<docx::Kind> alias, double fallback) {
            return units(values::cell_margin_twips(cell_margins, table_margins, kind, alias, fallback));
        };
        cell.margin_top = margin(docx::Kind::TblCellMarTop, std::nullopt, 0);
        cell.margin_right = margin(docx::Kind::TblCellMarRight, docx::Kind::TblCellMarEnd, values::default_cell_margin_twips);
        cell.margin_bottom = margin(docx::Kind::TblCellMarBottom, std::nullopt, 0);
        cell.margin_left = margin(docx::Kind::TblCellMarLeft, docx::Kind::TblCellMarStart, values::default_cell_margin_twips);
        if (last_cell && (cell.margin_top != row_top || cell.margin_bottom != row_bottom))
            row_margins_differ = true;
        row_top = std::max(row_top, cell.margin_top);
        row_bottom = std::max(row_bottom, cell.margin_bottom);
        CellPlace place;
        place.row = row_index;
        place.child = box.children.size();
        place.column = column;
        place.span = span;
        std::copy(std::begin(outer), std::end(outer), std::begin(place.outer));
        std::copy(std::begin(inside), std::end(inside), std::begin(place.inside));
        if (cell_properties) {
            docx::TcBorders const* borders = cell_properties->tc_borders();
            for (int side = 0; side < 4; ++side)
                place.own[side] = choice_of(*this, borders, side_kinds[side], 2);
            cell.fill = values::shading_fill(cell_properties->children);
            cell.vertical_alignment = vertical_alignment_code(values::vertical_alignment(cell_properties->v_align()));
            place.merge = cell_properties->v_merge();
        }
        cell.min_height = box.min_height;
        cell.max_height = box.max_height;
        box.children.push_back(FramedBlock::box(FramedBlockKind::Cell, std::move(cell)));
        grid.cells.push_back(place);
        last_cell = box.children.size() - 1;
        column += span;
    }

    // Every cell of a row stands its text as far below the row's top, and ends as far above its
    // foot, as the cell that asks for the most: the row's top and bottom margins are the
    // largest its cells ask for, as Word and LibreOffice lay rows out.
    if (row_margins_differ) {
        for (auto& block : box.children) {
            if (block.kind == FramedBlockKind::Cell) {
                box_of(block).margin_top = row_top;
                box_of(block).margin_bottom = row_bottom;
            }
        }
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
        settle_cell_end(cell.children);
    }
    m_block_depth -= 2;
    return FramedBlock::box(FramedBlockKind::Row, std::move(box));
}

void Framer::settle_cell_end(std::vector<FramedBlock>& cell_blocks)
{
    if (cell_blocks.size() < 2 || cell_blocks[cell_blocks.size() - 2].kind != FramedBlockKind::Table)
        return;
    auto* paragraph = cell_blocks.back().as_paragraph();
    if (!paragraph || paragraph->segments.size() != 1)
        return;
    auto const& segment = paragraph->segments.front();
    bool const only_mark = std::all_of(segment.sections.begin(), segment.sections.end(), [](TextSection const& section) {
        return section.format->glyph_kind == static_cast<uint8_t>(GlyphKind::ParagraphMark);
    });
    if (!only_mark || !paragraph->objects(0).empty() || !paragraph->inline_objects(0).empty())
        return;
    paragraph->change_format([](ParagraphFormat& format) {
        format.line_rule = LineRule::Exact;
        format.line_spacing = 0.0f;
    });
}

void Framer::settle_cells(FramedBox& table, std::vector<CellPlace> const& places)
{
    if (places.empty())
        return;
    auto cell_box = [&](CellPlace const& place) -> FramedBox& { return box_of(box_of(table.children[place.row]).children[place.child]); };
    // Rows in order, each with its cells in order.
    std::vector<std::vector<size_t>> rows;
    for (size_t i = 0; i < places.size(); ++i) {
        if (rows.empty() || places[rows.back().front()].row != places[i].row)
            rows.emplace_back();
        rows.back().push_back(i);
    }

    // Each side as the cell sees it: its own, else what its row's exceptions or the table say of
    // an outer or an inside edge.
    std::vector<std::array<SideChoice, 4>> sides(places.size());
    for (size_t r = 0; r < rows.size(); ++r) {
        for (size_t k = 0; k < rows[r].size(); ++k) {
            auto const& place = places[rows[r][k]];
            bool const outer[4] = { r == 0, k + 1 == rows[r].size(), r + 1 == rows.size(), k == 0 };
            for (int side = 0; side < 4; ++side) {
                SideChoice const& level = outer[side] ? place.outer[side] : place.inside[side];
                sides[rows[r][k]][side] = place.own[side].given ? place.own[side] : level;
            }
        }
    }

    bool const spaced = table.cell_spacing > 0;
    auto overlaps = [&](CellPlace const& a, CellPlace const& b) { return a.column < b.column + b.span && b.column < a.column + a.span; };

    // Cells merged down a column: a continuing cell joins the cell above it that starts at its
    // column; the first cell of the run spans the rows.
    std::vector<size_t> merged_into(places.size(), SIZE_MAX);
    for (size_t r = 1; r < rows.size(); ++r) {
        for (size_t i : rows[r]) {
            if (places[i].merge != docx::CellMerge::Continue)
                continue;
            for (size_t above : rows[r - 1]) {
                if (places[above].column == places[i].column) {
                    merged_into[i] = merged_into[above] == SIZE_MAX ? above : merged_into[above];
                    break;
                }
            }
        }
    }

    if (!spaced) {
        // Adjacent cells share one border: the stronger of the two sides, kept by the cell on
        // the left and by the cell below.
        for (auto const& row : rows) {
            for (size_t k = 0; k + 1 < row.size(); ++k) {
                sides[row[k]][Right] = stronger(sides[row[k]][Right], sides[row[k + 1]][Left]);
                sides[row[k + 1]][Left] = {};
            }
        }
        for (size_t r = 1; r < rows.size(); ++r) {
            for (size_t i : rows[r]) {
                SideChoice top = sides[i][Top];
                for (size_t above : rows[r - 1]) {
                    if (overlaps(places[i], places[above]))
                        top = stronger(top, sides[above][Bottom]);
                }
                sides[i][Top] = top;
            }
            for (size_t above : rows[r - 1]) {
                // The bottom goes to the cells below when they cover all its columns.
                uint32_t covered = 0;
                for (size_t i : rows[r]) {
                    if (overlaps(places[i], places[above]))
                        covered += std::min(places[i].column + places[i].span, places[above].column + places[above].span) - std::max(places[i].column, places[above].column);
                }
                if (covered >= places[above].span)
                    sides[above][Bottom] = {};
            }
        }
    }

    for (size_t i = 0; i < places.size(); ++i) {
        FramedBox& cell = cell_box(places[i]);
        cell.border_top = sides[i][Top].border;
        cell.border_right = sides[i][Right].border;
        cell.border_bottom = sides[i][Bottom].border;
        cell.border_left = sides[i][Left].border;
    }

    // A merged run is drawn as its first cell over all its rows: the continuing cells show no
    // borders or fill of their own, and the last one's bottom becomes the first one's.
    for (size_t i = 0; i < places.size(); ++i) {
        if (merged_into[i] == SIZE_MAX)
            continue;
        FramedBox& first = cell_box(places[merged_into[i]]);
        FramedBox& cell = cell_box(places[i]);
        first.row_span = std::min<uint32_t>(first.row_span + 1, static_cast<uint32_t>(rows.size()));
        first.border_bottom = cell.border_bottom;
        cell.row_span = 0;
        cell.border_top.reset();
        cell.border_right.reset();
        cell.border_bottom.reset();
        cell.border_left.reset();
        cell.fill.reset();
    }

    // A row is as tall as its content and the lines above it; the last row also takes the line
    // below it. Cells apart from each other stand inside the spacing.
    for (auto const& row : rows) {
        for (size_t i : row) {
            FramedBox& cell = cell_box(places[i]);
            cell.margin_top += cell.border_top ? cell.border_top->width : 0.0f;
            if (&row == &rows.back() || spaced)
                cell.margin_bottom += cell.border_bottom ? cell.border_bottom->width : 0.0f;
        }
        if (spaced) {
            FramedBox& framed_row = box_of(table.children[places[row.front()].row]);
            framed_row.margin_top = table.cell_spacing;
            framed_row.margin_bottom = table.cell_spacing;
            for (size_t i : row) {
                FramedBlock& block = box_of(table.children[places[i].row]).children[places[i].child];
                block.shift_left(table.cell_spacing);
                block.shift_right(-table.cell_spacing);
            }
        }
    }
}

}
