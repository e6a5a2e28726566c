#pragma once

#include "docx/core/Element.h"
#include "docx/core/ElementSlot.h"
#include "docx/core/ElementList.h"
#include "docx/core/StartTag.h"
#include "docx/core/KeptAttributes.h"

#include <optional>
#include <string>
#include <vector>

namespace quarvel::docx {

class ElementReader;
class TextSink;

// A run (w:r): its content in document order (texts, tabs, breaks, field characters,
// references, drawings, ...) and its properties held apart.
struct R {
    ElementList children;
    // Every attribute, in order.
    KeptAttributes attributes;

    // The run properties (w:rPr), or null.
    RPr const* rpr() const;
    RPr* rpr();
    // The properties, made empty first when there are none.
    RPr& ensure_rpr();
    void set_rpr(RPr);
    void clear_rpr() { m_rpr.reset(); }

    // Appends a w:t holding the plain text, without attributes.
    void add_text(std::string text);
    void add_t(T);

    static R read_attributes(StartTag const&, ElementReader&);
    // The child loop; a w:rPr becomes the properties (of two, the later one).
    void read(StartTag const&, ElementReader&);
    // The attributes, the properties, the children; never an empty element.
    stdx::ErrorOr<void> write(TextSink&) const;

private:
    ElementSlot m_rpr;
};

}
