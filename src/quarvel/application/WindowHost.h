#pragma once

#include "quarvel/FrameHost.h"
#include "quarvel/application/GlDevice.h"

#include <optional>

namespace quarvel::platform {
class Window;
}

namespace quarvel::app {

// The frame's host in the program's window.
class WindowHost final : public FrameHost {
public:
    explicit WindowHost(platform::Window& window)
        : m_window(window)
    {
    }

    std::optional<float> native_pixels_per_point() const override;
    size_t max_texture_side() const override;
    std::vector<DroppedFile> take_dropped_files() override;
    bool has_keyboard_focus() const override;
    void request_repaint(double seconds) override;
    void discard_frame(std::string_view reason) override;
    rendering::Device& device() override { return m_device; }
    std::optional<std::pair<uint32_t, uint32_t>> texture_size(uint64_t texture) const override { return m_device.size_of(texture); }
    void* upload_image(platform::RgbaImage const&) override;
    void free_image(void* texture) override;
    void* paint_into_texture(ImDrawList const& list, uint32_t width, uint32_t height, float pixels_per_point) override { return m_device.paint_into_texture(list, width, height, pixels_per_point); }
    bool repaint_texture(void* texture, ImDrawList const& list, uint32_t width, uint32_t height, float pixels_per_point, std::vector<platform::DamageRect> const& parts) override
    {
        return m_device.repaint_texture(texture, list, width, height, pixels_per_point, parts);
    }
    bool repaints_textures() const override { return true; }
    std::function<void()> waker() const override;

    GlDevice& gl_device() { return m_device; }

    // What the last frame asked: the delay before the next one, and whether it was discarded.
    // Both are reset.
    std::optional<double> take_repaint_delay() { return std::exchange(m_repaint, std::nullopt); }
    bool take_discarded() { return std::exchange(m_discarded, false); }

private:
    platform::Window& m_window;
    GlDevice m_device;
    std::optional<double> m_repaint;
    bool m_discarded { false };
};

}
