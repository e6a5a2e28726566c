#pragma once

#include "platform/FrameDamage.h"
#include "platform/RgbaImage.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct ImDrawList;

namespace quarvel::rendering {
class Device;
}

namespace quarvel::app {

// A file dropped on the window during a frame.
struct DroppedFile {
    std::string path;
};

// What one frame asks of the window and its toolkit: the display, the dropped files, the
// timing of the next frame, the document glyph atlas and page textures. The window implements
// it; tests use a fake that records what was asked.
class FrameHost {
public:
    virtual ~FrameHost() = default;

    // The window's native pixels per point; nothing when the platform does not say.
    virtual std::optional<float> native_pixels_per_point() const = 0;
    // The largest texture side the toolkit takes.
    virtual size_t max_texture_side() const = 0;
    // The files dropped since the last frame, taken.
    virtual std::vector<DroppedFile> take_dropped_files() = 0;
    virtual bool has_keyboard_focus() const = 0;
    // The next frame after `seconds` (0: at once).
    virtual void request_repaint(double seconds) = 0;
    // The frame is not shown: the toolkit ends it unrendered and the update runs again.
    virtual void discard_frame(std::string_view reason) = 0;
    // Where the document glyph atlas lives.
    virtual rendering::Device& device() = 0;
    // The size of one of the device's textures in texels; nothing when it has none.
    virtual std::optional<std::pair<uint32_t, uint32_t>> texture_size(uint64_t texture) const = 0;
    // A texture of an RGBA image for the toolkit to draw; 0 when it cannot be made.
    virtual void* upload_image(platform::RgbaImage const&) = 0;
    virtual void free_image(void* texture) = 0;
    // A texture of `width` x `height` device pixels into which `list` (in points from its
    // top-left corner, `pixels_per_point` pixels a point) is painted before the frame is drawn,
    // freed with free_image; null where nothing can be painted into textures.
    virtual void* paint_into_texture(ImDrawList const&, uint32_t, uint32_t, float) { return nullptr; }
    // Paints `list` again into `texture`, one that paint_into_texture made of the same size, in
    // `parts` only (device pixels from its top-left corner), before the frame is drawn; false
    // where it cannot.
    virtual bool repaint_texture(void*, ImDrawList const&, uint32_t, uint32_t, float, std::vector<platform::DamageRect> const&) { return false; }
    // Whether repaint_texture can paint textures again in part (what is painted is then
    // compared tile by tile).
    virtual bool repaints_textures() const { return false; }
    // What a worker calls, on its own thread, to wake the window for a frame; nothing where no
    // window sleeps.
    virtual std::function<void()> waker() const { return {}; }
};

}
