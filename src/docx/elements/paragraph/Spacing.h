#pragma once

#include "docx/core/StartTag.h"
#include "docx/elements/run/AttributeValue.h"
#include "docx/core/KeptAttributes.h"
#include "stdx/ErrorOr.h"

namespace quarvel::docx {

class ElementReader;
class TextSink;

// The spacing of a paragraph (w:spacing), also the character spacing of run properties,
// whose w:val is one of the other attributes. Space in twentieths of a point (universal
// measures converted), `_lines` in hundredths of a line; `line` in 240ths of a line under
// the rule auto, else in twentieths of a point. Each field holds its text as written.
struct Spacing {
    OptionalAttribute<uint32_t> before;
    OptionalAttribute<uint32_t> before_lines;
    OptionalAttribute<OnOff> before_autospacing;
    OptionalAttribute<uint32_t> after;
    OptionalAttribute<uint32_t> after_lines;
    OptionalAttribute<OnOff> after_autospacing;
    OptionalAttribute<int32_t> line;
    OptionalAttribute<ST_LineSpacingRule> line_rule;
    // Every other attribute, in order.
    KeptAttributes attributes;

    static Spacing read_attributes(StartTag const&, ElementReader&);
    void read(StartTag const&, ElementReader&);
    // The typed attributes in the order above, then the others; always an empty element.
    stdx::ErrorOr<void> write(TextSink&) const;

    bool operator==(Spacing const&) const = default;
};

}
