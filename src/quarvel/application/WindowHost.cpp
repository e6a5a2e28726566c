#include "quarvel/application/WindowHost.h"

#include "platform/Texture.h"
#include "platform/Window.h"

#include <algorithm>

namespace quarvel::app {

std::optional<float> WindowHost::native_pixels_per_point() const
{
    return m_window.native_pixels_per_point();
}

size_t WindowHost::max_texture_side() const
{
    return m_window.max_texture_side();
}

std::vector<DroppedFile> WindowHost::take_dropped_files()
{
    std::vector<DroppedFile> files;
    for (auto& path : m_window.take_dropped_paths())
        files.push_back({ std::move(path) });
    return files;
}

std::function<void()> WindowHost::waker() const
{
    return platform::Window::wake;
}

bool WindowHost::has_keyboard_focus() const
{
    return m_window.is_focused();
}

void WindowHost::request_repaint(double seconds)
{
    m_repaint = m_repaint ? std::min(*m_repaint, seconds) : seconds;
}

void WindowHost::discard_frame(std::string_view)
{
    m_discarded = true;
}

void* WindowHost::upload_image(platform::RgbaImage const& image)
{
    // The texture is kept by its name; the wrapper lets go of it.
    auto texture = platform::Texture::upload(image);
    return texture.release();
}

void WindowHost::free_image(void* texture)
{
    m_device.forget_painted(texture);
    platform::Texture::free(texture);
}

}
