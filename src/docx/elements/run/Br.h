#pragma once

#include "docx/core/StartTag.h"
#include "docx/elements/run/AttributeValue.h"
#include "docx/core/KeptAttributes.h"
#include "stdx/ErrorOr.h"

namespace quarvel::docx {

class ElementReader;
class TextSink;

// A break in a run (w:br): page, column or line (text wrapping, also when w:type is absent).
struct Br {
    OptionalAttribute<ST_BrType> type;
    // Every other attribute (w:clear among them), in order.
    KeptAttributes attributes;

    // A page break with no other attribute.
    static Br page();
    // The kind of break; a line break when w:type is absent or not understood.
    ST_BrType kind() const { return type ? type->value_or(ST_BrType::TextWrapping) : ST_BrType::TextWrapping; }

    static Br read_attributes(StartTag const&, ElementReader&);
    void read(StartTag const&, ElementReader&);
    stdx::ErrorOr<void> write(TextSink&) const;

    bool operator==(Br const&) const = default;
};

}
