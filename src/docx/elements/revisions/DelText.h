#pragma once

#include "docx/elements/fields/PlainText.h"

namespace quarvel::docx {

// The text of a deleted run (w:delText), held plain.
struct DelText final : PlainTextKind<DelText> { };

}
