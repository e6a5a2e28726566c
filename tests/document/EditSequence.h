#pragma once

#include "cursor/EditOp.h"
#include "docx/parts/Docx.h"

#include <random>
#include <string>
#include <vector>

namespace quarvel::document::test {

// Real positions of a model: every character gap of the paragraphs of the body, the footnotes
// that are no separators and the comments.
std::vector<cursor::Cursor> edit_positions(docx::Docx const&);

// One random request of the kinds the editor applies, at real positions of the model.
cursor::EditRequest random_request(std::mt19937_64&, docx::Docx const&);

// The problem a sequence of `steps` random requests (with undo and redo between them) shows, as
// "step n: ..."; empty when replay, undo to the base and redo to the end all give the same
// bytes as the live model.
std::string check_edit_sequence(docx::Docx model, uint64_t seed, size_t steps);

}
