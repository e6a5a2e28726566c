#pragma once

#include "comparison/TokenPackage.h"
#include "cursor/EditOp.h"

#include <span>
#include <string>
#include <vector>

namespace quarvel::comparison {

// The edit requests that turn the existing text into the replacement tokens: unchanged tokens
// keep their runs, changed ones are deleted and typed anew with the formatting at their place.
// The requests of later changes come first, so each one's positions still hold when it is
// applied in order. Text added at the end goes behind the last character, or at the start of
// the last paragraph when that one is empty; an empty existing text takes the replacement at
// the start of its first paragraph.
std::vector<cursor::EditRequest> edits_for_replacement(TokenPackage const& existing, std::span<std::string const> replacement);

}
