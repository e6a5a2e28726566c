#pragma once

#include "docx/elements/wp/AnchorPosition.h"

namespace quarvel::docx {

// The horizontal position of a floating drawing (wp:positionH).
struct WpPositionH final : OrderedKind<WpPositionH, AnchorPosition> {
    // What the position is measured from; column when relativeFrom is absent or a word this
    // reader does not know (which is still written back as read).
    ST_RelFromH relative_from() const { return relative_from_or(ST_RelFromH::Column); }
    void set_relative_from(ST_RelFromH word) { set_relative_from_word(word_text(word)); }
};

}
