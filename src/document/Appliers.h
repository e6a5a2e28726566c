#pragma once

#include "cursor/EditOp.h"
#include "cursor/Identity.h"
#include "document/History.h"
#include "docx/parts/Docx.h"

#include <optional>

namespace quarvel::document {

// Whether a request can be applied yet: the kinds whose operations the editing model has
// (line breaks typed at a caret, comments, footnotes and endnotes), a batch of such requests.
// Requests of other kinds are refused whole, never half applied.
bool can_apply(cursor::EditRequest const&);

// Applies a request that can_apply() accepts to a model at its stored target; decisions
// (a new comment's date) come from and go to the tape. The new caret or range, or nothing
// when the selection is to stay.
std::optional<cursor::EditTarget> apply_request(docx::Docx&, cursor::EditRequest const&, cursor::Identity const&, DecisionTape&);

}
