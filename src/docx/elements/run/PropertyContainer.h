/*
 * Generates the members of a record that keeps its properties as one list of elements. The
 * declaring macros go inside the record and the defining ones into its source file, with one
 * access macro for each typed property. The generated code expects the record to have members
 * named children and attributes. Editing by put, reading and writing all go through the static
 * order(), which is declared here but left for the container to define, since it holds the
 * container's own table. Reading takes two steps: read_attributes creates the record from the
 * start tag, then read fills its children.
 */
#pragma once

#include "docx/elements/run/PropertyOrder.h"

// The parts of a property container record generated from its .def table (see PPr.h).

// The operations of a property container besides typed access. `set` (and `put`, for an
// element) replaces the property of its kind, else inserts it at its place in the schema order
// (`set` needs the record's header); `remove` takes out every property of a kind.
#define QUARVEL_DECLARE_PROPERTY_CONTAINER(Container)                                          \
    template<typename Record>                                                                 \
    Record& set(Record record)                                                                \
    {                                                                                         \
        return *put(Element::make<Record>(std::move(record))).template as<Record>();          \
    }                                                                                         \
    Element& put(Element property);                                                           \
    bool remove(Kind);                                                                        \
                                                                                              \
    static PropertyOrder const& order();                                                      \
                                                                                              \
    static Container read_attributes(StartTag const&, ElementReader&);                        \
    void read(StartTag const&, ElementReader&);                                               \
    stdx::ErrorOr<void> write(TextSink&) const;

// Typed access to a property: the child of its kind, or null.
#define QUARVEL_DECLARE_PROPERTY_ACCESS(Record, field) \
    Record const* field() const;                       \
    Record* field();

// Both overloads search the list from the front on each call, so keep the result in a local when
// using it repeatedly. The const and the mutable form differ only in which find_child they pick. A
// null result means that no child of the kind is held. The pointer leads into a child of this
// container, so do not keep it across a put or remove that may replace, move or drop that child.
#define QUARVEL_DEFINE_PROPERTY_ACCESS(Container, Record, field)        \
    Record const* Container::field() const                              \
    {                                                                   \
        auto const* child = find_child(children, Kind::Record);         \
        return child ? child->as<Record>() : nullptr;                   \
    }                                                                   \
    Record* Container::field()                                          \
    {                                                                   \
        auto* child = find_child(children, Kind::Record);               \
        return child ? child->as<Record>() : nullptr;                   \
    }

// The entries of the schema order.
#define QUARVEL_PROPERTY_ORDER_TYPED(Record, field) PropertyOrder::Entry { Kind::Record, {}, PropertyOrder::Repeat::Once },
// The position of an entry in the table is its place in the written sequence, so moving a row
// changes the output order. This form only places the kind: is_typed stays false for it, so
// reading or putting a second one adds it beside the first.
#define QUARVEL_PROPERTY_ORDER_KIND(Record) PropertyOrder::Entry { Kind::Record, {}, PropertyOrder::Repeat::Kept },
// For children without a kind of their own, which are matched by comparing xml_name with the name
// the element carries. The spelling must therefore agree exactly, prefix included. The text is
// held as a view, so it should be a string literal or something else that outlives the order.
#define QUARVEL_PROPERTY_ORDER_NAME(xml_name) PropertyOrder::Entry { Kind::GenericElement, xml_name, PropertyOrder::Repeat::Kept },

// The operations of a property container record besides its order.
#define QUARVEL_DEFINE_PROPERTY_CONTAINER(Container, xml_name)                        \
    Element& Container::put(Element property)                                         \
    {                                                                                 \
        return order().put(children, std::move(property));                           \
    }                                                                                 \
    bool Container::remove(Kind kind)                                                 \
    {                                                                                 \
        return remove_children(children, kind);                                       \
    }                                                                                 \
    Container Container::read_attributes(StartTag const& tag, ElementReader& reader)  \
    {                                                                                 \
        Container record;                                                             \
        record.attributes = KeptAttributes::read_all(tag, reader);                    \
        return record;                                                                \
    }                                                                                 \
    void Container::read(StartTag const& tag, ElementReader& reader)                  \
    {                                                                                 \
        order().read_children(tag, reader, Kind::Container, children);                \
    }                                                                                 \
    stdx::ErrorOr<void> Container::write(TextSink& sink) const                        \
    {                                                                                 \
        return order().write_container(sink, xml_name, attributes, children);         \
    }
