#pragma once

#include "docx/elements/run/ValueElement.h"
#include "docx/elements/run/ValueElementDeclaration.h"

namespace quarvel::docx {

// The section toggles (title page, form protection, no endnote, right-to-left section and
// gutter): `val.val` as understood, `val.raw_val` as written ("0", "on", "True" all come back
// as read), the other attributes in `val.other`. On by `toggle_is_on(record.val)`.
#define QUARVEL_VALUE_ELEMENT QUARVEL_DECLARE_VALUE_ELEMENT
#include "docx/elements/section_details/SectionToggles.def"
#undef QUARVEL_VALUE_ELEMENT

}
