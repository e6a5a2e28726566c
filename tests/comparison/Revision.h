#pragma once

#include "cursor/EditOp.h"
#include "docx/parts/Docx.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace quarvel::test {

// A seeded revision of a token sequence, as an editor would make one: `edits` changes at
// scattered places, in turn a word replaced, a token deleted, a word inserted and a run of 40
// tokens moved elsewhere.
std::vector<std::string> revised_tokens(std::vector<std::string> tokens, uint64_t seed, size_t edits = 300);

// Carries out replacement edits on a model with the editing model's operations, in order: a
// range deletion removes the range, typed text is inserted at its caret.
void apply_replacement_edits(docx::Docx&, std::span<cursor::EditRequest const>);

// A document whose body is revised like revised_tokens() revises its tokens.
docx::Docx revised_document(docx::Docx const&, uint64_t seed, size_t edits = 300);

}
