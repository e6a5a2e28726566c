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
    if (count)
        std::memmove(static_cast<void*>(to), static_cast<void const*>(from), count * sizeof(Element));
}

ElementList::ElementList(ElementList const& other)
{
    if (other.m_size == 0)
        return;
    m_data = static_cast<Element*>(arena_allocate(other.m_size * sizeof(Element)));
    m_capacity = other.m_size;
    // Each copy is the list's as soon as it is made, so that a copy that fails leaks nothing.
    try {
        for (auto const& element : other) {
            Kind kind = element.kind();
            new (m_data + m_size) Element(kind, record_cloner(kind)(element.record()));
            ++m_size;
        }
    } catch (...) {
        release();
        throw;
    }
}

ElementList& ElementList::operator=(ElementList&& other) noexcept
{
    if (this != &other) {
        release();
        m_data = other.m_data;
        m_size = other.m_size;
        m_capacity = other.m_capacity;
        other.m_data = nullptr;
        other.m_size = other.m_capacity = 0;
    }
    return *this;
}

Element& ElementList::at(size_t i)
{
    if (i >= m_size)
        std::abort();
    return m_data[i];
}

Element const& ElementList::at(size_t i) const
{
    if (i >= m_size)
        std::abort();
    return m_data[i];
}

void ElementList::reserve(size_t capacity)
{
    if (capacity <= m_capacity)
        return;
    auto* data = static_cast<Element*>(arena_allocate(capacity * sizeof(Element)));
    relocate(data, m_data, m_size);
    if (m_data)
        arena_free(m_data);
    m_data = data;
    m_capacity = static_cast<uint32_t>(capacity);
}

void ElementList::grow(size_t at_least)
{
    reserve(std::max<size_t>({ at_least, size_t(m_capacity) * 2, 4 }));
}

void ElementList::push_back(Element element)
{
    if (m_size == m_capacity)
        grow(m_size + 1);
    new (m_data + m_size) Element(std::move(element));
    ++m_size;
}

void ElementList::append_adopted_growing(std::span<ElementParts const> elements)
{
    if (elements.empty())
        return;
    reserve(m_size + elements.size());
    Element* to = m_data + m_size;
    for (auto const& parts : elements)
        new (to++) Element(parts.kind, parts.record);
    m_size += static_cast<uint32_t>(elements.size());
}

ElementList::iterator ElementList::insert(const_iterator position, Element element)
{
    size_t at = static_cast<size_t>(position - m_data);
    if (m_size == m_capacity)
        grow(m_size + 1);
    relocate(m_data + at + 1, m_data + at, m_size - at);
    new (m_data + at) Element(std::move(element));
    ++m_size;
    return m_data + at;
}

ElementList::iterator ElementList::insert(const_iterator position, ElementList&& elements)
{
    size_t at = static_cast<size_t>(position - m_data);
    size_t count = elements.m_size;
    if (count == 0)
        return m_data + at;
    if (m_size + count > m_capacity)
        grow(m_size + count);
    relocate(m_data + at + count, m_data + at, m_size - at);
    relocate(m_data + at, elements.m_data, count);
    m_size += static_cast<uint32_t>(count);
    elements.m_size = 0;
    return m_data + at;
}

ElementList::iterator ElementList::erase(const_iterator first, const_iterator last)
{
    size_t from = static_cast<size_t>(first - m_data);
    size_t to = static_cast<size_t>(last - m_data);
    if (from == to)
        return m_data + from;
    for (size_t i = from; i < to; ++i)
        m_data[i].~Element();
    relocate(m_data + from, m_data + to, m_size - to);
    m_size -= static_cast<uint32_t>(to - from);
    return m_data + from;
}

void ElementList::pop_back()
{
    m_data[--m_size].~Element();
}

void ElementList::truncate(size_t size)
{
    while (m_size > size)
        m_data[--m_size].~Element();
}

void ElementList::clear()
{
    truncate(0);
}

void ElementList::release()
{
    if (!m_data)
        return;
    clear();
    arena_free(m_data);
    m_data = nullptr;
    m_capacity = 0;
}

}
