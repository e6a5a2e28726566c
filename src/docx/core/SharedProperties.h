#pragma once

#include "docx/core/ElementSlot.h"
#include "docx/core/PropertiesAsRead.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <unordered_map>
#include <utility>

namespace quarvel::docx {

// Properties (a run's w:rPr, a paragraph's w:pPr) that several elements hold as one value,
// never changed in place: an element that changes its properties first takes a copy of its own.
// One pointer to the value and its count, held in one block: every paragraph and run of a
// styled copy holds one.
class SharedElement {
public:
    SharedElement() = default;
    SharedElement(std::nullptr_t) { }
    SharedElement(SharedElement const& other) noexcept
        : m_held(other.m_held)
    {
        if (m_held)
            m_held->count.fetch_add(1, std::memory_order_relaxed);
    }
    SharedElement(SharedElement&& other) noexcept
        : m_held(std::exchange(other.m_held, nullptr))
    {
    }
    SharedElement& operator=(SharedElement other) noexcept
    {
        std::swap(m_held, other.m_held);
        return *this;
    }
    ~SharedElement() { release(); }

    // A value of its own, counted once.
    static SharedElement make(Element element)
    {
        SharedElement made;
        made.m_held = new Held { std::move(element) };
        return made;
    }

    Element const* get() const { return m_held ? &m_held->element : nullptr; }
    Element const& operator*() const { return m_held->element; }
    Element const* operator->() const { return &m_held->element; }
    explicit operator bool() const { return m_held != nullptr; }
    void reset() { SharedElement().swap(*this); }
    void swap(SharedElement& other) noexcept { std::swap(m_held, other.m_held); }

    bool operator==(SharedElement const& other) const { return m_held == other.m_held; }
    bool operator==(std::nullptr_t) const { return m_held == nullptr; }

private:
    friend class HeldProperties;

    struct Held {
        Element element;
        std::atomic<long> count { 1 };
    };
    void release() noexcept
    {
        if (m_held && m_held->count.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete m_held;
        m_held = nullptr;
    }

    Held* m_held { nullptr };
};

// One copy of each distinct value of properties, told apart by how they are written; a
// styled copy of a long document holds few distinct values among many runs and paragraphs.
// Copies on several threads may take values from one pool at once.
class PropertiesPool {
public:
    // The pool's value equal to `element`, made from a copy of it the first time; null when
    // the element cannot be written.
    SharedElement intern(Element const&);
    // The same, keeping `element` itself when it is the first of its value.
    SharedElement intern(Element&&);

    size_t size() const
    {
        std::shared_lock lock(m_mutex);
        return m_values.size();
    }

private:
    // The value written as `key`, when the pool holds it.
    SharedElement find(std::string const& key) const;

    // Most lookups find a value held: they read side by side.
    mutable std::shared_mutex m_mutex;
    std::unordered_map<std::string, SharedElement> m_values;
};

// While one lives on a thread, the runs and paragraphs copied there take their properties
// from the pool instead of copies of their own.
class SharingCopies {
public:
    explicit SharingCopies(PropertiesPool*);
    ~SharingCopies();
    SharingCopies(SharingCopies const&) = delete;
    SharingCopies& operator=(SharingCopies const&) = delete;

    static PropertiesPool* active();

private:
    PropertiesPool* m_previous;
};

// The properties a copy of an element takes: those of `own` from the active pool when one
// is active (else copied), or `shared` as they are.
void copy_properties(ElementSlot& own_copy, SharedElement& shared_copy, ElementSlot const& own, SharedElement const& shared);

// The properties of a paragraph or a run in one word: none, a shared value, or a block of
// their own. Properties kept as read (a repeated w:rPr or w:pPr) go in a block with the
// shared value or the element's own. Most paragraphs and runs of a styled copy hold a shared
// value and no block.
class HeldProperties {
public:
    HeldProperties() = default;
    // The shared value as it is; properties of `other`'s own from the active pool when one is
    // active (SharingCopies), else copied; those kept as read copied.
    explicit HeldProperties(HeldProperties const& other);
    HeldProperties(HeldProperties&& other) noexcept { m_word.swap(other.m_word); }
    HeldProperties& operator=(HeldProperties&& other) noexcept
    {
        if (this != &other) {
            clear_all();
            m_word.swap(other.m_word);
        }
        return *this;
    }
    HeldProperties& operator=(HeldProperties const&) = delete;
    ~HeldProperties() { clear_all(); }

