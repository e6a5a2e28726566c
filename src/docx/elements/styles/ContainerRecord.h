#pragma once

#include "docx/core/Attribute.h"
#include "docx/core/Element.h"
#include "docx/core/ElementList.h"
#include "docx/core/SchemaOrder.h"
#include "docx/core/StartTag.h"

#include <span>
#include <string_view>
#include <vector>

namespace quarvel::docx {

class ElementReader;
class TextSink;

// The names of a kind's children in schema order, one slot each; names that share a place
// stand in one slot separated by blanks ("w:headerReference w:footerReference").
using ChildOrder = std::span<std::string_view const>;

// A record that keeps its children in one list in schema order, and every attribute it does
// not model, so that what it is read from is written back whole. Typed access finds a child
// by kind; a child set by an edit goes to its place in the schema order.
struct ContainerRecord {
    Attributes attributes;
    ElementList children;

    bool holds_anything() const { return !attributes.empty() || !children.empty(); }

    // The last child of a kind (the one that counts where the format allows one), or null.
    Element const* last_child(Kind) const;
    Element* last_child(Kind);
    template<typename Record>
    Record const* last() const
    {
        Element const* child = last_child(RecordKind<Record>::value);
        return child ? child->as<Record>() : nullptr;
    }
    template<typename Record>
    Record* last()
    {
        Element* child = last_child(RecordKind<Record>::value);
        return child ? child->as<Record>() : nullptr;
    }

    // Replaces the last child of the same kind, or inserts `child` at its place in `order`.
    Element& set_child(Element child, ChildOrder order);
    // Inserts `child` after the children that come before or with it in `order`.
    Element& insert_child(Element child, ChildOrder order);
    // Removes every child of a kind.
    void remove_children(Kind);

protected:
    // Every attribute kept, as written.
    void read_all_attributes(StartTag const&, ElementReader&);
    // Every child into `children`, put in the schema's order when read out of it.
    void read_children(StartTag const&, ElementReader&, Kind self);
    // The kept attributes, then " />" or the children and the end tag; the caller has written
    // "<name" and any typed attributes.
    stdx::ErrorOr<void> write_rest(TextSink&, std::string_view name) const;
    stdx::ErrorOr<void> write_whole(TextSink&, std::string_view name) const;
};

// The record interface of a kind that keeps all it holds: every attribute, every child.
template<typename Record>
struct KeptContainer : ContainerRecord {
    static Record read_attributes(StartTag const& tag, ElementReader& reader)
    {
        Record record;
        record.read_all_attributes(tag, reader);
        return record;
    }
    void read(StartTag const& tag, ElementReader& reader) { read_children(tag, reader, RecordKind<Record>::value); }
    stdx::ErrorOr<void> write(TextSink& sink) const { return write_whole(sink, kind_xml_name(RecordKind<Record>::value)); }
};

}
