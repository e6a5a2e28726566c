#pragma once

#include "docx/core/Element.h"
#include "docx/core/StartTag.h"

namespace quarvel::docx {

class ElementReader;

// Reads the element that `tag` opens as a record of `kind` (attribute step, then reading step).
Element read_element_as(Kind kind, StartTag const& tag, ElementReader& reader);

struct GenericElement;

// An element of `kind` held as a generic record; `kind` must be one read whole.
Element make_generic_element(Kind kind, GenericElement&& record);

// Whether elements of `kind` are held as generic records.
bool kind_is_generic(Kind kind);

}
