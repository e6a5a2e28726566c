#pragma once

#include "docx/elements/wp/AnchorPosition.h"

namespace quarvel::docx {

// The vertical position of a floating drawing (wp:positionV).
struct WpPositionV final : OrderedKind<WpPositionV, AnchorPosition> {
    // What the position is measured from; paragraph when relativeFrom is absent or a word
    // this reader does not know (which is still written back as read).
    ST_RelFromV relative_from() const { return relative_from_or(ST_RelFromV::Paragraph); }
    void set_relative_from(ST_RelFromV word) { set_relative_from_word(word_text(word)); }
};

}
