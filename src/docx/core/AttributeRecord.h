#pragma once

#include "docx/core/Attribute.h"
#include "docx/core/Kind.h"
#include "docx/core/RecordKinds.h"
#include "docx/core/StartTag.h"
#include "stdx/ErrorOr.h"

#include <optional>
#include <string_view>

namespace quarvel::docx {

class ElementReader;
class TextSink;

// A record that keeps every attribute of its start tag, as written and in order, and reads
// the ones it models from that list: a value it cannot interpret is still written back as
// read, and namespace declarations stay where they stood.
struct AttributeRecord {
    Attributes attributes;

    // The stored value (references unexpanded) of the first attribute of that name.
    std::optional<std::string_view> attribute(std::string_view name) const;

protected:
    void read_start(StartTag const&, ElementReader&);
    // The leaf loop: the content is passed over, nested elements whole.
    static void read_leaf_content(StartTag const&, ElementReader&);
    // "<name", the attributes, " />".
    stdx::ErrorOr<void> write_leaf(TextSink&, std::string_view name) const;

    template<typename Record>
    static Record read_start_as(StartTag const& tag, ElementReader& reader)
    {
        Record record;
        record.read_start(tag, reader);
        return record;
    }
};

// The record interface of a leaf kind whose record is `Base` (an AttributeRecord): always
// written self-closing.
template<typename Record, typename Base = AttributeRecord>
struct LeafKind : Base {
    static Record read_attributes(StartTag const& tag, ElementReader& reader) { return Base::template read_start_as<Record>(tag, reader); }
    void read(StartTag const& tag, ElementReader& reader) { Base::read_leaf_content(tag, reader); }
    stdx::ErrorOr<void> write(TextSink& sink) const { return Base::write_leaf(sink, kind_xml_name(RecordKind<Record>::value)); }
};

}
