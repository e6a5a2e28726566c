#pragma once

#include "docx/core/ShapeRecords.h"

#include <optional>
#include <string_view>

namespace quarvel::docx {

// A picture reference (a:blip): r:embed names a picture part of the package, r:link a picture
// outside it, both by relationship id. Every attribute is kept in its order and every child
// (the picture effects, the extension list) in place.
struct ABlip final : TypedContainer<ABlip> {
    // The relationship ids as written (escaped form); nothing when the attribute is absent.
    std::optional<std::string_view> embed() const { return attribute("r:embed"); }
    std::optional<std::string_view> link() const { return attribute("r:link"); }
    // Sets r:embed in place, or appends it; the id is a stored (escaped) value.
    void set_embed(std::string_view relationship_id) { attributes.set("r:embed", relationship_id); }
};

// The fill of a picture (pic:blipFill): the picture reference, the source rectangle and the
// tile or stretch mode, every attribute and child kept.
struct PicBlipFill final : TypedContainer<PicBlipFill> {
    // The picture reference (the last one when a file repeats it), or null.
    ABlip const* blip() const { return last<ABlip>(); }
    ABlip* blip() { return last<ABlip>(); }
    // Replaces the picture reference, or inserts it first.
    ABlip& set_blip(ABlip blip) { return set(std::move(blip)); }
};

// A picture (pic:pic): its non-visual properties, its fill and its shape properties, every
// attribute and child kept.
struct PicPic final : TypedContainer<PicPic> {
    PicNvPicPr const* nv_pic_pr() const { return last<PicNvPicPr>(); }
    PicBlipFill const* blip_fill() const { return last<PicBlipFill>(); }
    PicBlipFill* blip_fill() { return last<PicBlipFill>(); }
};

// The graphic data of a frame (a:graphicData): its uri names the kind of content it holds (a
// picture, a shape, a chart...). Every attribute is kept in order, namespace declarations
// included, and every child.
struct AGraphicData final : TypedContainer<AGraphicData> {
    // The uri as written (escaped form); nothing when the tag has none.
    std::optional<std::string_view> uri() const { return attribute("uri"); }
    // The first picture it holds, or null.
    PicPic const* picture() const
    {
        for (auto const& child : children) {
            if (auto const* picture = child.as<PicPic>())
                return picture;
        }
        return nullptr;
    }
};

}
