/*
 * Looks up the parts of a floating frame in its child list and its flags in its attributes, afresh
 * on each call. Most typed children are found directly by kind, but a position may also sit inside
 * alternate content, which is searched when no direct child has it. The wrap has no single type of
 * its own, so it is found by mapping element kinds.
 */
#include "docx/elements/wp/WpAnchor.h"

#include "docx/elements/wp/DrawingOpaques.h"
#include "docx/elements/wp/DrawingValues.h"
#include "docx/elements/wp/WpPositionH.h"
#include "docx/elements/wp/WpPositionV.h"
#include "docx/elements/wp/WpSimplePos.h"

#include <array>

namespace quarvel::docx {

// The last `Record` among the children of a branch of alternate content.
template<typename Record>
static Record const* last_in_branch(Element const& branch)
{
    auto children = branch.children();
    if (!children)
        return nullptr;
    // Searches from the end, so a repeated record resolves to the last one, as it does among
    // direct children.
    for (size_t i = children->size(); i-- > 0;) {
        if (auto const* record = (*children)[i].template as<Record>())
            return record;
    }
    return nullptr;
}

// A `Record` inside alternate content among the children: the fallback branch first (it holds
// the form every reader knows), then the choices.
template<typename Record>
static Record const* in_alternate_content(ElementList const& children)
{
    // The first alternate content element that yields a record settles the result; those without
    // one are skipped.
    for (auto const& child : children) {
        if (!child.is(Kind::McAlternateContent))
            continue;
        auto branches = child.children();
        if (!branches)
            continue;
        // Two passes over the branches put the fallback first even though it usually stands after
        // the choices in the file.
        for (Kind preferred : { Kind::McFallback, Kind::McChoice }) {
            for (auto const& branch : *branches) {
                if (!branch.is(preferred))
                    continue;
                if (auto const* record = last_in_branch<Record>(branch))
                    return record;
            }
        }
    }
    return nullptr;
}

WpSimplePos const* WpAnchor::simple_pos() const
{
    return last<WpSimplePos>();
}

WpPositionH const* WpAnchor::position_h() const
{
    // Alternate content is searched only when this finds nothing, so a direct position takes
    // precedence over a wrapped one.
    auto const* direct = last<WpPositionH>();
    return direct ? direct : in_alternate_content<WpPositionH>(children);
}

WpPositionV const* WpAnchor::position_v() const
{
    auto const* direct = last<WpPositionV>();
    return direct ? direct : in_alternate_content<WpPositionV>(children);
}

WpCNvGraphicFramePr const* WpAnchor::c_nv_graphic_frame_pr() const
{
    return last<WpCNvGraphicFramePr>();
}

Wp14SizeRelH const* WpAnchor::size_rel_h() const
{
    return last<Wp14SizeRelH>();
}

Wp14SizeRelV const* WpAnchor::size_rel_v() const
{
    return last<Wp14SizeRelV>();
}

// Both wrap_element and wrap depend on this mapping, with Unspecified meaning that the kind is no
// wrap. A new wrap kind needs a case here to be seen by either.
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
    for (size_t i = children.size(); i-- > 0;) {
        // An explicit WpWrapNone maps to None, not Unspecified, so it counts as a wrap and can
        // override an earlier one.
        if (wrap_kind_of(children[i].kind()) != WrapKind::Unspecified)
            return &children[i];
    }
    return nullptr;
}

WrapKind WpAnchor::wrap() const
{
    // Null means no wrap child at all, which is reported as Unspecified rather than None.
    auto const* element = wrap_element();
    return element ? wrap_kind_of(element->kind()) : WrapKind::Unspecified;
}

bool WpAnchor::behind_doc() const
{
    // An absent attribute and any text boolean_is_true does not accept both mean false.
    auto text = attribute("behindDoc");
    return text && boolean_is_true(*text);
}

bool WpAnchor::uses_simple_pos() const
{
    auto text = attribute("simplePos");
    return text && boolean_is_true(*text);
}

}
