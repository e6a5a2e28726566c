#pragma once

#include "docx/parts/Docx.h"
#include "rendering/EditSummary.h"

#include <optional>

namespace quarvel::document {

// What turns `current` into `restored`, another model of the same document (one its history
// rebuilt for an undo or a redo): the body's blocks that differ, found by comparing the two
// bodies block by block from either end, when nothing outside those blocks differs (styles,
// settings, numbering, notes, comments, headers, footers, the last section's properties, the
// parts added) and no section ends among them. The blocks of `restored` that stand as in
// `current`, and its notes', comments', headers' and footers' blocks, take the ids they have
// in `current`, so that a layout of `current` holds for them. Nothing when the two differ
// elsewhere: the layout starts again.
std::optional<rendering::EditSummary> edit_between(docx::Docx const& current, docx::Docx& restored);

}
