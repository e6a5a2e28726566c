#pragma once

#include "docx/core/Arena.h"
#include "docx/core/Kind.h"
#include "docx/core/RecordKinds.h"
#include "stdx/ErrorOr.h"

#include <optional>
#include <span>
#include <utility>

namespace quarvel::docx {

class ElementList;
class KeptAttributes;
class TextSink;
struct GenericElement;

// An element taken apart: its kind and its record, owned by whoever holds them until an
// Element adopts them again.
struct ElementParts {
    Kind kind;
    void* record;
};

// One element of a part: its kind and the record of that kind, which it owns together with
// the record's whole subtree. It moves; a copy, which copies the whole subtree, is spelled
// out (`clone()`).
class Element {
public:
    Element(Element const&) = delete;
    Element& operator=(Element const&) = delete;
    Element(Element&& other) noexcept
        : m_kind(other.m_kind)
        , m_record(std::exchange(other.m_record, nullptr))
    {
    }
    Element& operator=(Element&& other) noexcept
    {
        if (this != &other) {
            destroy();
            m_kind = other.m_kind;
            m_record = std::exchange(other.m_record, nullptr);
        }
        return *this;
    }
    ~Element() { destroy(); }

    // Takes ownership of a record of the given kind, made by `arena_new` as the kind's
    // record type.
    static Element adopt(Kind kind, void* record) { return Element(kind, record); }
    static Element adopt(ElementParts parts) { return Element(parts.kind, parts.record); }
    // Gives up the record, which the caller then owns; the element is left empty.
    ElementParts release() { return { m_kind, std::exchange(m_record, nullptr) }; }

    template<typename Record, typename... Args>
    static Element make(Args&&... args)
    {
        return Element(RecordKind<Record>::value, arena_new<Record>(std::forward<Args>(args)...));
    }

    Kind kind() const { return m_kind; }
    bool is(Kind kind) const { return m_kind == kind; }

    // The record when this element is of `Record`'s kind, else null.
    template<typename Record>
    Record* as()
    {
        return m_kind == RecordKind<Record>::value ? static_cast<Record*>(m_record) : nullptr;
    }
    template<typename Record>
    Record const* as() const
    {
        return m_kind == RecordKind<Record>::value ? static_cast<Record const*>(m_record) : nullptr;
    }

    // The record of an unrecognised element (or of a text node); else null.
    GenericElement* generic() { return as<GenericElement>(); }
    GenericElement const* generic() const { return as<GenericElement>(); }

    void* record() { return m_record; }
    void const* record() const { return m_record; }

    // Child list of a container kind (an empty list is an empty span); nothing for a leaf kind.
    std::optional<std::span<Element const>> children() const;
    ElementList* children_mut();

    // The attributes the record keeps as read (those no typed field takes), or null for a
    // record that keeps none.
    KeptAttributes* kept_attributes();
    KeptAttributes const* kept_attributes() const;

    // Deep copy; the blocks in the copy draw fresh ids, in document order.
    Element clone() const;

    stdx::ErrorOr<void> write(TextSink&) const;

private:
    friend class ElementSlot;
    friend class ElementList;

    // Never called outside ElementSlot, whose empty state it is. Being user-provided, it keeps the type from counting as trivially
    // default-constructible, which would let std::stable_sort leave raw buffers unconstructed.
    Element() noexcept
        : m_kind(Kind::GenericElement)
        , m_record(nullptr)
    {
    }

    Element(Kind kind, void* record)
        : m_kind(kind)
        , m_record(record)
    {
    }
    void destroy()
    {
        if (m_record)
            destroy_record(m_kind, std::exchange(m_record, nullptr));
    }
    static void destroy_record(Kind, void*) noexcept;

    Kind m_kind;
    uint16_t m_unused { 0 };
    // Set only on the element a list of one holds in its own place (ElementList), where the
    // list keeps its capacity otherwise; never read or written by the element itself.
    uint32_t m_list_mark { 0 };
    void* m_record;
};

}
