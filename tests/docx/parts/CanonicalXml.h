#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quarvel::docx::test {

// An XML part reduced to what a round trip must keep: attribute order, quote style,
// empty-element spelling, the declaration and white space between elements are dropped;
// attribute values and text are compared unescaped.
struct CanonicalNode {
    std::string name;
    std::vector<std::pair<std::string, std::string>> attributes; // sorted by name
    struct Content {
        std::unique_ptr<CanonicalNode> element;
        std::string text;
    };
    std::vector<Content> content;
};

// Nothing when the part is not well-formed.
std::optional<CanonicalNode> canonicalize(std::string_view xml);

// Puts every element's content in one fixed order, so that two trees holding the same
// elements, attributes and text compare equal whatever the order of siblings.
void sort_element_children(CanonicalNode&);

// Empty when equal, else the path of the first differing element and what differs.
std::string first_difference(CanonicalNode const& expected, CanonicalNode const& actual);

}
