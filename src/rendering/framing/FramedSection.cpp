#include "rendering/framing/FramedSection.h"

namespace quarvel::rendering {

std::optional<std::vector<FramedBlock>>& FramedSection::header(HeaderFooterKind kind)
{
    switch (kind) {
    case HeaderFooterKind::First:
        return header_first;
    case HeaderFooterKind::Even:
        return header_even;
    case HeaderFooterKind::Default:
        break;
    }
    return header_default;
}

std::optional<std::vector<FramedBlock>> const& FramedSection::header(HeaderFooterKind kind) const
{
    return const_cast<FramedSection*>(this)->header(kind);
}

std::optional<std::vector<FramedBlock>>& FramedSection::footer(HeaderFooterKind kind)
{
    switch (kind) {
    case HeaderFooterKind::First:
        return footer_first;
    case HeaderFooterKind::Even:
        return footer_even;
    case HeaderFooterKind::Default:
        break;
    }
    return footer_default;
}

std::optional<std::vector<FramedBlock>> const& FramedSection::footer(HeaderFooterKind kind) const
{
    return const_cast<FramedSection*>(this)->footer(kind);
}

}
