#pragma once

#include "docx/core/Element.h"

namespace quarvel::docx {

// A field that holds at most one element (a paragraph's properties, a header part). It moves
// freely; a copy is deep and spelled out, the element copied by Element::clone.
class ElementSlot {
public:
    ElementSlot() = default;
    ElementSlot(Element element)
        : m_element(std::move(element))
    {
    }
    explicit ElementSlot(ElementSlot const& other)
    {
        if (other.has_value())
            m_element = other.m_element.clone();
    }
    ElementSlot(ElementSlot&&) = default;
    ElementSlot& operator=(ElementSlot&&) = default;
    ElementSlot& operator=(ElementSlot const&) = delete;
    ElementSlot& operator=(Element element)
    {
        m_element = std::move(element);
        return *this;
    }

    bool has_value() const { return m_element.m_record != nullptr; }
    explicit operator bool() const { return has_value(); }
    Element& operator*() { return m_element; }
    Element const& operator*() const { return m_element; }
    Element* operator->() { return &m_element; }
    Element const* operator->() const { return &m_element; }
    void reset() { m_element = Element(); }

private:
    Element m_element;
};

}
