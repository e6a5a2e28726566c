#pragma once

#include "docx/core/Attribute.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quarvel::docx {

// The value of that attribute as a decimal number; nothing when absent or unreadable.
std::optional<int64_t> decimal_attribute(Attributes const&, std::string_view name);

// A plain string (an author, an address) as a stored attribute value: escaped once, characters
// XML cannot hold dropped.
std::string escaped_attribute_value(std::string_view plain);

}
