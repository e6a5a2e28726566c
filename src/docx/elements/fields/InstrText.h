#pragma once

#include "docx/elements/fields/PlainText.h"

namespace quarvel::docx {

// The instruction text of a complex field (w:instrText), held plain.
struct InstrText final : PlainTextKind<InstrText> { };

}
