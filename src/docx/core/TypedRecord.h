#pragma once

#include "docx/core/BlockId.h"
#include "docx/core/ChildOrder.h"
#include "docx/core/Element.h"
#include "docx/core/ElementList.h"
#include "docx/core/ElementReader.h"
#include "docx/core/ElementWriter.h"
#include "docx/core/KeptAttributes.h"
#include "docx/core/RecordKinds.h"
#include "docx/core/StartTag.h"
#include "docx/core/Typed.h"
#include "stdx/Bytes.h"
#include "stdx/ErrorOr.h"

#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

namespace quarvel::docx {

class TextSink;

// The record shapes of the element model (docs/element-records.md). A record lists its typed
// attributes once, each a Typed<T> field, in the order they are written:
//
//     template<typename Self, typename Visit>
//     static void fields(Self& self, Visit&& visit)
//     {
//         visit("w:type", self.style_type);
//         visit("w:styleId", self.style_id);
//     }
//
// The first attribute of each listed name goes to its field; every other attribute, a repeated
// name included, is kept as written in `attributes` and written after the typed ones.

// Whether a record lists typed fields.
template<typename Record>
concept HasFields = requires(Record& record) { Record::fields(record, [](std::string_view, auto&) {}); };

// Whether an attribute's name is that of a field. Inlined, the field's name is a constant:
// names of up to sixteen bytes are then compared by two loads each, the last bytes (where
// the names of one record differ) first.
[[gnu::always_inline]] inline bool is_field_name(std::string_view name, std::string_view field_name)
{
    size_t size = field_name.size();
    if (name.size() != size)
        return false;
    return stdx::same_short_bytes(name.data(), field_name.data(), size);
}

// The attribute step of a record with typed fields: an attribute of a listed name goes to its
// field (the first of that name only); true when it was taken. The visit is inlined whole, so
// that the names are matched in place and the fields after the first match are passed over.
template<typename Record>
[[gnu::flatten]] bool take_field(Record& record, std::string_view name, std::string_view value)
{
    bool matched = false;
    bool taken = false;
    if constexpr (HasFields<Record>) {
        Record::fields(record, [&](std::string_view field_name, auto& field) {
            if (matched || !is_field_name(name, field_name))
                return;
            matched = true;
            if (!field.present()) {
                field.read_into_absent(value);
                taken = true;
            }
        });
    }
    return taken;
}

// Reads the attributes of a new record (fields absent, nothing kept) into it.
template<typename Record>
void read_fields(StartTag const& tag, ElementReader& reader, Record& record)
{
    if (tag.raw_attributes.empty())
        return;
    // take_field takes nothing for a record without typed fields: every attribute is kept.
    KeptAttributes::Gatherer kept(tag.raw_attributes);
    reader.for_each_attribute(tag, [&](xml::RawAttribute const& attribute) {
        if (!take_field(record, attribute.name, attribute.value))
            kept.keep(attribute);
    });
    if (kept.holds_any())
        record.attributes = kept.finish_kept(reader.kept_texts());
}

// "<name", the typed attributes present, then the kept ones; the caller closes the tag.
template<typename Record>
void write_start_with_fields(TextSink& sink, std::string_view name, Record const& record)
{
    write_start(sink, name);
    if constexpr (HasFields<Record>)
        Record::fields(record, [&](std::string_view field_name, auto const& field) { field.write(sink, field_name); });
    record.attributes.write(sink);
}

// The leaf loop: what the element holds is passed over, nested elements whole.
void read_leaf_content(StartTag const&, ElementReader&);
// The child loop of a container kind (see ElementReader::read_children).
inline void read_child_list(StartTag const& tag, ElementReader& reader, Kind self, ElementList& children)
{
    reader.read_children(tag, self, children);
}
// The attributes and children of a repeated element join those of the one held.
void absorb_repeat(Kind, KeptAttributes& attributes, ElementList& children, KeptAttributes&& later_attributes, ElementList&& later_children);
// After the start tag and its attributes: " />" for an element that holds nothing (unless its
// kind always writes its end tag), else ">", the children in schema order and the end tag.
stdx::ErrorOr<void> write_children_and_close(TextSink&, Kind self, std::span<Element const> children);

// The attributes a record keeps without modelling them.
struct KeptAttributesField {
    KeptAttributes attributes;

    bool operator==(KeptAttributesField const&) const = default;
};

// A leaf whose attributes are typed fields (none, for a kind whose attributes are only kept):
// what it holds is passed over; it is written as an empty element. `Base` holds the fields
// and `attributes` where several kinds share one shape (the border sides).
template<typename Record, typename Base = KeptAttributesField>
struct TypedLeaf : Base {
    // The stored value of a kept attribute.
    std::optional<std::string_view> attribute(std::string_view name) const { return this->attributes.find(name); }

