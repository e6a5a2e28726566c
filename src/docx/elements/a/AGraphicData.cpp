#include "docx/elements/a/AGraphicData.h"

#include "docx/elements/a/PicPic.h"

namespace quarvel::docx {

QUARVEL_DEFINE_OPAQUE_ELEMENT(AGraphicData, "a:graphicData")

PicPic const* AGraphicData::picture() const
{
    for (auto const& child : children) {
        if (auto const* picture = child.as<PicPic>())
            return picture;
    }
    return nullptr;
}

}
