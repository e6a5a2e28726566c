#pragma once

#include "docx/core/StartTag.h"
#include "docx/core/KeptAttributes.h"
#include "stdx/ErrorOr.h"

#include <optional>
#include <string>

namespace quarvel::docx {

class ElementReader;
class TextSink;

// A piece of a run's text (w:t), held plain: references resolved on reading, the text
// escaped on writing.
struct T {
    // Set and read by the layout engine; never read from or written to a file.
    bool marked { false };
    // xml:space as written (escaped); absent when the tag has none.
    std::optional<std::string> space;
    std::string text;
    // Every other attribute, in order.
    KeptAttributes attributes;

    // A text from a plain string, without attributes.
    static T from_text(std::string text);

    static T read_attributes(StartTag const&, ElementReader&);
    // Every piece of character data (CDATA sections included) joined in order; a nested
    // element is passed over whole.
    void read(StartTag const&, ElementReader&);
    // xml:space as held, or "preserve" when none is held and the text starts or ends with
    // white space; the text escaped, characters that XML cannot hold dropped.
    stdx::ErrorOr<void> write(TextSink&) const;

    bool operator==(T const&) const = default;
};

}
