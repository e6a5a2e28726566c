#pragma once

#include "docx/core/AttributeSteps.h"
#include "docx/core/StartTag.h"
#include "stdx/ErrorOr.h"

namespace quarvel::docx {

class ElementReader;
class TextSink;

// The outline level (w:outlineLvl) and the HTML division id (w:divId): `val.val` the number as
// understood (any signed 64-bit value), `val.raw_val` as written, the other attributes in
// `val.other`. A text that is no number is written back as read.
#define QUARVEL_NUMBER_ELEMENT(Record, xml_name)                        \
    struct Record final {                                               \
        ValAttribute<int64_t> val;                                      \
                                                                        \
        static Record read_attributes(StartTag const&, ElementReader&); \
        void read(StartTag const&, ElementReader&);                     \
        stdx::ErrorOr<void> write(TextSink&) const;                     \
        int64_t number() const { return val.value_or(0); }             \
    };
#include "docx/elements/paragraph/ParagraphNumbers.def"
#undef QUARVEL_NUMBER_ELEMENT

}
