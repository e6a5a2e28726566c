#pragma once

#include "docx/core/OpaqueElement.h"
#include "docx/elements/table/ChildList.h"

namespace quarvel::docx {

struct ABlip;

// The fill of a picture (pic:blipFill): the picture reference, the source rectangle and the
// tile or stretch mode, with every attribute and child kept. Children read out of the schema's
// order are put in it; a fill already in order is kept as read.
struct PicBlipFill final : OpaqueKind<PicBlipFill> {
    // The picture reference (the last one when a file repeats it), or null.
    ABlip const* blip() const;
    ABlip* blip();
    // Replaces the picture reference, or inserts it first.
    ABlip& set_blip(ABlip);
};

}
