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
#include <span>
#include <vector>

namespace quarvel::docx {

class ElementReader;
class TextSink;

// The page background of a document, kept as read.
struct Background final : TypedContainer<Background> { };

// Where a body's blocks come from while its part is written, in place of its own: slices of
// another body, each made as it is asked for, so that a copy of a large document is written
// without its whole body copied at once.
class BodySlices {
public:
    virtual ~BodySlices() = default;
    // The next blocks, in order; none once every block was given. An error ends the write.
    virtual stdx::ErrorOr<std::span<Element const>> next() = 0;
};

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
    // With `slices`, the blocks they give are written in place of `children`.
    stdx::ErrorOr<void> write(TextSink&, BodySlices* slices = nullptr) const;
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
    stdx::ErrorOr<void> write(TextSink&, BodySlices* body_slices = nullptr) const;
};

}
