#pragma once

#include "docx/core/AttributeSteps.h"
#include "docx/core/StartTag.h"
#include "docx/core/WordTypes.h"
#include "stdx/ErrorOr.h"

#include <optional>

namespace quarvel::docx {

class ElementReader;
class TextSink;

// The vertical alignment of a cell's (or a section's) content (w:vAlign).
struct VAlign {
    // w:val and every other attribute, as written.
    ValAttribute<std::string> val;

    static VAlign make(ST_VerticalJc);

    // w:val understood: top for a word that is no alignment; nothing when absent.
    std::optional<ST_VerticalJc> value() const;

    static VAlign read_attributes(StartTag const&, ElementReader&);
    void read(StartTag const&, ElementReader&);
    stdx::ErrorOr<void> write(TextSink&) const;
};

}
