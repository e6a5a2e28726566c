#pragma once

#include "docx/core/StartTag.h"
#include "docx/elements/run/AttributeValue.h"
#include "docx/core/KeptAttributes.h"
#include "stdx/ErrorOr.h"

namespace quarvel::docx {

class ElementReader;
class TextSink;

// The indentation of a paragraph (w:ind). Measures in twentieths of a point (universal
// measures converted), the `_chars` values in hundredths of a character width; each field
// is absent when its attribute is, and holds its text as written.
struct Ind {
    OptionalAttribute<int32_t> start;
    OptionalAttribute<int64_t> start_chars;
    OptionalAttribute<int32_t> end;
    OptionalAttribute<int64_t> end_chars;
    OptionalAttribute<int32_t> left;
    OptionalAttribute<int64_t> left_chars;
    OptionalAttribute<int32_t> right;
    OptionalAttribute<int64_t> right_chars;
    OptionalAttribute<int32_t> hanging;
    OptionalAttribute<int64_t> hanging_chars;
    OptionalAttribute<int32_t> first_line;
    OptionalAttribute<int64_t> first_line_chars;
    // Every other attribute, in order.
    KeptAttributes attributes;

    static Ind read_attributes(StartTag const&, ElementReader&);
    void read(StartTag const&, ElementReader&);
    // The typed attributes in the order above, then the others; always an empty element.
    stdx::ErrorOr<void> write(TextSink&) const;

    bool operator==(Ind const&) const = default;
};

}
