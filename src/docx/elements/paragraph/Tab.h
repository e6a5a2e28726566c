#pragma once

#include "docx/core/StartTag.h"
#include "docx/elements/run/AttributeValue.h"
#include "docx/core/KeptAttributes.h"
#include "stdx/ErrorOr.h"

namespace quarvel::docx {

class ElementReader;
class TextSink;

// A tab stop in w:tabs, or a tab character in a run (no attributes): its kind, its leader
// and its position in twentieths of a point (universal measures converted), each with its
// text as written.
struct Tab {
    OptionalAttribute<ST_TabJc> val;
    OptionalAttribute<ST_TabTlc> leader;
    OptionalAttribute<int32_t> pos;
    // Every other attribute, in order.
    KeptAttributes attributes;

    static Tab read_attributes(StartTag const&, ElementReader&);
    void read(StartTag const&, ElementReader&);
    // w:val, w:leader, w:pos, then the others; always an empty element.
    stdx::ErrorOr<void> write(TextSink&) const;

    bool operator==(Tab const&) const = default;
};

}
