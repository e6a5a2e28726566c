#pragma once

#include "docx/elements/run/ValueElement.h"
#include "docx/elements/run/ValueElementDeclaration.h"

namespace quarvel::docx {

// The toggles, sizes, kerning, character style, vertical alignment, highlight, underline and
// colour of a run: `val.val` as understood, `val.raw_val` as written, the other attributes in
// `val.other`. A toggle is on by `toggle_is_on(record.val)`.
#define QUARVEL_VALUE_ELEMENT QUARVEL_DECLARE_VALUE_ELEMENT
#include "docx/elements/run/RunValues.def"
#undef QUARVEL_VALUE_ELEMENT

}
