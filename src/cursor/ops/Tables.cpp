/*
 * Inserts tables, deletes elements, rows and tables, and resizes columns and rows. Most operations
 * start from a cursor whose path is cut back level by level until it names the cell, row or table
 * wanted, and then change the model in place. Column work counts in grid columns rather than
 * cells, because a cell can span several. Deletion goes through one routine that also drops the
 * notes and comments of what was removed and finds a new place for the caret.
 */
#include "cursor/ops/Tables.h"

#include "cursor/StoryWalk.h"
#include "cursor/ops/Notes.h"
#include "docx/core/PartReader.h"
#include "docx/core/TableWidth.h"
#include "docx/elements/table/Tbl.h"
#include "docx/elements/table/TblGrid.h"
#include "docx/elements/table/TblPr.h"
#include "docx/elements/table/Tc.h"
#include "docx/elements/table/TcPr.h"
#include "docx/elements/table/Tr.h"
#include "docx/elements/table/TrPr.h"
#include "rendering/RecordValues.h"

#include <algorithm>
#include <string>

namespace quarvel::cursor {

namespace {

// Levels a table adds below the caret's own: table, row, cell, paragraph.
constexpr uint8_t table_levels = 3;

std::string twips(int64_t value)
{
    return std::to_string(value);
}

// The new table as XML: read once, so every block gets its fresh id from the reader.
std::string table_xml(uint32_t rows, uint32_t columns, int64_t width)
{
    // Whole division, with the remainder in the last column: 9026 twips over 4 columns gives 2256
    // three times and then 2258. `columns` must not be zero, which insert_table checks.
    std::vector<int64_t> column_widths(columns, width / columns);
    column_widths.back() = width - (width / columns) * (columns - 1);
    std::string xml = "<w:tbl><w:tblPr><w:tblW w:w=\"" + twips(width) + "\" w:type=\"dxa\"/><w:tblBorders>";
    for (char const* side : { "top", "left", "bottom", "right", "insideH", "insideV" })
        xml += std::string("<w:") + side + " w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"auto\"/>";
    xml += "</w:tblBorders></w:tblPr><w:tblGrid>";
    for (int64_t column : column_widths)
        xml += "<w:gridCol w:w=\"" + twips(column) + "\"/>";
    xml += "</w:tblGrid>";
    // All rows are alike, so the text of one is built once and repeated. A cell must hold a
    // paragraph, hence the empty one in each.
    std::string row = "<w:tr>";
    for (int64_t column : column_widths)
        row += "<w:tc><w:tcPr><w:tcW w:w=\"" + twips(column) + "\" w:type=\"dxa\"/></w:tcPr><w:p/></w:tc>";
    row += "</w:tr>";
    for (uint32_t r = 0; r < rows; ++r)
        xml += row;
    return xml + "</w:tbl>";
}

// The position cut back to the nearest level at or above it whose element is of `kind`.
std::optional<Cursor> enclosing(docx::Docx const& document, Cursor position, docx::Kind kind)
{
    // The element at the position itself counts too. A level that names no element is passed over
    // like one of another kind, and the character offset and border of the position are kept as
    // they were.
    auto const* list = story_elements(position, document);
    if (!list)
        return std::nullopt;
    while (true) {
        auto const* element = element_at_path(*list, position.path);
        if (element && element->is(kind))
            return position;
        if (!position.path.pop())
            return std::nullopt;
    }
}

// A missing span, or one below 1, counts as one column, so sums over a row always move forward.
int64_t cell_span(docx::Tc const& cell)
{
    auto const* properties = cell.tc_pr();
    auto const* span = properties ? properties->grid_span() : nullptr;
    return span ? std::max<int64_t>(span->val.value_or(1), 1) : 1;
}

// Searched from the end: when a property is repeated, the last one counts. Null when there is
// none.
docx::TableWidth* width_of(docx::ElementList& properties, docx::Kind kind)
{
    for (auto it = properties.rbegin(); it != properties.rend(); ++it) {
        if (it->is(kind))
            return docx::as_table_width(*it);
    }
    return nullptr;
}

// A cell without a width of its own stays without one. The result is held at zero and written in
// twips.
void add_to_cell_width(docx::Tc& cell, int32_t delta)
{
    auto* properties = cell.tc_pr();
    auto* width = properties ? width_of(properties->children, docx::Kind::TcW) : nullptr;
    if (width)
        width->set(std::max(0.0f, width->width() + static_cast<float>(delta)), docx::ST_TblWidth::Dxa);
}

// The text width of the cell around a position, in twips: the columns it spans on its table's
// grid (else its own width in twips), less its left and right margins (the cell's, else the
// table's, else 108 twips each); nothing outside a cell or when neither width is known.
std::optional<int64_t> cell_text_width(docx::Docx const& document, Cursor const& position)
{
    auto cell_at = enclosing(document, position, docx::Kind::Tc);
    if (!cell_at)
        return std::nullopt;
    // One level above the cell is its row and two above is its table. If other elements stand
    // between them, the casts below fail and no width is given.
    Cursor row_at = *cell_at;
    Cursor table_at = *cell_at;
    if (!row_at.path.pop() || !table_at.path.pop() || !table_at.path.pop())
        return std::nullopt;
    auto const* cell_element = element_at(*cell_at, document);
    auto const* row_element = element_at(row_at, document);
    auto const* table_element = element_at(table_at, document);
    auto const* cell = cell_element ? cell_element->as<docx::Tc>() : nullptr;
    auto const* row = row_element ? row_element->as<docx::Tr>() : nullptr;
    auto const* table = table_element ? table_element->as<docx::Tbl>() : nullptr;
    if (!cell || !row || !table)
        return std::nullopt;

    std::optional<int64_t> width;
    if (auto const* grid = table->tbl_grid()) {
        std::vector<int64_t> columns;
        for (auto const& child : grid->children) {
            if (auto const* column = child.as<docx::GridCol>())
                columns.push_back(column->width());
        }
        auto const* row_properties = row->tr_pr();
        // Grid columns the row skips at its start come before its first cell: with 1 skipped and a
        // first cell spanning 2, the second cell starts at column 3.
        int64_t first = row_properties ? std::max<int64_t>(rendering::values::named_number(row_properties->children, "w:gridBefore").value_or(0), 0) : 0;
        for (size_t i = 0; i < row->children.size() && i < cell_at->path.last(); ++i) {
            if (auto const* before = row->children[i].as<docx::Tc>())
                first += cell_span(*before);
        }
        int64_t const span = cell_span(*cell);
        // A cell that reaches past the grid can't be summed from it and falls back to its own
        // width.
        if (first + span <= int64_t(columns.size())) {
            width = 0;
            for (int64_t c = first; c < first + span; ++c)
                *width += columns[size_t(c)];
        }
    }
    auto const* properties = cell->tc_pr();
    if (!width && properties) {
        if (auto own = rendering::values::measure(properties->tc_w()); own && own->type == docx::ST_TblWidth::Dxa)
            width = int64_t(own->w);
    }
    if (!width)
        return std::nullopt;

    auto const* cell_margins = properties ? properties->tc_mar() : nullptr;
    auto const* table_properties = table->tbl_pr();
    auto const* table_margins = table_properties ? table_properties->tbl_cell_mar() : nullptr;
    auto margin = [&](docx::Kind kind, docx::Kind alias) {
        return int64_t(rendering::values::cell_margin_twips(cell_margins, table_margins, kind, alias, rendering::values::default_cell_margin_twips));
    };
    // Can fall below zero when the margins are wider than the cell; insert_table raises the result
    // before using it.
    return *width - margin(docx::Kind::TblCellMarLeft, docx::Kind::TblCellMarStart) - margin(docx::Kind::TblCellMarRight, docx::Kind::TblCellMarEnd);
}

}

Cursor insert_table(docx::Docx& document, uint32_t rows, uint32_t columns, Cursor const& caret)
{
    // The caret returned lies three levels deeper than the one given, so the depth is tested
    // before anything is inserted.
    if (rows == 0 || columns == 0 || caret.path.depth + 1u + table_levels >= max_path_depth)
        return caret;
    auto* list = parent_list(caret, document);
    size_t const index = caret.path.last();
    if (!list || index >= list->size())
        return caret;
    auto const& section = section_properties_at(caret.section_i, document);
    auto size = section.page_size();
    auto margins = section.page_margins();
    // Inside a cell the table fills the cell's text width, not the page's.
    int64_t width = cell_text_width(document, caret).value_or(int64_t(size.width) - int64_t(margins.left) - int64_t(margins.right));
    // At least one twip for each column, which also makes up for a page or cell whose margins
    // leave no room.
    width = std::max<int64_t>(width, columns);
    // The table takes the caret's index and pushes the caret's paragraph one place down, so the
    // caret's old path now leads to the table.
    list->insert(list->begin() + static_cast<std::ptrdiff_t>(index), docx::parse_fixed_element(table_xml(rows, columns, width)));

    Cursor result = caret;
    // The table's properties and grid come before its first row, the cell's properties before
    // its paragraph.
    uint32_t const first_cell[] = { 2, 0, 1 };
    // A caret at path 5 becomes 5, 2, 0, 1: the table, its first row, that row's first cell and
    // the paragraph in it.
    result.path.descend(first_cell);
    result.char_i = 0;
    result.is_after_character = false;
    return result;
}

std::optional<Cursor> delete_element_at(docx::Docx& document, Cursor const& position)
{
    auto* list = parent_list(position, document);
    size_t const index = position.path.last();
    if (!list || index >= list->size())
        return std::nullopt;
    // The element leaves the list before its notes are looked at; while it was still there, its
    // own references would count as others and keep the notes alive.
    docx::Element taken = std::move((*list)[index]);
    list->erase(list->begin() + static_cast<std::ptrdiff_t>(index));
    remove_note(document, taken);

    auto const* story = story_elements(position, document);
    if (!story)
        return std::nullopt;
    std::optional<Cursor> after;
    std::optional<Cursor> before;
    // `before` is overwritten until the first paragraph at or past the removed place is met, and
    // the rest are then ignored. After element 4 is deleted, the old element 5 stands at 4, so a
    // paragraph there is found as `after`.
    for_each_paragraph(*story, position.container, [&](docx::P const&, std::optional<Cursor> const& at) {
        if (!at || after)
            return;
        if (at->path < position.path)
            before = at;
        else
            after = at;
    });
    auto found = after ? after : before;
    if (!found)
        return std::nullopt;
    // In the body the section found by the walk stands, as the paragraph may lie in another
    // section than the position; elsewhere the position's section is carried over.
    if (position.container.kind != StoryKind::Body)
        found->section_i = position.section_i;
    return found;
}

docx::Tr* table_row_at(docx::Docx& document, Cursor const& position)
{
    auto row = enclosing(document, position, docx::Kind::Tr);
    if (!row)
        return nullptr;
    auto* element = element_at(*row, document);
    return element ? element->as<docx::Tr>() : nullptr;
}

std::optional<Cursor> delete_enclosing(docx::Docx& document, Cursor const& caret, EnclosingKind kind)
{
    auto target = enclosing(document, caret, kind == EnclosingKind::Table ? docx::Kind::Tbl : docx::Kind::Tr);
    if (!target)
        return std::nullopt;
    if (kind == EnclosingKind::Row) {
        Cursor table = *target;
        table.path.pop();
        auto const* element = element_at(table, std::as_const(document));
        // Counts rows alone, since the table's properties and grid are children of it as well.
        auto rows = element ? std::ranges::count_if(*element->children(), [](docx::Element const& child) { return child.is(docx::Kind::Tr); }) : 0;
        if (rows <= 1)
            target = table;
    }
    // The target was cut back from the caret and still has its character offset and border, which
    // mean nothing for a row or table.
    target->char_i = 0;
    target->is_after_character = false;
    target->border.reset();
    return delete_element_at(document, *target);
}

// The dragged edge is first turned into a grid boundary, the number of grid columns to its left.
// The grid columns on both sides of it are then changed, followed by the cells that touch it in
// each row of the table. A pointer without a border, or outside a row, changes nothing.
void resize_table_column(docx::Docx& document, Cursor const& pointer, int32_t delta)
{
    auto* row = table_row_at(document, pointer);
    if (!row || pointer.path.depth == 0 || !pointer.border)
        return;
    // The pointer names a paragraph of the cell or, from the canvas, the cell itself.
    auto const cell_at = enclosing(document, pointer, docx::Kind::Tc);
    size_t const cell_index = cell_at ? cell_at->path.last() : pointer.path.offsets[pointer.path.depth - 1];
    int64_t boundary = 0;
    for (size_t i = 0; i < row->children.size() && i <= cell_index; ++i) {
        auto const* cell = row->children[i].as<docx::Tc>();
        if (!cell)
            continue;
        // The pointer's own cell counts unless its left edge is dragged. With spans 1, 2, 1 and
        // the pointer in the second cell, the right edge gives boundary 3 and the left edge gives
        // 1.
        if (i < cell_index || *pointer.border != BorderSide::Left)
            boundary += cell_span(*cell);
    }
    auto table_at = enclosing(document, pointer, docx::Kind::Tbl);
    auto* table = table_at ? element_at(*table_at, document)->as<docx::Tbl>() : nullptr;
    if (!table)
        return;
    auto* grid = table->tbl_grid();
    if (grid) {
        std::vector<docx::GridCol*> columns;
        for (auto& child : grid->children) {
            if (auto* column = child.as<docx::GridCol>())
                columns.push_back(column);
        }
        int64_t const count = static_cast<int64_t>(columns.size());
        // Added in 64 bits and clamped, so a large negative drag stops at zero instead of wrapping
        // round in the unsigned width.
        auto move_column = [&](int64_t column, int64_t by) {
            auto* held = columns[static_cast<size_t>(column)];
            held->w.set(docx::TwipsMeasure { static_cast<uint32_t>(std::clamp<int64_t>(int64_t(held->width()) + by, 0, UINT32_MAX)) });
        };
        bool walk = true;
        // No column lies before boundary 0, so the table's own width takes the change, counting
        // from zero if it has none.
        if (boundary == 0) {
            auto& properties = table->ensure_tbl_pr();
            auto* width = width_of(properties.children, docx::Kind::TblW);
            float now = width ? width->width() : 0.0f;
            properties.set_tbl_w(docx::TableWidth::make(std::max(0.0f, now + static_cast<float>(delta)), docx::ST_TblWidth::Dxa));
        } else if (boundary - 1 < count) {
            move_column(boundary - 1, delta);
        } else {
            // The boundary lies beyond the grid, so neither the grid nor the cells are touched.
            walk = false;
        }
        // The column after the edge gives up what the one before gained: columns of 3000, 3000,
        // 3000 with boundary 1 and a delta of 200 become 3200, 2800, 3000. At the table's right
        // edge there is no column after, and the grid grows or shrinks as a whole.
        if (walk && boundary < count)
            move_column(boundary, -int64_t(delta));
        if (walk) {
            // Rows can divide the grid differently, so cells are matched by the grid column where
            // they start or end, not by their index in the row.
            for (auto& child : table->children) {
                auto* table_row = child.as<docx::Tr>();
                if (!table_row)
                    continue;
                int64_t column = 0;
                for (auto& cell_element : table_row->children) {
                    auto* cell = cell_element.as<docx::Tc>();
                    if (!cell)
                        continue;
                    int64_t start = column;
                    column += cell_span(*cell);
                    // A cell that spans across the boundary matches neither test and keeps its
                    // width, since one of its columns gains what the other loses.
                    if (start == boundary && boundary < count)
                        add_to_cell_width(*cell, -delta);
                    else if (column == boundary)
                        add_to_cell_width(*cell, delta);
                    if (start > boundary)
                        break;
                }
            }
        }
    }
    // A table width of zero is dropped rather than stored. This runs for any edge, and also when
    // the table has no grid.
    if (auto* properties = table->tbl_pr()) {
        if (auto* width = width_of(properties->children, docx::Kind::TblW); width && width->width() == 0.0f)
            properties->remove_children(docx::Kind::TblW);
    }
}

void set_table_row_height(docx::Docx& document, Cursor const& pointer, int32_t height)
{
    // A cell's path has at least three levels (table, row, cell), so a shallower pointer can't
    // name one.
    if (pointer.path.depth < 2 || height < 0)
        return;
    // The row that holds the pointer's cell, whether the pointer names a paragraph of the cell
    // or the cell itself.
    auto enclosing_row = enclosing(document, pointer, docx::Kind::Tr);
    if (!enclosing_row)
        return;
    Cursor row_at = *enclosing_row;
    // The top edge of a row is the bottom edge of the one above, so the previous sibling is
    // resized. At index 0 there is none.
    if (pointer.border == BorderSide::Top) {
        if (row_at.path.last() == 0)
            return;
        --row_at.path.last();
    }
    auto* row = table_row_at(document, row_at);
    if (!row)
        return;
    auto& properties = row->ensure_tr_pr();
    // Changing just the value of the last height entry leaves its rule in place; a new entry is
    // made below when the row has none.
    for (auto it = properties.children.rbegin(); it != properties.children.rend(); ++it) {
        if (auto* existing = it->as<docx::TrHeight>()) {
            existing->val.set(docx::TwipsMeasure { static_cast<uint32_t>(height) });
            return;
        }
    }
    docx::TrHeight made;
    made.val.set(docx::TwipsMeasure { static_cast<uint32_t>(height) });
    properties.set_tr_height(std::move(made));
}

}
