#pragma once

#include "docx/core/Attribute.h"
#include "docx/core/Element.h"
#include "docx/core/ElementList.h"
#include "docx/core/GenericElement.h"
#include "docx/core/StartTag.h"
#include "docx/elements/table/ChildList.h"

#include <string_view>
#include <vector>

namespace quarvel::docx {

class ElementReader;
class TextSink;

// A property container (w:tblPr, w:trPr, w:tcPr, w:tblPrEx): every child in one list, every
// attribute as written. The list is in the schema's order: a file already in order stays as
// it is, one read out of order is put in order, a child the schema does not place stays
// behind the one before it, and a property set by an edit replaces the one in effect or goes
// in at its place. Typed access finds a child by kind.
struct PropertyList {
    ElementList children;
    Attributes attributes;

    // The last child of that name (the one in effect when a file repeats it), or null.
    Element const* find(std::string_view name) const { return last_named(children, name); }

    Element& put(Element element) { return put_child(children, std::move(element), *m_order); }
    bool remove(std::string_view name) { return remove_children(children, name); }

protected:
    explicit PropertyList(SchemaOrder const& order)
        : m_order(&order)
    {
    }

    // The set held as read (borders, margins) of `Record`'s kind in effect, added empty in its
    // place when missing.
    template<typename Record>
    Record& ensure_set()
    {
        if (auto* record = last_of<Record>(children))
            return *record;
        Record made;
        // The border and margin sets keep what they are read with as a generic element.
        made.name = std::string(kind_xml_name(RecordKind<Record>::value));
        return *put(Element::make<Record>(std::move(made))).template as<Record>();
    }

    void read_start(StartTag const&, ElementReader&);
    void read_content(StartTag const&, ElementReader&, Kind self);
    stdx::ErrorOr<void> write_list(TextSink&, Kind self) const;

private:
    SchemaOrder const* m_order;
};

// The record interface of the property container kind `Record`, built on `Base` (a
// PropertyList): every attribute and every child read, the children written in order.
template<typename Record, typename Base>
struct PropertyRecord : Base {
    static Record read_attributes(StartTag const& tag, ElementReader& reader)
    {
        Record record;
        record.read_start(tag, reader);
        return record;
    }
    void read(StartTag const& tag, ElementReader& reader) { this->read_content(tag, reader, RecordKind<Record>::value); }
    stdx::ErrorOr<void> write(TextSink& sink) const { return this->write_list(sink, RecordKind<Record>::value); }

protected:
    using Base::Base;
};

}
