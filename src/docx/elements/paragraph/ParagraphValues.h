#pragma once

#include "docx/elements/run/ValueElement.h"
#include "docx/elements/run/ValueElementDeclaration.h"

namespace quarvel::docx {

// The paragraph style reference, the justification and the paragraph toggles: `val.val` as
// understood, `val.raw_val` as written, the other attributes in `val.other`. A toggle is on
// by `toggle_is_on(record.val)`; a justification not understood is left (`jc_or_left`).
#define QUARVEL_VALUE_ELEMENT QUARVEL_DECLARE_VALUE_ELEMENT
#include "docx/elements/paragraph/ParagraphValues.def"
#undef QUARVEL_VALUE_ELEMENT

}
