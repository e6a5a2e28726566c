#pragma once

#include "docx/core/StartTag.h"
#include "docx/core/KeptAttributes.h"
#include "stdx/ErrorOr.h"

namespace quarvel::docx {

class ElementReader;
class TextSink;

// Where the application that last laid the document out broke the page (w:lastRenderedPageBreak).
struct LastRenderedPageBreak {
    // Its attributes, if a file gives it any.
    KeptAttributes attributes;

    static LastRenderedPageBreak read_attributes(StartTag const&, ElementReader&);
    void read(StartTag const&, ElementReader&);
    stdx::ErrorOr<void> write(TextSink&) const;

    bool operator==(LastRenderedPageBreak const&) const = default;
};

}
