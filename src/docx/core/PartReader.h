#pragma once

#include "docx/core/Diagnostic.h"
#include "docx/core/Element.h"

#include <cassert>
#include <optional>
#include <string_view>

namespace quarvel::docx {

// Reads a whole part: what comes before the root element (declaration, comments, white
// space) is passed over, and the root is read as the kind its name stands for. Nothing when
// the part has no root element (noted in the context's diagnostics).
std::optional<Element> read_part_element(std::string_view xml, ReadContext&);

// An element the program builds from fixed XML of its own, which is well-formed and reads
// without diagnostics (asserted).
Element parse_fixed_element(std::string_view xml);
template<typename Record>
Record parse_fixed(std::string_view xml)
{
    Element element = parse_fixed_element(xml);
    assert(element.as<Record>());
    return std::move(*element.as<Record>());
}

// Writes an element and its subtree into a string (no declaration).
std::string write_element_to_string(Element const&);

}
