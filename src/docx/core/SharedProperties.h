#pragma once

#include "docx/core/ElementSlot.h"

#include <atomic>
#include <cstddef>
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

}
