/*
 * Reads and edits one axis of a floating drawing's position, which is held in generic child
 * elements rather than in fields. Both getters search the children by name on every call, so an
 * edit shows at once. The setter swaps the whole child list for a single offset.
 */
#include "docx/elements/wp/AnchorPosition.h"

#include "docx/core/GenericElement.h"
#include "docx/elements/wp/DrawingValues.h"

namespace quarvel::docx {

static GenericElement const* first_named(ElementList const& children, std::string_view name)
{
    for (auto const& child : children) {
        auto const* generic = child.generic();
        if (child.is(Kind::GenericElement) && generic && generic->name == name)
            return generic;
    }
    return nullptr;
}

std::optional<int64_t> AnchorPosition::offset() const
{
    auto const* element = first_named(children, "wp:posOffset");
    if (!element)
        return std::nullopt;
    // An xsd:int: white space around the digits is allowed.
    std::string text = element->text();
    size_t begin = text.find_first_not_of(" \t\r\n");
    // Empty or all-blank text ends here, before npos could be used as a start position in substr.
    if (begin == std::string::npos)
        return std::nullopt;
    size_t end = text.find_last_not_of(" \t\r\n");
    return coordinate_emu(std::string_view(text).substr(begin, end - begin + 1));
}

std::optional<std::string> AnchorPosition::alignment() const
{
    auto const* element = first_named(children, "wp:align");
    if (!element)
        return std::nullopt;
    return element->text();
}

void AnchorPosition::set_offset(int64_t emu)
{
    GenericElement offset;
    offset.name = "wp:posOffset";
    offset.set_text(std::to_string(emu));
    // Clearing first drops a wp:align too, so the new offset is left with no rival.
    children.clear();
    children.push_back(Element::make<GenericElement>(std::move(offset)));
}

void AnchorPosition::set_relative_from_word(std::string_view word)
{
    set_attribute(attributes, "relativeFrom", std::string(word));
}

}
