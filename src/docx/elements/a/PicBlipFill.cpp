#include "docx/elements/a/PicBlipFill.h"

#include "docx/elements/a/ABlip.h"

namespace quarvel::docx {

static constexpr std::string_view child_names[] = { "a:blip", "a:srcRect", "a:tile a:stretch" };

constinit SchemaOrder const PicBlipFill::order { child_names };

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
    return *put_child(children, Element::make<ABlip>(std::move(blip)), order).as<ABlip>();
}

}
