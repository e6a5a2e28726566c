#pragma once

#include "docx/core/Arena.h"
#include "docx/core/Element.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <span>

namespace quarvel::docx {

// A child list: elements in document order, held in one piece of arena memory, or a list of
// one element read or copied, which holds it in its own bytes (in place). It moves freely
// (an element held in place moves with it, while one in a piece stays where it is); a copy is
// deep and spelled out (`clone()`), each element copied by `Element::clone`. A list that
// grows past its one element held in place moves it into a piece, as a list in a piece full
// to its capacity moves its elements into a larger one.
class ElementList {
public:
    using value_type = Element;
    using iterator = Element*;
    using const_iterator = Element const*;

    ElementList() { }
    explicit ElementList(ElementList const&);
    ElementList(ElementList&& other) noexcept { take(other); }
    ElementList& operator=(ElementList&&) noexcept;
    ElementList& operator=(ElementList const&) = delete;
    ~ElementList() { release(); }

    ElementList clone() const { return ElementList(*this); }
    // A list holding `element` in place.
    static ElementList of_one(Element element)
    {
        ElementList list;
        list.hold_in_place(std::move(element));
        return list;
    }
    // A list of `elements`, moved out of where they were: one held in place, more in a piece
    // of their count.
    static ElementList of_moved(std::span<Element> elements);
    // A copy; a list of one element copied `in_place` holds it in its own bytes (as every copy
    // does), else in a piece of arena memory of its size.
    static ElementList copy_of(ElementList const&, bool in_place);

    size_t size() const { return in_place() ? 1 : m_heap.size; }
    bool empty() const { return size() == 0; }
    size_t capacity() const { return in_place() ? 1 : m_heap.capacity; }
    // Whether its one element is held in its own bytes.
    bool in_place() const { return m_heap.capacity == in_place_mark; }
    Element* data() { return in_place() ? &m_one : m_heap.data; }
    Element const* data() const { return in_place() ? &m_one : m_heap.data; }
    iterator begin() { return data(); }
    iterator end() { return data() + size(); }
    const_iterator begin() const { return data(); }
    const_iterator end() const { return data() + size(); }
    std::reverse_iterator<iterator> rbegin() { return std::reverse_iterator<iterator>(end()); }
    std::reverse_iterator<iterator> rend() { return std::reverse_iterator<iterator>(begin()); }
    std::reverse_iterator<const_iterator> rbegin() const { return std::reverse_iterator<const_iterator>(end()); }
    std::reverse_iterator<const_iterator> rend() const { return std::reverse_iterator<const_iterator>(begin()); }
    Element& operator[](size_t i) { return data()[i]; }
    Element const& operator[](size_t i) const { return data()[i]; }
    // Bounds checked: an index past the end ends the process.
    Element& at(size_t i);
    Element const& at(size_t i) const;
    Element& front() { return data()[0]; }
    Element const& front() const { return data()[0]; }
    Element& back() { return data()[size() - 1]; }
    Element const& back() const { return data()[size() - 1]; }
    operator std::span<Element const>() const { return { data(), size() }; }
    std::span<Element> span() { return { data(), size() }; }

    void reserve(size_t capacity);
    void push_back(Element);
    Element& emplace_back(Element element)
    {
        push_back(std::move(element));
        return back();
    }
    // Adopts the records of `elements` at the end, in one piece. An empty list takes one
    // element in place (giving back any piece it held); one that holds no memory yet (most,
    // as read) takes more at their size, inlined.
    void append_adopted(std::span<ElementParts const> elements)
    {
        if (elements.size() == 1 && !in_place() && m_heap.size == 0) {
            adopt_lone(elements[0]);
            return;
        }
        if (in_place() || m_heap.data || elements.empty()) {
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
        m_heap = Heap { static_cast<uint32_t>(count), static_cast<uint32_t>(count), data };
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
        Element* elements = data();
        size_t const count = size();
        size_t kept = 0;
        for (size_t i = 0; i < count; ++i) {
            if (remove(static_cast<Element const&>(elements[i])))
                continue;
            if (kept != i)
                elements[kept] = std::move(elements[i]);
            ++kept;
        }
        size_t removed = count - kept;
        truncate(kept);
        return removed;
    }

private:
    struct Heap {
        uint32_t size;
        uint32_t capacity;
        Element* data;
    };
    // The capacity of a list that holds its one element in place: the element's list mark
    // lies where a list in a piece keeps its capacity.
    static constexpr uint32_t in_place_mark = 0xffffffff;

    void append_adopted_growing(std::span<ElementParts const> elements);
    void adopt_lone(ElementParts);
    // Copies the elements of `other` into a piece of their count; this list must be empty.
    void copy_into_piece(ElementList const& other);
    void grow(size_t at_least);
    void truncate(size_t size);
    void release();
    // Moves the element held in place into a piece of `capacity` elements.
    void leave_place(size_t capacity);
    // Takes `other`'s elements into this empty list; `other` is left empty.
    void take(ElementList& other) noexcept;
    // Holds `element` in place; the list must be empty and hold no piece.
    void hold_in_place(Element element);

    union {
        Heap m_heap { 0, 0, nullptr };
        Element m_one;
    };
};
static_assert(sizeof(ElementList) == 16);

template<typename Predicate>
size_t erase_if(ElementList& list, Predicate&& remove)
{
    return list.erase_if(std::forward<Predicate>(remove));
}

}
