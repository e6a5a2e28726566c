#pragma once

#include "docx/core/Attribute.h"
#include "docx/core/KeptAttributes.h"
#include "docx/core/Element.h"
#include "docx/core/ElementList.h"
#include "docx/core/StartTag.h"
#include "docx/core/TypedRecord.h"
#include "docx/elements/section/SectPr.h"
#include "docx/parts/Relationships.h"

#include <optional>
#include <vector>

namespace quarvel::docx {

class ElementReader;
class TextSink;

// The page background of a document, kept as read.
struct Background final : TypedContainer<Background> { };

// The block content of a document and its final section properties.
struct Body {
    ElementList children;
    // The last section's properties, always present.
    SectPr sect_pr;
    // Attributes of the start tag, kept as read.
    KeptAttributes attributes;

    Body();

    // A w:sectPr with an A4 page, margins of 1440, header and footer 708 and gutter 0.
    static SectPr default_section_properties();

    static Body read_attributes(StartTag const&, ElementReader&);
    void read(StartTag const&, ElementReader&);
    stdx::ErrorOr<void> write(TextSink&) const;
};

// The root of the main document part.
struct Document {
    Body body;
    std::optional<Background> background;
    KeptAttributes attributes;
    // The document part's relationships; headers and footers live in its `parts`.
    Relationships relationships;
    // Children of w:document other than the body and background, kept in place before the body.
    ElementList other_children;

    static Document read_attributes(StartTag const&, ElementReader&);
    void read(StartTag const&, ElementReader&);
    stdx::ErrorOr<void> write(TextSink&) const;
};

}
