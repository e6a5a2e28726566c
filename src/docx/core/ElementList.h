#pragma once

#include "docx/core/Arena.h"
#include "docx/core/Element.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <span>

namespace quarvel::docx {

// A child list: elements in document order, held in one piece of arena memory. It moves
// freely; a copy is deep and spelled out (`clone()`), each element copied by `Element::clone`.
class ElementList {
public:
    using value_type = Element;
    using iterator = Element*;
    using const_iterator = Element const*;

    ElementList() = default;
    explicit ElementList(ElementList const&);
    ElementList(ElementList&& other) noexcept
        : m_data(other.m_data)
        , m_size(other.m_size)
        , m_capacity(other.m_capacity)
    {
        other.m_data = nullptr;
        other.m_size = other.m_capacity = 0;
    }
    ElementList& operator=(ElementList&&) noexcept;
    ElementList& operator=(ElementList const&) = delete;
    ~ElementList() { release(); }

    ElementList clone() const { return ElementList(*this); }

    size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    size_t capacity() const { return m_capacity; }
    Element* data() { return m_data; }
    Element const* data() const { return m_data; }
    iterator begin() { return m_data; }
    iterator end() { return m_data + m_size; }
    const_iterator begin() const { return m_data; }
    const_iterator end() const { return m_data + m_size; }
    std::reverse_iterator<iterator> rbegin() { return std::reverse_iterator<iterator>(end()); }
    std::reverse_iterator<iterator> rend() { return std::reverse_iterator<iterator>(begin()); }
    std::reverse_iterator<const_iterator> rbegin() const { return std::reverse_iterator<const_iterator>(end()); }
    std::reverse_iterator<const_iterator> rend() const { return std::reverse_iterator<const_iterator>(begin()); }
    Element& operator[](size_t i) { return m_data[i]; }
    Element const& operator[](size_t i) const { return m_data[i]; }
    // Bounds checked: an index past the end ends the process.
    Element& at(size_t i);
    Element const& at(size_t i) const;
    Element& front() { return m_data[0]; }
    Element const& front() const { return m_data[0]; }
    Element& back() { return m_data[m_size - 1]; }
    Element const& back() const { return m_data[m_size - 1]; }
    operator std::span<Element const>() const { return { m_data, m_size }; }
    std::span<Element> span() { return { m_data, m_size }; }

    void reserve(size_t capacity);
    void push_back(Element);
    Element& emplace_back(Element element)
    {
        push_back(std::move(element));
        return back();
    }
    // Adopts the records of `elements` at the end, in one piece. A list that holds no memory
    // yet (most, as read) takes them at their size, inlined.
    void append_adopted(std::span<ElementParts const> elements)
    {
        if (m_data || elements.empty()) {
            append_adopted_growing(elements);
            return;
        }
        size_t count = elements.size();
        auto* data = static_cast<Element*>(arena_allocate(count * sizeof(Element)));
        // An element is its parts, laid out alike: each is copied whole.
        static_assert(sizeof(Element) == sizeof(ElementParts) && offsetof(Element, m_kind) == offsetof(ElementParts, kind)
            && offsetof(Element, m_record) == offsetof(ElementParts, record));
        for (size_t i = 0; i < count; ++i)
            std::memcpy(static_cast<void*>(data + i), &elements[i], sizeof(Element));
        m_data = data;
        m_size = m_capacity = static_cast<uint32_t>(count);
    }
    iterator insert(const_iterator position, Element);
    // Moves every element of `elements` in before `position`; `elements` is left empty.
    iterator insert(const_iterator position, ElementList&& elements);
    iterator erase(const_iterator position) { return erase(position, position + 1); }
    iterator erase(const_iterator first, const_iterator last);
    void pop_back();
    void clear();

    // Removes every element `remove(element)` is true for; how many.
    template<typename Predicate>
    size_t erase_if(Predicate&& remove)
    {
        size_t kept = 0;
        for (size_t i = 0; i < m_size; ++i) {
            if (remove(static_cast<Element const&>(m_data[i])))
                continue;
            if (kept != i)
                m_data[kept] = std::move(m_data[i]);
            ++kept;
        }
        size_t removed = m_size - kept;
        truncate(kept);
        return removed;
    }

private:
    void append_adopted_growing(std::span<ElementParts const> elements);
    void grow(size_t at_least);
    void truncate(size_t size);
    void release();

    Element* m_data { nullptr };
    uint32_t m_size { 0 };
    uint32_t m_capacity { 0 };
};

template<typename Predicate>
size_t erase_if(ElementList& list, Predicate&& remove)
{
    return list.erase_if(std::forward<Predicate>(remove));
}

}
