#include "docx/elements/a/PicBlipFill.h"

#include "docx/elements/a/ABlip.h"

namespace quarvel::docx {

ABlip const* PicBlipFill::blip() const
{
    return last_of<ABlip>(children);
}

ABlip* PicBlipFill::blip()
{
    return last_of<ABlip>(children);
}

ABlip& PicBlipFill::set_blip(ABlip blip)
{
    return *put_child(children, Element::make<ABlip>(std::move(blip)), *schema_order_of(Kind::PicBlipFill)).as<ABlip>();
}

}
