/*
 * Picks one of a section's six header and footer lists by side and kind, so that callers can loop
 * over the kinds instead of naming the members.
 */
#include "rendering/framing/FramedSection.h"

namespace quarvel::rendering {

namespace {

// Section is deduced as const or not, so one switch serves both forms, and the reference returned
// keeps that constness.
template<typename Section>
auto& list_of(Section& section, bool header, HeaderFooterKind kind)
{
    switch (kind) {
    case HeaderFooterKind::First:
        return header ? section.header_first : section.footer_first;
    case HeaderFooterKind::Even:
        return header ? section.header_even : section.footer_even;
    case HeaderFooterKind::Default:
        break;
    }
    return header ? section.header_default : section.footer_default;
}

}

FramedPartBlocks& FramedSection::header(HeaderFooterKind kind)
{
    return list_of(*this, true, kind);
}

FramedPartBlocks const& FramedSection::header(HeaderFooterKind kind) const
{
    return list_of(*this, true, kind);
}

FramedPartBlocks& FramedSection::footer(HeaderFooterKind kind)
{
    return list_of(*this, false, kind);
}

FramedPartBlocks const& FramedSection::footer(HeaderFooterKind kind) const
{
    return list_of(*this, false, kind);
}

}
