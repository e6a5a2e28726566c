#pragma once

#include "docx/core/Attribute.h"
#include "docx/core/StartTag.h"

#include <optional>
#include <string_view>

namespace quarvel::docx {

class ElementReader;

// Every attribute of a start tag as written, in order, held in one allocation.
Attributes read_kept_attributes(StartTag const&, ElementReader&);

// The stored value of the first attribute of that name; nothing when there is none.
std::optional<std::string_view> find_attribute(Attributes const&, std::string_view name);

// Replaces the value of the first attribute of that name, or appends the attribute.
// `stored_value` is held as written in a file (escaped form).
void set_attribute(Attributes&, std::string_view name, std::string_view stored_value);

// Removes every attribute of that name.
void remove_attribute(Attributes&, std::string_view name);

}
