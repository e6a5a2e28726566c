#pragma once

#include "docx/core/Element.h"
#include "docx/core/ElementSlot.h"
#include "docx/core/ElementList.h"
#include "docx/core/StartTag.h"

#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace quarvel::docx {

class ElementReader;
class TextSink;

// The content of an element with properties of its own (a paragraph and its w:pPr, a run and
// its w:rPr): the properties, which are written first wherever they stood, and the children.
struct PropertiesAndContent {
    // The child loop of the element `self`: a child of `properties_kind` becomes the
    // properties (a later one replaces an earlier one), every other child goes to `children`.
    static void read(StartTag const&, ElementReader&, Kind self, Kind properties_kind, ElementSlot& properties,
        ElementList& children);
    // ">", the properties, the children and the end tag.
    static stdx::ErrorOr<void> write(TextSink&, std::string_view name, ElementSlot const& properties,
        std::span<Element const> children);
};

}
