#pragma once

#include "docx/core/Attribute.h"
#include "docx/core/Element.h"
#include "docx/core/ElementList.h"
#include "docx/core/KeptAttributes.h"
#include "docx/core/StartTag.h"
#include "docx/core/Text.h"

#include <optional>
#include <string>
#include <string_view>

namespace quarvel::docx {

class ElementReader;
class TextSink;

// An element whose name no kind has, held whole: its name, attributes, children and text,
// written back as read.
//
// The same record without a name is a text node: character data, or a comment, CDATA
// section or processing instruction (delimiters included), kept in its place among the
// children of any container and written back verbatim.
struct GenericElement {
    // The qualified name as written; empty for a text node.
    Text name;
    KeptAttributes attributes;
    ElementList children;
    // Character data before the first child, in escaped form: the whole text of most elements.
    // Later pieces of text are text nodes among the children. For a text node, the piece.
    Text text;

    // A text node holding `raw` (escaped character data, or a whole markup item).
    static Element text_node(std::string_view raw);
    bool is_text_node() const { return name.empty(); }
    bool holds_content() const { return !children.empty() || !text.empty(); }

    // The stored value of one attribute.
    std::optional<std::string_view> attribute(std::string_view attribute_name) const { return attributes.find(attribute_name); }
    // Replaces all attributes; values are stored escaped.
    void set_attributes(Attributes const& list) { attributes = KeptAttributes::from(list); }
    void add_attribute(std::string_view attribute_name, std::string_view value) { attributes.append(attribute_name, value); }

    // The character data, every piece of text joined in order (escaped form).
    std::string joined_text() const;
    // Replaces every piece of text with one, before the first child.
    void set_text(std::string_view escaped);

    static GenericElement read_attributes(StartTag const&, ElementReader&);
    // Reads the content up to the end tag; children named as several kinds share are read as
    // under `self`.
    void read(StartTag const&, ElementReader&, Kind self = Kind::GenericElement);
    // The element, or the text of a text node.
    stdx::ErrorOr<void> write(TextSink&) const;
};

}
