#pragma once

#include "docx/elements/run/T.h"

namespace quarvel::test {

// The first run text below an element, in document order, that holds characters; none when
// the element has none.
inline docx::T* first_text(docx::Element& element)
{
    if (auto* text = element.as<docx::T>(); text && !text->text.str().empty())
        return text;
    if (auto children = element.children_mut()) {
        for (auto& child : *children) {
            if (auto* found = first_text(child))
                return found;
        }
    }
    return nullptr;
}

}
