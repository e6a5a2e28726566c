#pragma once

#include "docx/core/Kind.h"
#include "docx/core/Element.h"
#include "docx/elements/paragraph/P.h"
#include "docx/elements/run/R.h"

#include <array>
#include <span>
#include <vector>

namespace quarvel::rendering {

// Whether elements of a kind keep a child list, from the one table of kinds.
inline constexpr std::array<bool, docx::kind_count> kind_holds_children = {
#define QUARVEL_ELEMENT_KIND(number, xml_name, Record, list, shape, Value) docx::KindShape::list == docx::KindShape::Container,
#include "docx/core/ElementKinds.def"
#undef QUARVEL_ELEMENT_KIND
};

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
        // Records lie apart in memory: the next one is fetched while this one is read.
        if (!list.empty())
            __builtin_prefetch(list.front().record());
        // Paragraphs and runs, the most of what is met, are entered without a lookup; leaves
        // are passed by their kind alone.
        if (auto const* paragraph = element.as<docx::P>()) {
            visit(*paragraph);
            if (!paragraph->children.empty())
                stack.push_back(paragraph->children);
        } else if (auto const* run = element.as<docx::R>()) {
            if (!run->children.empty())
                stack.push_back(run->children);
        } else if (kind_holds_children[static_cast<size_t>(element.kind())]) {
            if (auto children = element.children(); children && !children->empty())
                stack.push_back(*children);
        }
    }
}

}
