/*
 * Keeps elements in one of two forms that share the same bytes: a lone element inside the list
 * object, or a piece of arena memory with a size and a capacity. A mark on the lone element, lying
 * where the capacity would be, tells them apart. Growing past one element moves the list into a
 * piece, and erasing does not bring it back. Elements are shifted by copying bytes, so after each
 * shift exactly one slot may count as the owner of a record.
 */
#include "docx/core/ElementList.h"

#include "docx/core/Arena.h"
#include "docx/core/ElementOps.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace quarvel::docx {

// Elements are a kind and a pointer: moved by copying their bytes, the old bytes forgotten.
static void relocate(Element* to, Element* from, size_t count)
{
    // An empty list has a null data pointer, which memmove must not get even for zero bytes.
    // Ranges may overlap, since insert and erase shift within one piece.
    if (count)
        std::memmove(static_cast<void*>(to), static_cast<void const*>(from), count * sizeof(Element));
}

ElementList::ElementList(ElementList const& other)
{
    if (other.size() == 1) {
        Element const& element = other.front();
        hold_in_place(Element(element.kind(), record_cloner(element.kind())(element.record())));
        return;
    }
    copy_into_piece(other);
}

void ElementList::copy_into_piece(ElementList const& other)
{
    size_t const count = other.size();
    if (count == 0)
        return;
    m_heap = Heap { 0, static_cast<uint32_t>(count), static_cast<Element*>(arena_allocate(count * sizeof(Element))) };
    // Each copy is the list's as soon as it is made, so that a copy that fails leaks nothing.
    try {
        for (auto const& element : other) {
            Kind kind = element.kind();
            new (m_heap.data + m_heap.size) Element(kind, record_cloner(kind)(element.record()));
            ++m_heap.size;
        }
    } catch (...) {
        // A constructor that throws gets no destructor call, so the finished copies, which the
        // size counts, and the piece are given back here.
        release();
        throw;
    }
}

ElementList ElementList::copy_of(ElementList const& other, bool in_place)
{
    if (in_place)
        return ElementList(other);
    ElementList copy;
    copy.copy_into_piece(other);
    return copy;
}

ElementList ElementList::of_moved(std::span<Element> elements)
{
    if (elements.size() == 1)
        return of_one(std::move(elements.front()));
    ElementList list;
    list.reserve(elements.size());
    for (auto& element : elements)
        list.push_back(std::move(element));
    return list;
}

void ElementList::adopt_lone(ElementParts parts)
{
    // The list must hold no elements on entry: the piece is freed without destroying anything in
    // it.
    if (m_heap.data)
        arena_free(m_heap.data);
    m_heap = Heap { 0, 0, nullptr };
    hold_in_place(Element(parts.kind, parts.record));
}

void ElementList::hold_in_place(Element element)
{
    static_assert(offsetof(Element, m_list_mark) == offsetof(Heap, capacity) && sizeof(Element::m_list_mark) == sizeof(Heap::capacity));
    new (&m_one) Element(std::move(element));
    // Set after the construction, because moving an element does not carry the mark over.
    m_one.m_list_mark = in_place_mark;
}

void ElementList::take(ElementList& other) noexcept
{
    if (other.in_place()) {
        hold_in_place(std::move(other.m_one));
        // The move took the record, so this destroys nothing; the zeroed piece form then makes the
        // other list empty.
        other.m_one.~Element();
        other.m_heap = Heap { 0, 0, nullptr };
        return;
    }
    m_heap = other.m_heap;
    other.m_heap = Heap { 0, 0, nullptr };
}

ElementList& ElementList::operator=(ElementList&& other) noexcept
{
    if (this != &other) {
        release();
        take(other);
    }
    return *this;
}

Element& ElementList::at(size_t i)
{
    if (i >= size())
        std::abort();
    return data()[i];
}

Element const& ElementList::at(size_t i) const
{
    if (i >= size())
        std::abort();
    return data()[i];
}

void ElementList::leave_place(size_t capacity)
{
    auto* data = static_cast<Element*>(arena_allocate(std::max<size_t>(capacity, 1) * sizeof(Element)));
    new (data) Element(std::move(m_one));
    m_one.~Element();
    // Written last, since it overlays the bytes of the lone element, which must be moved out
    // first.
    m_heap = Heap { 1, static_cast<uint32_t>(std::max<size_t>(capacity, 1)), data };
}

