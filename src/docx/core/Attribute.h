#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quarvel::docx {

// An attribute kept without modelling: its qualified name as written and its raw value
// (the characters between the quotes, references unexpanded).
struct Attribute {
    std::string name;
    std::string value;

    bool operator==(Attribute const&) const = default;
};

using Attributes = std::vector<Attribute>;

// The stored value of the first attribute of that name; nothing when there is none.
std::optional<std::string_view> find_attribute(Attributes const&, std::string_view name);

// A plain string (an author, an address) as a stored attribute value: escaped once, characters
// XML cannot hold dropped.
std::string escaped_attribute_value(std::string_view plain);

// Replaces the value of the first attribute of that name, or appends the attribute.
// `stored_value` is held as written in a file (escaped form).
void set_attribute(Attributes&, std::string_view name, std::string_view stored_value);

}
