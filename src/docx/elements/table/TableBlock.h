#pragma once

#include "docx/core/Attribute.h"
#include "docx/core/BlockId.h"
#include "docx/core/Element.h"
#include "docx/core/ElementList.h"
#include "docx/core/ElementWriter.h"
#include "docx/core/StartTag.h"
#include "docx/elements/table/ChildList.h"

#include <vector>

namespace quarvel::docx {

class ElementReader;
class TextSink;

// What a table, a row and a cell share: a runtime block id (never written), every child
// (properties, rows or cells, and whatever stands among them) and every attribute as written.
struct TableBlock {
    BlockIdentity block_id;
    ElementList children;
    Attributes attributes;

protected:
    // The attribute step: the block id is drawn first, then the attributes are taken.
    void start(StartTag const&, ElementReader&);
    // Reads the children, then puts those read out of order in order.
    void read_content(StartTag const&, ElementReader&, Kind self, SchemaOrder const&);

    // The child of `Record`'s kind in effect, added empty in its place when missing.
    template<typename Record>
    Record& ensure(SchemaOrder const& order)
    {
        if (auto* record = last_of<Record>(children))
            return *record;
        return *put_child(children, Element::make<Record>(), order).template as<Record>();
    }
};

// The record interface of the block kind `Record` (whose `order` places its children).
template<typename Record>
struct TableBlockRecord : TableBlock {
    // A copy with fresh ids, its own and those of the blocks inside.
    Record clone_with_new_id() const { return Record(static_cast<Record const&>(*this)); }

    static Record read_attributes(StartTag const& tag, ElementReader& reader)
    {
        Record record;
        record.start(tag, reader);
        return record;
    }
    void read(StartTag const& tag, ElementReader& reader) { read_content(tag, reader, RecordKind<Record>::value, Record::order); }
    stdx::ErrorOr<void> write(TextSink& sink) const
    {
        constexpr Kind kind = RecordKind<Record>::value;
        return write_container(sink, kind, kind_xml_name(kind), attributes, children);
    }
};

}
