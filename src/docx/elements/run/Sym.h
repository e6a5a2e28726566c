#pragma once

#include "docx/core/StartTag.h"
#include "docx/elements/run/AttributeValue.h"
#include "docx/core/KeptAttributes.h"
#include "stdx/ErrorOr.h"

#include <optional>
#include <string>

namespace quarvel::docx {

class ElementReader;
class TextSink;

// A symbol character in a run (w:sym): the font's name (as written) and the character's
// code, four hexadecimal digits.
struct Sym {
    std::optional<std::string> font;
    OptionalAttribute<uint16_t> char_code;
    // Every other attribute, in order.
    KeptAttributes attributes;

    // The code for layout and plain text; 0 when absent or not understood.
    uint16_t code() const { return char_code ? char_code->value_or(0) : 0; }

    static Sym read_attributes(StartTag const&, ElementReader&);
    void read(StartTag const&, ElementReader&);
    stdx::ErrorOr<void> write(TextSink&) const;

    bool operator==(Sym const&) const = default;
};

}