    static Record read_attributes(StartTag const& tag, ElementReader& reader)
    {
        Record record;
        read_fields(tag, reader, record);
        return record;
    }
    void read(StartTag const& tag, ElementReader& reader)
    {
        if (!tag.is_empty())
            read_leaf_content(tag, reader);
    }
    stdx::ErrorOr<void> write(TextSink& sink) const
    {
        write_start_with_fields(sink, kind_xml_name(RecordKind<Record>::value), static_cast<Record const&>(*this));
        write_empty_close(sink);
        return sink.status();
    }

    bool operator==(TypedLeaf const&) const = default;
};

// A container whose attributes are typed fields (none, for a kind kept whole): every child
// kept, in the schema's order, with its text; typed access finds a child by kind.
template<typename Record>
struct TypedContainer {
    KeptAttributes attributes;
    ElementList children;

    bool holds_anything() const { return !attributes.empty() || !children.empty(); }
    std::optional<std::string_view> attribute(std::string_view name) const { return attributes.find(name); }

    // The last child of a record type (the one in effect where a file repeats it), or null.
    template<typename Child>
    Child const* last() const
    {
        return last_of<Child>(children);
    }
    template<typename Child>
    Child* last()
    {
        return last_of<Child>(children);
    }
    // Replaces the last child of the same kind (name), or inserts it at its place.
    Element& set_child(Element child) { return docx::set_child(RecordKind<Record>::value, children, std::move(child)); }
    Element& insert_child(Element child) { return docx::insert_child(RecordKind<Record>::value, children, std::move(child)); }
    // Replaces the child of `Child`'s type, or inserts it; the child as stored.
    template<typename Child>
    Child& set(Child child)
    {
        return *set_child(Element::make<Child>(std::move(child))).template as<Child>();
    }
    // The child of `Child`'s type in effect; a new one put in its place when there is none.
    template<typename Child>
    Child& ensure()
    {
        if (Child* child = last<Child>())
            return *child;
        return *insert_child(Element::make<Child>()).template as<Child>();
    }
    size_t remove_children(Kind kind) { return docx::remove_children(children, kind); }
    // The same element read again where one is held (a second w:rPr in a run): its attributes
    // and children join these, the later ones in effect. For a record without typed fields.
    void absorb(Record&& later)
    {
        static_assert(!HasFields<Record>);
        absorb_repeat(RecordKind<Record>::value, attributes, children, std::move(later.attributes), std::move(later.children));
    }

    static Record read_attributes(StartTag const& tag, ElementReader& reader)
    {
        Record record;
        read_fields(tag, reader, record);
        return record;
    }
    void read(StartTag const& tag, ElementReader& reader) { read_child_list(tag, reader, RecordKind<Record>::value, children); }
    stdx::ErrorOr<void> write(TextSink& sink) const
    {
        constexpr Kind kind = RecordKind<Record>::value;
        write_start_with_fields(sink, kind_xml_name(kind), static_cast<Record const&>(*this));
        return write_children_and_close(sink, kind, children);
    }
};

// The w:val of a one-value leaf of text (empty when it has none); nothing without a leaf.
template<typename Leaf>
std::optional<std::string_view> val_text(Leaf const* leaf)
{
    if (!leaf)
        return std::nullopt;
    return leaf->val.text();
}

// A leaf whose one modelled value is its w:val (a toggle, a style reference, a size, a
// word): every other attribute is kept, and what the element holds is passed over.
template<typename Record, typename Value>
struct ValueLeaf : TypedLeaf<Record> {
    Typed<Value> val;

    template<typename Self, typename Visit>
    static void fields(Self& self, Visit&& visit)
    {
        visit("w:val", self.val);
    }

    template<typename V>
    static Record with_val(V value)
    {
        Record record;
        record.val = Typed<Value>::of(std::move(value));
        return record;
    }
};

// A leaf that points at something by w:id (a note, a comment, a bookmark): every attribute
// kept as read, the id read from them.
template<typename Record>
struct IdLeaf : TypedLeaf<Record> {
    std::optional<int64_t> id() const { return this->attributes.find_decimal("w:id"); }
    void set_id(int64_t id) { this->attributes.set("w:id", std::to_string(id)); }
};

// The runtime id of a block, a base of its record so that it is drawn before anything inside
// the block (see BlockIdentity).
struct BlockIdField {
    BlockIdentity block_id;
};

// A block kind that is a plain container (w:tbl, w:tr, w:tc).
template<typename Record>
struct BlockContainer : BlockIdField, TypedContainer<Record> {
    // A copy: this block and every block inside draw fresh ids, in document order.
    Record clone_with_new_id() const { return Record(static_cast<Record const&>(*this)); }
};

}
