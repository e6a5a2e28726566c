#pragma once

#include "docx/core/TypedRecord.h"

namespace quarvel::docx {

// The properties of a paragraph (w:pPr), also of styles, numbering levels and document
// defaults. Every child is kept, in the schema's order; the typed properties are found by
// kind (`jc()`, `ind()`, ...), the last one where a file repeats one.
struct PPr final : TypedContainer<PPr> {
#define QUARVEL_PROPERTY(Record, field)                       \
    Record const* field() const { return last<Record>(); } \
    Record* field() { return last<Record>(); }
#include "docx/elements/paragraph/ParagraphProperties.def"
#undef QUARVEL_PROPERTY
};

}
