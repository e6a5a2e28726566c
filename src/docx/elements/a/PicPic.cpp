#include "docx/elements/a/PicPic.h"

#include "docx/elements/a/PicBlipFill.h"
#include "docx/elements/a/PicNvPicPr.h"

namespace quarvel::docx {

PicNvPicPr const* PicPic::nv_pic_pr() const
{
    return last_of<PicNvPicPr>(children);
}

PicBlipFill const* PicPic::blip_fill() const
{
    return last_of<PicBlipFill>(children);
}

PicBlipFill* PicPic::blip_fill()
{
    return last_of<PicBlipFill>(children);
}

}
