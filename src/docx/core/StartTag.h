#pragma once

#include "xml/AttributeIterator.h"

#include <cstdint>
#include <string_view>

namespace quarvel::docx {

enum class TagForm : uint8_t {
    Open,  // <name ...> with content and an end tag to follow
    Empty, // <name .../>
};

// A start or empty-element tag as the readers see it; views into the part's bytes.
struct StartTag {
    std::string_view name;
    std::string_view raw_attributes;
    TagForm form { TagForm::Open };
    uint64_t offset { 0 };
    // The reader's masks of the attributes, when it classed the tag (see AttributeIterator).
    xml::ClassedAttributes const* classed { nullptr };

    bool is_empty() const { return form == TagForm::Empty; }
};

}
