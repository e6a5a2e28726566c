#include "docx/elements/mc/McAlternateContent.h"

#include "docx/core/ElementReader.h"
#include "docx/elements/mc/McChoice.h"
#include "docx/elements/mc/McFallback.h"

namespace quarvel::docx {

QUARVEL_DEFINE_OPAQUE_ELEMENT(McAlternateContent, "mc:AlternateContent")

std::span<Element const> McAlternateContent::selected_content(std::span<std::string_view const> understood) const
{
    McFallback const* fallback = nullptr;
    for (auto const& child : children) {
        if (auto const* choice = child.as<McChoice>(); choice && choice->is_understood(understood))
            return choice->children;
        if (auto const* branch = child.as<McFallback>(); branch && !fallback)
            fallback = branch;
    }
    if (fallback)
        return fallback->children;
    return {};
}

}
