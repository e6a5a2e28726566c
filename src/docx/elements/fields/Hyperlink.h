#pragma once

#include "docx/core/Attribute.h"
#include "docx/core/TypedRecord.h"

#include <string_view>

namespace quarvel::docx {

// A hyperlink around runs (w:hyperlink): to an address through the relationship r:id, or to a
// bookmark through w:anchor. Every attribute and child kept as read.
struct Hyperlink final : TypedContainer<Hyperlink> {
    // Stored values (escaped, as written).
    std::optional<std::string_view> relationship_id() const { return attributes.find("r:id"); }
    std::optional<std::string_view> anchor() const { return attributes.find("w:anchor"); }
    std::optional<std::string_view> tooltip() const { return attributes.find("w:tooltip"); }
    // From plain strings (a bookmark name, a tip the user typed), escaped once here.
    void set_anchor(std::string_view plain);
    void set_tooltip(std::string_view plain);
};

}
