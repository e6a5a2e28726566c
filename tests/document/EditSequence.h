#pragma once

#include "cursor/EditOp.h"
#include "docx/parts/Docx.h"

#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace quarvel::document::test {

// Real positions of a model: every character gap of the paragraphs (tables and text boxes
// included) of the body, of the footnotes and endnotes that are no separators and of the
// comments.
std::vector<cursor::Cursor> edit_positions(docx::Docx const&);

// One random request of any of the edit kinds (`kind`, 0 to 26, as EditOp tags them), at a
// caret or over a range of real positions of the model.
cursor::EditRequest random_request(std::mt19937_64&, docx::Docx const&, size_t kind);
// The same of a random kind.
cursor::EditRequest random_request(std::mt19937_64&, docx::Docx const&);

// A further check of the live model after a sequence, given the base's bytes: its problem, or
// empty.
using SequenceCheck = std::function<std::string(docx::Docx const& live, std::string const& base)>;

struct SequenceOptions {
    uint64_t seed { 0 };
    size_t steps { 0 };
    // Every request of this kind; of random kinds when absent.
    std::optional<size_t> kind;
    SequenceCheck check;
    // The document as the loader hands one over: opened from its saved bytes, which its
    // history's base is read from again.
    bool base_from_package { false };
};

// The problem a sequence of random requests (with undo and redo between them) shows, as
// "step n (kind k): ..."; empty when replay, undo to the base and redo to the end all give the
// same bytes as the live model, the base is still what it was and the check (when given) finds
// nothing.
std::string check_edit_sequence(docx::Docx model, SequenceOptions const&);

}
