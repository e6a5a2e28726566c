#pragma once

#include "docx/core/Diagnostic.h"
#include "docx/core/Element.h"

#include <optional>
#include <string_view>

namespace quarvel::docx {

// Reads a whole part: what comes before the root element (declaration, comments, white
// space) is passed over, and the root is read as the kind its name stands for. Nothing when
// the part has no root element (noted in the context's diagnostics).
std::optional<Element> read_part_element(std::string_view xml, ReadContext&);

// Writes an element and its subtree into a string (no declaration).
std::string write_element_to_string(Element const&);

}
