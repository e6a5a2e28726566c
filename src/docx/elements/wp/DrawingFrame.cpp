/*
 * Finds a frame's typed children by searching its child list, and edits its size in place. Lookups
 * take the last match and set_extent changes that same last extent, so a size set here is the one
 * extent_emu reports.
 */
#include "docx/elements/wp/DrawingFrame.h"

#include "docx/elements/wp/DrawingOpaques.h"
#include "docx/elements/wp/WpEffectExtent.h"
#include "docx/elements/wp/WpExtent.h"

namespace quarvel::docx {

WpExtent const* DrawingFrame::extent() const
{
    return last<WpExtent>();
}

WpEffectExtent const* DrawingFrame::effect_extent() const
{
    return last<WpEffectExtent>();
}

WpDocPr const* DrawingFrame::doc_pr() const
{
    return last<WpDocPr>();
}

Element const* DrawingFrame::graphic() const
{
    // The test comes before the decrement, so the unsigned index stops at 0 and an empty list is
    // never indexed.
    for (size_t i = children.size(); i-- > 0;) {
        if (children[i].is(Kind::AGraphic))
            return &children[i];
    }
    return nullptr;
}

EmuSize DrawingFrame::extent_emu() const
{
    auto const* size = extent();
    return size ? EmuSize { size->cx(), size->cy() } : EmuSize {};
}

void DrawingFrame::set_extent(uint64_t cx, uint64_t cy)
{
    for (size_t i = children.size(); i-- > 0;) {
        if (auto* size = children[i].as<WpExtent>()) {
            size->set_size(cx, cy);
            return;
        }
    }
    // The writer puts it in its place.
    children.push_back(Element::make<WpExtent>(WpExtent::make(cx, cy)));
}

}
