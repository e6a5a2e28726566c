#pragma once

#include "cursor/Cursor.h"

#include <cstdint>
#include <optional>

namespace quarvel::cursor {

// Inserts a table of `rows` x `columns` in front of the caret's paragraph (inside a cell: a
// nested table): single borders, a grid of whole-twip columns filling the text width of the
// caret's section, or inside a cell the cell's (the last column takes the remainder), one empty paragraph per cell. Gives
// the start of the first cell; no rows or no columns, a caret that names no element, or one
// too deep for the cell's path to be named insert nothing and give the caret back.
Cursor insert_table(docx::Docx&, uint32_t rows, uint32_t columns, Cursor const& caret);

// Takes the element at a position out of its list with the notes and comments it references.
// Gives the start of the first paragraph of the same story at or after its place, else the
// last one before it; nothing when the position names no element.
std::optional<Cursor> delete_element_at(docx::Docx&, Cursor const& position);

// The row around a position (its own element included); null outside a table.
docx::Tr* table_row_at(docx::Docx&, Cursor const& position);

// DeleteTable and DeleteTableRow: the nearest enclosing table or row of the caret is deleted;
// deleting the only row of a table deletes the table. Nothing when there is none.
enum class EnclosingKind : uint8_t {
    Table,
    Row,
};
std::optional<Cursor> delete_enclosing(docx::Docx&, Cursor const& caret, EnclosingKind);

// A drag of a cell edge by `delta` twips: the grid boundary at that edge moves, with the widths
// of the cells on either side (the table's width for the left edge of the first column). No
// width goes below zero.
void resize_table_column(docx::Docx&, Cursor const& pointer, int32_t delta);

// Sets the height of the row of the pointer's cell (the row above for its top edge), keeping
// the height rule. A negative height changes nothing.
void set_table_row_height(docx::Docx&, Cursor const& pointer, int32_t height);

}
