#pragma once

#include "docx/core/Attribute.h"
#include "docx/core/Element.h"
#include "docx/core/ElementList.h"
#include "docx/core/StartTag.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quarvel::docx {

class ElementReader;
class TextSink;

// Character data or another markup item (CDATA, comment, processing instruction) kept in
// its place among an element's children, exactly as written.
struct TextPiece {
    enum class Form : uint8_t {
        Text,   // character data in escaped form
        Markup, // a whole markup item, delimiters included
    };
    // Index of the child this piece comes before (the child count when it comes last).
    uint32_t before_child { 0 };
    Form form { Form::Text };
    std::string raw;

    bool operator==(TextPiece const&) const = default;
};

// An element held whole: its name, attributes, children and text, written back as read.
// It is also the record of every kind whose typed record is not built yet.
struct GenericElement {
    std::string name;
    // The attributes exactly as the start tag holds them, from the blank after the name
    // (` a="1" b='&amp;'`): kept as one piece so reading and writing copy them in bulk.
    std::string raw_attributes;
    ElementList children;
    // Character data before the first child and before any other markup item, in escaped
    // form: the whole text of most elements, held without a piece of its own.
    std::string leading_text;
    // Every later text or markup item, in its place among the children.
    std::vector<TextPiece> texts;

    bool holds_content() const { return !children.empty() || !leading_text.empty() || !texts.empty(); }

    // Every attribute, name and raw value, in order.
    Attributes attributes() const;
    // The raw value of one attribute.
    std::optional<std::string_view> attribute(std::string_view name) const;
    // Replaces all attributes; values are stored escaped.
    void set_attributes(Attributes const&);
    void add_attribute(std::string_view name, std::string_view value);

    // The character data, every text piece joined in order (escaped form).
    std::string text() const;
    // Replaces all text pieces with one, before the first child.
    void set_text(std::string escaped);

    static GenericElement read_attributes(StartTag const&, ElementReader&);
    // The same, filling this record in place.
    void read_start_tag(StartTag const&, ElementReader&);
    // Reads the content up to the end tag. `self` is the element's kind (GenericElement for
    // an unrecognised name); it decides how children with shared names are read.
    void read(StartTag const&, ElementReader&, Kind self);
    // Writes the element; `self` decides whether an element holding nothing is closed
    // with " />" or with an end tag.
    stdx::ErrorOr<void> write(TextSink&, Kind self = Kind::GenericElement) const;
};

}
