#pragma once

#include <string>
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

}
