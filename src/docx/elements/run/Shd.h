#pragma once

#include "docx/core/StartTag.h"
#include "docx/elements/run/AttributeValue.h"
#include "docx/core/KeptAttributes.h"
#include "stdx/ErrorOr.h"

namespace quarvel::docx {

class ElementReader;
class TextSink;

// The shading of a run, paragraph, table or cell (w:shd): the pattern, the pattern colour
// and the fill colour, each colour with its theme colour, tint and shade. Each field holds
// its text as written; a value that cannot be read is written back as it was.
struct Shd {
    OptionalAttribute<ST_Shd> val;
    OptionalAttribute<HexColor> color;
    OptionalAttribute<ST_ThemeColor> theme_color;
    OptionalAttribute<uint8_t> theme_tint;
    OptionalAttribute<uint8_t> theme_shade;
    OptionalAttribute<HexColor> fill;
    OptionalAttribute<ST_ThemeColor> theme_fill;
    OptionalAttribute<uint8_t> theme_fill_tint;
    OptionalAttribute<uint8_t> theme_fill_shade;
    // Every other attribute, in order.
    KeptAttributes attributes;

    static Shd read_attributes(StartTag const&, ElementReader&);
    void read(StartTag const&, ElementReader&);
    // The typed attributes in the order above, then the others; always an empty element.
    stdx::ErrorOr<void> write(TextSink&) const;

    bool operator==(Shd const&) const = default;
};

}
