#pragma once

#include "docx/parts/Docx.h"

#include <cstdint>
#include <string>
#include <vector>

namespace quarvel::test {

// A seeded revision of a token sequence, as an editor would make one: `edits` changes at
// scattered places, in turn a word replaced, a token deleted, a word inserted and a run of 40
// tokens moved elsewhere.
std::vector<std::string> revised_tokens(std::vector<std::string> tokens, uint64_t seed, size_t edits = 300);

// A document whose body is revised like revised_tokens() revises its tokens, by replacement
// edits applied through the edit transaction.
docx::Docx revised_document(docx::Docx const&, uint64_t seed, size_t edits = 300);

}
