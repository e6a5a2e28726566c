#pragma once

#include "cursor/Formatting.h"
#include "docx/core/ElementList.h"

#include <cstdint>

namespace quarvel::comparison {

// Blackline mode marks both kinds of change in black instead of blue and red.
enum class BlacklineMode : uint8_t {
    Off,
    On,
};

// The marks of inserted text: blue (black in blackline mode), bold, double underline, as a
// patch over the run properties a run has.
cursor::RunFormatPatch inserted_marks(BlacklineMode);

// The marks of deleted text on run properties: red (black in blackline mode), bold, struck.
void add_deleted_marks(docx::RPr&, BlacklineMode);

// Makes content copied out of the original ready to stand in the redline as deleted: every
// run and every paragraph mark keeps its own properties and takes the deleted marks. What may
// stand only once in a document (bookmarks, comment ranges, paragraph ids, section breaks)
// and proofing marks go; the field characters of a field whose begin and end are not both in
// the copy go too, its text staying.
void mark_deleted(docx::ElementList&, BlacklineMode);

// The paragraph mark's run properties, made empty first when there are none.
docx::RPr& mark_properties(docx::P&);

}
