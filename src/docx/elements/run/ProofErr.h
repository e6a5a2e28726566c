#pragma once

#include "docx/core/StartTag.h"
#include "docx/elements/run/AttributeValue.h"
#include "docx/core/KeptAttributes.h"
#include "stdx/ErrorOr.h"

namespace quarvel::docx {

class ElementReader;
class TextSink;

// The start or end of a range that proofing flagged (w:proofErr).
struct ProofErr {
    OptionalAttribute<ST_ProofErr> type;
    // Every other attribute, in order.
    KeptAttributes attributes;

    static ProofErr read_attributes(StartTag const&, ElementReader&);
    void read(StartTag const&, ElementReader&);
    stdx::ErrorOr<void> write(TextSink&) const;

    bool operator==(ProofErr const&) const = default;
};

}
