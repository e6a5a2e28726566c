#pragma once

#include "docx/core/Element.h"
#include "docx/core/Typed.h"

#include <optional>
#include <string_view>

namespace quarvel::docx {

// The style id that a w:pStyle, w:rStyle or w:tblStyle names (w:val as written, empty when it
// has none); nothing for an element of another kind.
std::optional<std::string_view> style_reference(Element const&);
// The w:val of a style reference as written; empty when it has none.
std::string_view style_id_of(Typed<Text> const&);

}
