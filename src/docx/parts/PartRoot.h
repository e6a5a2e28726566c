#pragma once

#include "docx/core/Attribute.h"
#include "docx/core/KeptAttributes.h"
#include "docx/core/Element.h"
#include "docx/core/ElementList.h"
#include "docx/core/StartTag.h"
#include "docx/parts/Relationships.h"

#include <vector>

namespace quarvel::docx {

class ElementReader;
class TextSink;

// The root of a part that carries relationships of its own: its attributes (namespace
// declarations among them), its children and the part's relationships.
struct PartRoot {
    ElementList children;
    KeptAttributes attributes;
    Relationships relationships;

protected:
    void read_root(StartTag const&, ElementReader&, Kind self);
    stdx::ErrorOr<void> write_root(TextSink&, Kind self) const;
};

#define QUARVEL_PART_ROOT(Record)                                                                \
    struct Record final : PartRoot {                                                             \
        static Record read_attributes(StartTag const&, ElementReader&);                          \
        void read(StartTag const& tag, ElementReader& reader) { read_root(tag, reader, Kind::Record); } \
        stdx::ErrorOr<void> write(TextSink& sink) const { return write_root(sink, Kind::Record); }     \
    };

QUARVEL_PART_ROOT(Footnotes)
QUARVEL_PART_ROOT(Endnotes)
QUARVEL_PART_ROOT(Hdr)
QUARVEL_PART_ROOT(Ftr)
QUARVEL_PART_ROOT(Comments)

#undef QUARVEL_PART_ROOT

// The part root an element holds (notes, comments, font table, header or footer), or null.
PartRoot* as_part_root(Element&);
PartRoot const* as_part_root(Element const&);

}
