#pragma once

#include "docx/core/TypedRecord.h"

namespace quarvel::docx {

// The properties of a run or of a paragraph mark (w:rPr), also of styles, numbering levels
// and document defaults. Every child is kept, in the schema's order (a paragraph mark's
// revision marks first); the typed properties are found by kind (`b()`, `sz()`, `r_fonts()`,
// ...), the last one where a file repeats one.
struct RPr final : TypedContainer<RPr> {
#define QUARVEL_PROPERTY(Record, field)                       \
    Record const* field() const { return last<Record>(); } \
    Record* field() { return last<Record>(); }
#include "docx/elements/run/RunProperties.def"
#undef QUARVEL_PROPERTY
};

}
