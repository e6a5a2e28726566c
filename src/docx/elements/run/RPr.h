#pragma once

#include "docx/core/Element.h"
#include "docx/core/ElementList.h"
#include "docx/core/StartTag.h"
#include "docx/core/KeptAttributes.h"
#include "docx/elements/run/PropertyContainer.h"

#include <vector>

namespace quarvel::docx {

class ElementReader;
class TextSink;

// The properties of a run or of a paragraph mark (w:rPr), also of styles, numbering levels
// and document defaults. Every child is kept in one list in the order read; the typed
// properties are found by kind (`b()`, `sz()`, `r_fonts()`, ...), and of a property read
// twice the later one is kept. Written in the schema's order (a paragraph mark's revision
// marks first), children the model cannot place behind the child before them.
struct RPr {
    ElementList children;
    KeptAttributes attributes;

#define QUARVEL_PROPERTY QUARVEL_DECLARE_PROPERTY_ACCESS
#define QUARVEL_PROPERTY_KIND(Record)
#define QUARVEL_PROPERTY_NAME(xml_name)
#include "docx/elements/run/RunProperties.def"
#undef QUARVEL_PROPERTY
#undef QUARVEL_PROPERTY_KIND
#undef QUARVEL_PROPERTY_NAME

    QUARVEL_DECLARE_PROPERTY_CONTAINER(RPr)
};

}
