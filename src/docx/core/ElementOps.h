#pragma once

#include "docx/core/Element.h"
#include "docx/core/StartTag.h"

namespace quarvel::docx {

class ElementReader;

// Reads the element that `tag` opens as a record of `kind` (attribute step, then reading step).
Element read_element_as(Kind kind, StartTag const& tag, ElementReader& reader);

}
