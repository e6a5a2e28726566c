#include "rendering/framing/FramedSection.h"

namespace quarvel::rendering {

namespace {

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

std::optional<std::vector<FramedBlock>>& FramedSection::header(HeaderFooterKind kind)
{
    return list_of(*this, true, kind);
}

std::optional<std::vector<FramedBlock>> const& FramedSection::header(HeaderFooterKind kind) const
{
    return list_of(*this, true, kind);
}

std::optional<std::vector<FramedBlock>>& FramedSection::footer(HeaderFooterKind kind)
{
    return list_of(*this, false, kind);
}

std::optional<std::vector<FramedBlock>> const& FramedSection::footer(HeaderFooterKind kind) const
{
    return list_of(*this, false, kind);
}

}
