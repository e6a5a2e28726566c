/*
 * Answers questions about a floating drawing by searching its children and attributes on each
 * call, with no cached results. Offset and alignment come from generic children through free
 * functions that both axes share. An anchor looks for a position among its direct children first
 * and then inside alternate content, and recognises a wrap by its element kind.
 */
#include "docx/elements/wp/Drawings.h"

#include "docx/core/GenericElement.h"

#include <string>

namespace quarvel::docx {

// Passes over children whose generic() is null, and returns null when no name matches.
static GenericElement const* first_named(std::span<Element const> children, std::string_view name)
{
    for (auto const& child : children) {
        if (auto const* generic = child.generic(); generic && generic->name == name)
            return generic;
    }
    return nullptr;
}

// A missing child, blank text and text that is no coordinate all give nothing, so a caller cannot
// tell them apart.
std::optional<int64_t> position_offset(std::span<Element const> children)
{
    auto const* element = first_named(children, "wp:posOffset");
    if (!element)
        return std::nullopt;
    // An xsd:int: white space around the digits is allowed.
    std::string text = element->joined_text();
    size_t begin = text.find_first_not_of(" \t\r\n");
    if (begin == std::string::npos)
        return std::nullopt;
    size_t end = text.find_last_not_of(" \t\r\n");
    // For " 914400 " begin is 1 and end is 6, so the six characters of "914400" are parsed.
    auto value = read_measure<Coordinate>(std::string_view(text).substr(begin, end - begin + 1));
    if (!value)
        return std::nullopt;
    return value->value;
}

std::optional<std::string> position_alignment(std::span<Element const> children)
{
    auto const* element = first_named(children, "wp:align");
    if (!element)
        return std::nullopt;
    return element->joined_text();
}

void set_position_offset(ElementList& children, int64_t emu)
{
    GenericElement offset;
    offset.name = Text("wp:posOffset");
    offset.set_text(std::to_string(emu));
    // Whatever the position held before, an alignment included, goes away, so the offset stands
    // alone.
    children.clear();
    children.push_back(Element::make<GenericElement>(std::move(offset)));
}

// The last `Record` among the children of a branch of alternate content.
template<typename Record>
static Record const* last_in_branch(Element const& branch)
{
    // A branch without a child list counts as one that holds no record.
    auto children = branch.children();
    return children ? last_of<Record>(*children) : nullptr;
}

// A `Record` inside alternate content among the children: the fallback branch first (it holds
// the form every reader knows), then the choices.
template<typename Record>
static Record const* in_alternate_content(ElementList const& children)
{
    for (auto const& child : children) {
        if (!child.is(Kind::McAlternateContent))
            continue;
        auto branches = child.children();
        if (!branches)
            continue;
        // The preference holds within one alternate content element. Both kinds are tried before
        // the next element is looked at, so a choice in the first wins over a fallback in the
        // second.
        for (Kind preferred : { Kind::McFallback, Kind::McChoice }) {
            for (auto const& branch : *branches) {
                if (!branch.is(preferred))
                    continue;
                // A fallback without the record does not end the search; the choices are still
                // tried.
                if (auto const* record = last_in_branch<Record>(branch))
                    return record;
            }
        }
    }
    return nullptr;
}

WpPositionH const* WpAnchor::position_h() const
{
    // A direct child wins wherever it stands, even when alternate content comes after it.
    auto const* direct = last<WpPositionH>();
    return direct ? direct : in_alternate_content<WpPositionH>(children);
}

WpPositionV const* WpAnchor::position_v() const
{
    auto const* direct = last<WpPositionV>();
    return direct ? direct : in_alternate_content<WpPositionV>(children);
}

// Unspecified doubles as the answer for a kind that is no wrap, and wrap_element relies on that. A
// wrap kind without a case here would be passed over.
static WrapKind wrap_kind_of(Kind kind)
{
    switch (kind) {
    case Kind::WpWrapNone:
        return WrapKind::None;
    case Kind::WpWrapSquare:
        return WrapKind::Square;
    case Kind::WpWrapTight:
        return WrapKind::Tight;
    case Kind::WpWrapThrough:
        return WrapKind::Through;
    case Kind::WpWrapTopAndBottom:
        return WrapKind::TopAndBottom;
    default:
        return WrapKind::Unspecified;
    }
}

Element const* WpAnchor::wrap_element() const
{
    // Going backwards makes the last wrap win: with a square wrap followed by a tight one, the
    // tight one is returned.
    for (size_t i = children.size(); i-- > 0;) {
        if (wrap_kind_of(children[i].kind()) != WrapKind::Unspecified)
            return &children[i];
    }
    return nullptr;
}

WrapKind WpAnchor::wrap() const
{
    auto const* element = wrap_element();
    return element ? wrap_kind_of(element->kind()) : WrapKind::Unspecified;
}

bool boolean_is_true(std::string_view text)
{
    // The match is exact, so "True" or " 1" counts as false.
    return text == "1" || text == "true" || text == "on";
}

bool WpAnchor::behind_doc() const
{
    auto text = attribute("behindDoc");
    return text && boolean_is_true(*text);
}

bool WpAnchor::uses_simple_pos() const
{
    // An absent attribute reads as false, which leaves the frame to its positions.
    auto text = attribute("simplePos");
    return text && boolean_is_true(*text);
}

}