void ElementList::reserve(size_t capacity)
{
    if (capacity <= this->capacity())
        return;
    // The mark of a list held in place is no capacity.
    if (capacity >= in_place_mark)
        std::abort();
    if (in_place()) {
        leave_place(capacity);
        return;
    }
    auto* data = static_cast<Element*>(arena_allocate(capacity * sizeof(Element)));
    relocate(data, m_heap.data, m_heap.size);
    if (m_heap.data)
        arena_free(m_heap.data);
    m_heap.data = data;
    m_heap.capacity = static_cast<uint32_t>(capacity);
}

void ElementList::grow(size_t at_least)
{
    // Doubling keeps repeated appends cheap: with 4 slots, a request for 5 gives 8, while one for
    // 20 gives 20.
    reserve(std::max<size_t>({ at_least, capacity() * 2, 4 }));
}

void ElementList::push_back(Element element)
{
    if (size() == capacity())
        grow(size() + 1);
    new (m_heap.data + m_heap.size) Element(std::move(element));
    ++m_heap.size;
}

void ElementList::append_adopted_growing(std::span<ElementParts const> elements)
{
    if (elements.empty())
        return;
    // At least one element is added, so a list held in place ends with two or more and is moved
    // into a piece here; only after that may the piece's data pointer be used.
    reserve(size() + elements.size());
    Element* to = m_heap.data + m_heap.size;
    for (auto const& parts : elements)
        new (to++) Element(parts.kind, parts.record);
    m_heap.size += static_cast<uint32_t>(elements.size());
}

ElementList::iterator ElementList::insert(const_iterator position, Element element)
{
    // Kept as an index, because growing moves the elements and leaves the iterator dangling.
    size_t at = static_cast<size_t>(position - data());
    if (size() == capacity())
        grow(size() + 1);
    relocate(m_heap.data + at + 1, m_heap.data + at, m_heap.size - at);
    // The slot still has the bytes of the element now one place further on. Constructing over
    // them, where an assignment would destroy that element's record, keeps it alive.
    new (m_heap.data + at) Element(std::move(element));
    ++m_heap.size;
    return m_heap.data + at;
}

ElementList::iterator ElementList::insert(const_iterator position, ElementList&& elements)
{
    size_t at = static_cast<size_t>(position - data());
    size_t count = elements.size();
    if (count == 0)
        return data() + at;
    if (size() + count > capacity())
        grow(size() + count);
    relocate(m_heap.data + at + count, m_heap.data + at, m_heap.size - at);
    relocate(m_heap.data + at, elements.data(), count);
    m_heap.size += static_cast<uint32_t>(count);
    // Its elements' bytes moved here: forgotten there, not destroyed.
    if (elements.in_place()) {
        // The byte copy brought the in-place mark along, and an element in a piece must not carry
        // one.
        m_heap.data[at].m_list_mark = 0;
        elements.m_heap = Heap { 0, 0, nullptr };
    } else {
        // The other list keeps its emptied piece and still has to free it.
        elements.m_heap.size = 0;
    }
    return m_heap.data + at;
}

ElementList::iterator ElementList::erase(const_iterator first, const_iterator last)
{
    size_t from = static_cast<size_t>(first - data());
    size_t to = static_cast<size_t>(last - data());
    if (from == to)
        return data() + from;
    // A range that is not empty covers the whole of a list of one.
    if (in_place()) {
        truncate(0);
        return data();
    }
    for (size_t i = from; i < to; ++i)
        m_heap.data[i].~Element();
    // Closes the gap: erasing 1 up to 3 from five elements moves the last two to slots 1 and 2,
    // leaving a size of 3.
    relocate(m_heap.data + from, m_heap.data + to, m_heap.size - to);
    m_heap.size -= static_cast<uint32_t>(to - from);
    return m_heap.data + from;
}

void ElementList::pop_back()
{
    if (in_place()) {
        truncate(0);
        return;
    }
    m_heap.data[--m_heap.size].~Element();
}

void ElementList::truncate(size_t size)
{
    if (in_place()) {
        if (size == 0) {
            m_one.~Element();
            // Clears the mark together with the element, so the list reads as an empty one without
            // a piece.
            m_heap = Heap { 0, 0, nullptr };
        }
        return;
    }
    while (m_heap.size > size)
        m_heap.data[--m_heap.size].~Element();
}

void ElementList::clear()
{
    truncate(0);
}

void ElementList::release()
{
    if (in_place()) {
        truncate(0);
        return;
    }
    if (!m_heap.data)
        return;
    // The elements are destroyed while their storage still exists, which also brings the size to
    // 0.
    clear();
    arena_free(m_heap.data);
    m_heap.data = nullptr;
    m_heap.capacity = 0;
}

}
