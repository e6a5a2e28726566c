#pragma once

#include "quarvel/annotator/Painter.h"

#include <compare>
#include <cstdint>
#include <memory>
#include <optional>

struct ImDrawList;

namespace quarvel::annotator {

// What a page painted into a texture of its own depends on: the document, what the page shows
// (the rendered page, which a layout after an edit hands over as it was when the page did not
// change), the page's place, the view's scale and colours, the glyph atlas, and where the
// page's corner falls within a device pixel (text is snapped to the screen's pixels).
struct PageSheetKey {
    void const* document { nullptr };
    void const* content { nullptr };
    uint64_t page { 0 };
    float zoom { 1 };
    float pixels_per_point { 1 };
    float phase_x { 0 };
    float phase_y { 0 };
    bool dark_mode { false };
    TextureHandle atlas { 0 };
    uint32_t atlas_width { 0 };
    uint32_t atlas_height { 0 };

    auto operator<=>(PageSheetKey const&) const = default;
};

// Pages on either side of those in view whose sheets count in the budget, kept for a scroll back.
inline constexpr uint64_t sheet_margin_pages = 2;

// Textures that hold painted pages: a page that has not changed is drawn again from its
// texture, one quad in place of its text and lines. The application's store keeps them within
// a budget.
class PageSheets {
public:
    virtual ~PageSheets() = default;
    // The texture of a page painted under `key`, marked as shown; nothing when none is kept.
    virtual std::optional<TextureHandle> find(PageSheetKey const&) = 0;
    // A new texture of `width` x `height` device pixels into which `list` (in points, from
    // the texture's top-left corner) is painted before the frame is drawn; nothing when no
    // texture can be made (the page is then painted as it is). `content` is the key's content,
    // watched: the sheet goes once nothing holds it.
    virtual std::optional<TextureHandle> paint(PageSheetKey const&, std::weak_ptr<void const> content, uint32_t width, uint32_t height, ImDrawList const& list) = 0;
    // A page in view, or near it, would take a sheet of `width` x `height` device pixels: the
    // budget counts it.
    virtual void need(uint32_t width, uint32_t height) = 0;
};

}
