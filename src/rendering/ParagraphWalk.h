#pragma once

#include "docx/core/Kind.h"
#include "docx/core/Records.h"

#include <span>
#include <vector>

namespace quarvel::rendering {

// Calls `visit` for every paragraph among `elements` and below them, in document order (a
// paragraph before those nested in it, such as the paragraphs of its text boxes).
template<typename Visit>
void for_each_paragraph(std::span<docx::Element const> elements, Visit&& visit)
{
    std::vector<std::span<docx::Element const>> stack { elements };
    while (!stack.empty()) {
        auto& list = stack.back();
        if (list.empty()) {
            stack.pop_back();
            continue;
        }
        docx::Element const& element = list.front();
        list = list.subspan(1);
        if (auto const* paragraph = element.as<docx::P>())
            visit(*paragraph);
        // Leaf kinds hold no paragraphs; asking the kind first spares a call per leaf.
        if (!docx::kind_has_children(element.kind()))
            continue;
        if (auto children = element.children(); children && !children->empty())
            stack.push_back(*children);
    }
}

}
