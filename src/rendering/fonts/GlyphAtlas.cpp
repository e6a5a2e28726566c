#include "rendering/fonts/GlyphAtlas.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace quarvel::rendering {

namespace {

constexpr uint32_t gap = 1;

std::atomic<uint64_t> atlases_made { 0 };

}

GlyphAtlas::GlyphAtlas(uint32_t width, uint32_t height)
    : m_width(std::max<uint32_t>(width, 1))
    , m_height(std::clamp<uint32_t>(height, 1, m_width))
    , m_texels(size_t(m_width) * m_height, 0)
    , m_serial(++atlases_made)
{
    // The first allocation is always (0, 0).
    (void)allocate(1, 1);
    set_texel(0, 0, 255);
}

std::optional<GlyphAtlas::Position> GlyphAtlas::allocate(uint32_t w, uint32_t h)
{
    if (w > m_width || h > max_height())
        return std::nullopt;
    if (uint64_t(m_cursor_x) + w > m_width) {
        m_cursor_x = 0;
        m_cursor_y += m_shelf_height + gap;
        m_shelf_height = 0;
    }
    m_shelf_height = std::max(m_shelf_height, h);
    uint64_t required = uint64_t(m_cursor_y) + m_shelf_height;
    if (required > max_height()) {
        // Full: start again lower down (the top holds the white texel) and ask for a rebuild.
        grow_to(max_height());
        m_cursor_x = 0;
        m_cursor_y = std::min(m_height / 3, m_height - h);
        m_shelf_height = h;
        m_overflowed = true;
    } else {
        grow_to(static_cast<uint32_t>(required));
    }
    Position position { m_cursor_x, m_cursor_y };
    m_cursor_x += w + gap;
    mark_changed(position.x, position.y, w, h);
    return position;
}

void GlyphAtlas::grow_to(uint32_t required_height)
{
    if (required_height <= m_height)
        return;
    uint32_t height = m_height;
    while (height < required_height)
        height = std::min(height * 2, max_height());
    m_texels.resize(size_t(m_width) * height, 0);
    m_height = height;
    m_whole_changed = true;
}

void GlyphAtlas::mark_changed(uint32_t x, uint32_t y, uint32_t w, uint32_t h)
{
    if (w == 0 || h == 0)
        return;
    if (!m_region_changed) {
        m_region_changed = true;
        m_changed_min_x = x;
        m_changed_min_y = y;
        m_changed_max_x = x + w;
        m_changed_max_y = y + h;
        return;
    }
    m_changed_min_x = std::min(m_changed_min_x, x);
    m_changed_min_y = std::min(m_changed_min_y, y);
    m_changed_max_x = std::max(m_changed_max_x, x + w);
    m_changed_max_y = std::max(m_changed_max_y, y + h);
}

float GlyphAtlas::fill_ratio() const
{
    if (m_overflowed)
        return 1.0f;
    return float(m_cursor_y + m_shelf_height) / float(std::max(m_width, m_height));
}

std::optional<AtlasImageDelta> GlyphAtlas::take_changed_region()
{
    if (m_whole_changed) {
        m_whole_changed = false;
        m_region_changed = false;
        return whole_image();
    }
    if (!m_region_changed)
        return std::nullopt;
    m_region_changed = false;
    AtlasImageDelta delta;
    delta.x = m_changed_min_x;
    delta.y = m_changed_min_y;
    delta.width = m_changed_max_x - m_changed_min_x;
    delta.height = m_changed_max_y - m_changed_min_y;
    delta.texels.resize(size_t(delta.width) * delta.height);
    for (uint32_t row = 0; row < delta.height; ++row)
        std::memcpy(delta.texels.data() + size_t(row) * delta.width, m_texels.data() + size_t(delta.y + row) * m_width + delta.x, delta.width);
    return delta;
}

AtlasImageDelta GlyphAtlas::whole_image() const
{
    AtlasImageDelta delta;
    delta.whole = true;
    delta.width = m_width;
    delta.height = m_height;
    delta.texels = m_texels;
    return delta;
}

}
