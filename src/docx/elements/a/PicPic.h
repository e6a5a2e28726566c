#pragma once

#include "docx/core/OpaqueElement.h"
#include "docx/elements/table/ChildList.h"

namespace quarvel::docx {

struct PicBlipFill;
struct PicNvPicPr;

// A picture (pic:pic): its non-visual properties, its fill and its shape properties, with
// every attribute and child kept. Children read out of the schema's order are put in it; a
// picture already in order is kept as read.
struct PicPic final : OpaqueKind<PicPic> {
    // The last child of each kind (the one in effect when a file repeats it), or null.
    PicNvPicPr const* nv_pic_pr() const;
    PicBlipFill const* blip_fill() const;
    PicBlipFill* blip_fill();
};

}
