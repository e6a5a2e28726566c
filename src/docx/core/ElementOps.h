#pragma once

#include "docx/core/Arena.h"
#include "docx/core/Element.h"
#include "docx/core/ElementList.h"
#include "docx/core/KeptAttributes.h"
#include "docx/core/RecordKinds.h"
#include "docx/core/StartTag.h"

#include <type_traits>

namespace quarvel::docx {

class ElementReader;
class TextSink;

// What an element does by its record's type: one table entry a kind. Each family defines the
// entries of the kinds whose records it declares (QUARVEL_KIND_OPS in its Kinds.cpp), so that
// the core never includes a family.
struct KindOps {
    // The record read, owned by the caller.
    void* (*read)(StartTag const&, ElementReader&);
    stdx::ErrorOr<void> (*write)(void const*, TextSink&);
    void* (*clone)(void const*);
    void (*destroy)(void*);
    // The record's child list, or null for a record without one.
    ElementList* (*children)(void*);
    // The attributes the record keeps as read, or null for a kind that keeps none (a record
    // that holds them apart, a text, gives null while it keeps none).
    KeptAttributes* (*attributes)(void*);
    // The record's arena piece, in bytes.
    size_t record_size;
};

// The table entry of each kind, by kind.
extern KindOps const* const kind_ops_table[kind_count];

// How the element that a tag opens is read as a record of `kind` (attribute step, then reading
// step); the record, which the caller owns (an Element adopts it).
inline auto record_reader(Kind kind)
{
    return kind_ops_table[static_cast<size_t>(kind)]->read;
}
// How a record of `kind` is copied.
inline auto record_cloner(Kind kind)
{
    return kind_ops_table[static_cast<size_t>(kind)]->clone;
}
// Whether the records of a kind hold a child list.
bool kind_has_child_list(Kind);
// The bytes of arena memory a record of `kind` takes, its own fields only.
size_t record_size(Kind);

namespace kind_ops {

// The record returned by the attribute step is made in its arena piece, not moved there.
template<typename Record>
void* read(StartTag const& tag, ElementReader& reader)
{
    static_assert(alignof(Record) <= 8, "arena pieces are aligned to 8 bytes");
    void* piece = arena_allocate(sizeof(Record));
    Record* record;
    try {
        record = new (piece) Record(Record::read_attributes(tag, reader));
    } catch (...) {
        arena_free(piece);
        throw;
    }
    Element element = Element::adopt(RecordKind<Record>::value, record);
    record->read(tag, reader);
    return element.release().record;
}

template<typename Record>
stdx::ErrorOr<void> write(void const* record, TextSink& sink)
{
    return static_cast<Record const*>(record)->write(sink);
}

// A record's copy is its copy constructor: every field copied, child lists element by element
// through Element::clone; a block's id, its first field, is drawn before anything inside it.
template<typename Record>
void* clone(void const* record)
{
    return arena_new<Record>(*static_cast<Record const*>(record));
}

template<typename Record>
void destroy(void* record)
{
    arena_delete(static_cast<Record*>(record));
}

// Leaf kinds with kept children give them too (a numbering level's picture bullet, alternate
// content in the settings), so walks reach them.
template<typename Record>
ElementList* children(void* record)
{
    return &static_cast<Record*>(record)->children;
}

template<typename Record>
KeptAttributes* attributes(void* record)
{
    return &static_cast<Record*>(record)->attributes;
}

// A record that holds its attributes apart gives them itself (null while it keeps none).
template<typename Record>
KeptAttributes* held_attributes(void* record)
{
    return static_cast<Record*>(record)->kept_attributes();
}

template<typename Record>
constexpr KindOps of()
{
    KindOps ops { &read<Record>, &write<Record>, &clone<Record>, &destroy<Record>, nullptr, nullptr, (sizeof(Record) + 7) & ~size_t(7) };
    if constexpr (requires(Record& r) { requires std::is_same_v<decltype(r.children), ElementList>; })
        ops.children = &children<Record>;
    if constexpr (requires(Record& r) { requires std::is_same_v<decltype(r.attributes), KeptAttributes>; })
        ops.attributes = &attributes<Record>;
    else if constexpr (requires(Record& r) { requires std::is_same_v<decltype(r.kept_attributes()), KeptAttributes*>; })
        ops.attributes = &held_attributes<Record>;
    return ops;
}

}

}

// The table entry of one record type, at namespace quarvel::docx.
#define QUARVEL_KIND_OPS(Record)                  \
    extern KindOps const Record##_kind_ops;       \
    KindOps const Record##_kind_ops = kind_ops::of<Record>();
