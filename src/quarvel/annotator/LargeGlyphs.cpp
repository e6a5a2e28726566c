/*
 * Draws oversized glyphs into textures of their own and caches them by face, glyph and style.
 * `begin_frame` sets the time that `glyph` stamps on each entry it returns, so it has to run
 * before a frame's glyphs are painted. `release_idle` and `next_release` compare those stamps with
 * the idle time.
 */
#include "quarvel/annotator/LargeGlyphs.h"

#include "pictures/Decode.h"

#include <functional>
#include <utility>

namespace quarvel::annotator {

size_t LargeGlyphs::KeyHash::operator()(Key const& key) const
{
    // The fields take separate bits: glyph 5 with alignment 1 and capitals 1 packs to 5 + 65,536 +
    // 16,777,216.
    auto const packed = uint64_t(key.glyph) | uint64_t(key.vertical_align) << 16 | uint64_t(key.capitals) << 24;
    return std::hash<void const*> {}(key.face) ^ (std::hash<uint64_t> {}(packed) * 0x9e3779b97f4a7c15ull);
}

LargeGlyphs::LargeGlyphs(TextureStore& store, std::chrono::steady_clock::duration idle)
    : m_store(store)
    , m_idle(idle)
{
}

LargeGlyphs::~LargeGlyphs()
{
    for (auto& [key, entry] : m_entries) {
        if (entry.shown)
            m_store.release(entry.shown->texture.id);
    }
}

std::optional<LargeGlyphs::Shown> LargeGlyphs::glyph(rendering::LargeGlyph const& source)
{
    if (!source.face)
        return std::nullopt;
    Key const key { source.face.get(), source.glyph, source.vertical_align, static_cast<uint8_t>(source.capitals_scaled) };
    auto found = m_entries.find(key);
    if (found == m_entries.end()) {
        Entry entry;
        entry.face = source.face;
        ++m_draws;
        // A glyph that yields no image or no texture is still stored, with `shown` empty, so that
        // it is not drawn again on every frame.
        if (auto image = source.face->render_at_size(source.glyph, source.vertical_align, source.capitals_scaled)) {
            // White, the coverage as alpha; a glyph past the texture side is scaled down into it.
            platform::RgbaImage rgba;
            rgba.width = static_cast<int>(image->width);
            rgba.height = static_cast<int>(image->height);
            rgba.pixels.resize(image->coverage.size() * 4);
            for (size_t i = 0; i < image->coverage.size(); ++i) {
                rgba.pixels[i * 4] = rgba.pixels[i * 4 + 1] = rgba.pixels[i * 4 + 2] = 255;
                rgba.pixels[i * 4 + 3] = image->coverage[i];
            }
            auto fitted = pictures::fit_within_side(std::move(rgba), m_store.max_texture_side());
            if (!fitted.is_error() && !fitted.value().pixels.empty()) {
                // Place and size come from `image`, not from the fitted pixels: scaling down costs
                // sharpness but leaves the glyph's size on the page alone.
                if (auto texture = m_store.upload(fitted.value()))
                    entry.shown = Shown { *texture, image->offset_x, image->offset_y, image->shown_width, image->shown_height };
            }
        }
        found = m_entries.emplace(key, std::move(entry)).first;
    }
    found->second.last_used = m_frame_time;
    return found->second.shown;
}

void LargeGlyphs::release_idle(rendering::MonotonicTime now)
{
    std::erase_if(m_entries, [&](auto& pair) {
        // With 20 seconds idle and the last frame at 100, a glyph last painted at 85 goes at 105,
        // while one painted at 100 stays even at 130.
        if (pair.second.last_used >= m_frame_time || now - pair.second.last_used < m_idle)
            return false;
        if (pair.second.shown)
            m_store.release(pair.second.shown->texture.id);
        return true;
    });
}

std::optional<rendering::MonotonicTime> LargeGlyphs::next_release() const
{
    std::optional<rendering::MonotonicTime> next;
    for (auto const& [key, entry] : m_entries) {
        // The same exemption as in `release_idle`; without it the owner would be woken for a glyph
        // that then stays.
        if (entry.last_used >= m_frame_time)
            continue;
        auto const due = entry.last_used + m_idle;
        if (!next || due < *next)
            next = due;
    }
    return next;
}

}
