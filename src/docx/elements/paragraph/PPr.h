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

// The properties of a paragraph (w:pPr), also of styles, numbering levels and document
// defaults. Every child is kept in one list in the order read; the typed properties are
// found by kind (`jc()`, `ind()`, ...), and of a property read twice the later one is kept.
// Written in the schema's order, children the model cannot place behind the child before them.
struct PPr {
    ElementList children;
    KeptAttributes attributes;

#define QUARVEL_PROPERTY QUARVEL_DECLARE_PROPERTY_ACCESS
#define QUARVEL_PROPERTY_NAME(xml_name)
#include "docx/elements/paragraph/ParagraphProperties.def"
#undef QUARVEL_PROPERTY
#undef QUARVEL_PROPERTY_NAME

    QUARVEL_DECLARE_PROPERTY_CONTAINER(PPr)
};

}
