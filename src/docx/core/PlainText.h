#pragma once

#include "docx/core/Attribute.h"
#include "docx/core/KeptAttributes.h"
#include "docx/core/Element.h"
#include "docx/core/ElementList.h"
#include "docx/core/Kind.h"
#include "docx/core/RecordKinds.h"
#include "docx/core/StartTag.h"
#include "docx/core/Text.h"
#include "stdx/ErrorOr.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quarvel::docx {

class ElementReader;
class TextSink;

// Text held plain, as a field's instruction text or a deleted text: references resolved on
// reading, escaped on writing, every attribute kept.
struct PlainText {
    Text text;
    // Every attribute as written, xml:space among them.
    KeptAttributes attributes;
    // Elements nested in the text, each written back where it stood in it; any an edit adds
    // are written after the text.
    ElementList children;
    // Where each child read stood: the bytes of `text` before it, four bytes a child (empty
    // when none was read).
    Text child_offsets;

    bool operator==(PlainText const&) const = default;

protected:
    void read_start(StartTag const&, ElementReader&);
    // Every piece of character data (CDATA sections included) joined in order; a nested
    // element read as a child of `self`, its place in the text noted.
    void read_text(StartTag const&, ElementReader&, std::string_view name, Kind self);
    // The kept attributes, xml:space="preserve" added when there is none and the text starts
    // or ends with white space; the text escaped, characters XML cannot hold dropped, with
    // each child in its place.
    stdx::ErrorOr<void> write_text(TextSink&, std::string_view name) const;
};

// The record interface of a plain-text kind.
template<typename Record>
struct PlainTextKind : PlainText {
    static Record from_text(std::string_view text)
    {
        Record record;
        record.text = Text(text);
        return record;
    }
    static Record read_attributes(StartTag const& tag, ElementReader& reader)
    {
        Record record;
        record.read_start(tag, reader);
        return record;
    }
    void read(StartTag const& tag, ElementReader& reader) { read_text(tag, reader, tag.name, RecordKind<Record>::value); }
    stdx::ErrorOr<void> write(TextSink& sink) const { return write_text(sink, kind_xml_name(RecordKind<Record>::value)); }
};

}