    // The properties in effect, or null.
    Element const* get() const
    {
        uintptr_t const bits = word();
        if ((bits & tag_mask) == 0)
            return bits ? &m_word.m_held->element : nullptr;
        if ((bits & tag_mask) == own_tag) {
            auto const& slot = block<Own>()->element;
            return slot ? &*slot : nullptr;
        }
        return block<SharedAsRead>()->shared.get();
    }
    // The shared value; null when the element holds its own or none.
    SharedElement const& shared() const
    {
        uintptr_t const bits = word();
        if ((bits & tag_mask) == 0)
            return m_word;
        if ((bits & tag_mask) == shared_as_read_tag)
            return block<SharedAsRead>()->shared;
        return no_shared_value();
    }
    // The properties the element holds alone, or null.
    Element const* own() const
    {
        if ((word() & tag_mask) != own_tag)
            return nullptr;
        auto const& slot = block<Own>()->element;
        return slot ? &*slot : nullptr;
    }
    PropertiesAsRead const& as_read() const
    {
        uintptr_t const bits = word();
        if ((bits & tag_mask) == own_tag)
            return block<Own>()->as_read;
        if ((bits & tag_mask) == shared_as_read_tag)
            return block<SharedAsRead>()->as_read;
        return no_properties_as_read();
    }
    // The bytes of the block held beside the word (none for a shared value or none).
    size_t block_bytes() const;

    // The element's own properties for change: a shared value is first copied for it alone;
    // null when it has none.
    Element* own_for_change();
    // Takes `element` as its own in place of the properties it had.
    void set_own(Element element);
    // Takes a shared value (null for none) in place of the properties it had.
    void share(SharedElement);
    // Drops the properties; those kept as read stay.
    void reset();
    // Takes the properties the reader gave: its own (`own`) or shared with others (`shared`),
    // and `repeats`, absorbed into the first by `absorb`.
    void take_read(ElementSlot own, SharedElement shared, ElementList repeats, PropertiesAsRead::Absorb absorb);

private:
    struct Own {
        ElementSlot element;
        PropertiesAsRead as_read;
    };
    struct SharedAsRead {
        SharedElement shared;
        PropertiesAsRead as_read;
    };
    // Blocks are aligned to eight bytes: the word's two lowest bits tell them apart from a
    // shared value (whose word is its own).
    static constexpr uintptr_t tag_mask = 3;
    static constexpr uintptr_t own_tag = 1;
    static constexpr uintptr_t shared_as_read_tag = 2;

    static SharedElement const& no_shared_value();
    static PropertiesAsRead const& no_properties_as_read();

    uintptr_t word() const { return reinterpret_cast<uintptr_t>(m_word.m_held); }
    template<typename Block>
    Block* block() const
    {
        return reinterpret_cast<Block*>(word() & ~tag_mask);
    }
    void set_block(void* block, uintptr_t tag) { m_word.m_held = reinterpret_cast<SharedElement::Held*>(reinterpret_cast<uintptr_t>(block) | tag); }
    // Takes the properties kept as read out of the block, if any, and frees what the word holds.
    PropertiesAsRead take_as_read();
    void clear_all() noexcept;
    // Holds `own` or `shared` (one of them, or none) beside `as_read`.
    void hold(ElementSlot own, SharedElement shared, PropertiesAsRead as_read);

    // A shared value, or (tagged) the address of a block.
    SharedElement m_word;
};
static_assert(sizeof(HeldProperties) == sizeof(void*));

}
