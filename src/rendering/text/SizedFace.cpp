#include "rendering/text/SizedFace.h"

#include "rendering/text/CoverageCurve.h"
#include "stdx/Panic.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

namespace quarvel::rendering {

namespace {

// Writes a w by h image into the shared atlas, each texel's coverage given by `coverage(x, y)`
// (0 leaves it empty), and sets the entry's atlas rectangle; false when the atlas has no room.
template<typename Coverage>
bool write_into_atlas(SharedGlyphAtlas& shared, GlyphEntry& entry, uint32_t w, uint32_t h, Coverage const& coverage)
{
    DarkMode const mode = shared.curve;
    std::optional<GlyphAtlas::Position> position;
    {
        std::lock_guard atlas_lock(shared.mutex);
        position = shared.atlas.allocate(w, h);
        if (!position)
            return false;
        for (uint32_t y = 0; y < h; ++y) {
            for (uint32_t x = 0; x < w; ++x) {
                if (uint8_t const value = coverage(x, y); value != 0)
                    shared.atlas.set_texel(position->x + x, position->y + y, coverage_texel(value, mode));
            }
        }
    }
    entry.rect.min_x = static_cast<uint16_t>(position->x);
    entry.rect.min_y = static_cast<uint16_t>(position->y);
    entry.rect.max_x = static_cast<uint16_t>(position->x + w);
    entry.rect.max_y = static_cast<uint16_t>(position->y + h);
    return true;
}

constexpr float reduced_size = 0.58f;

bool is_invisible(uint32_t c)
{
    return c == 0x000D || c == 0xFEFF || (c >= 0x200B && c <= 0x200F) || (c >= 0x202A && c <= 0x202E)
        || (c >= 0x2060 && c <= 0x2064) || (c >= 0x2066 && c <= 0x206F);
}

// Characters whose shown formatting mark takes exactly the room of the character itself.
bool is_mark_sized(uint32_t c)
{
    return c == 0x0009 || c == 0x0020 || c == 0x00A0 || c == 0x00B6 || c == 0xE5D9;
}

float size_factor(uint8_t vertical_align)
{
    return vertical_align == 1 || vertical_align == 2 ? reduced_size : 1.0f;
}

// The glyph's outline drawn by the scaler at its size: the slot holding its grey bitmap, or
// null when it has no outline or nothing to draw. An outline whose image would be wider or
// taller than `max_side` pixels is not drawn: `too_large` tells so.
FT_GlyphSlot rendered_outline(FT_Face scaler, uint16_t glyph, float max_side, bool& too_large)
{
    too_large = false;
    if (FT_Load_Glyph(scaler, glyph, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) != 0)
        return nullptr;
    FT_GlyphSlot slot = scaler->glyph;
    if (slot->format != FT_GLYPH_FORMAT_OUTLINE || slot->outline.n_points == 0)
        return nullptr;
    // The image covers the outline's control box, in 26.6 fixed point.
    FT_BBox box;
    FT_Outline_Get_CBox(&slot->outline, &box);
    double const side = std::max(double(box.xMax) - double(box.xMin), double(box.yMax) - double(box.yMin)) / 64.0;
    if (!(side <= double(max_side))) {
        too_large = true;
        return nullptr;
    }
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0)
        return nullptr;
    FT_Bitmap const& bitmap = slot->bitmap;
    if (bitmap.width == 0 || bitmap.rows == 0 || bitmap.pixel_mode != FT_PIXEL_MODE_GRAY)
        return nullptr;
    return slot;
}

// The widest and tallest a glyph's image may be at `pixels` per em.
float max_glyph_side(float pixels)
{
    return pixels * SizedFace::max_glyph_ems + 8.0f;
}

}

SizedFace::SizedFace(std::shared_ptr<FontFace> face, float scale_in_pixels, float pixels_per_point, std::shared_ptr<SharedGlyphAtlas> atlas, float raster_pixels)
    : m_face(std::move(face))
    , m_atlas(std::move(atlas))
    , m_scale_in_pixels(scale_in_pixels)
    , m_pixels_per_point(pixels_per_point)
    , m_raster_pixels(std::isnan(raster_pixels) ? max_raster_pixels : std::clamp(raster_pixels, min_raster_pixels, max_raster_pixels))
{
    if (!(scale_in_pixels > 0.0f))
        stdx::panic("assertion failed: scale_in_pixels > 0.0");
    if (!(pixels_per_point > 0.0f))
        stdx::panic("assertion failed: pixels_per_point > 0.0");
    float to_points = scale_in_pixels / float(m_face->units_per_em()) / pixels_per_point;
    // The line gap goes above the ascent: in a row of several faces, the one with the most room
    // above its baseline takes its gap along, the others' gaps fall into that room.
    m_ascent_in_points = float(m_face->ascent() + m_face->line_gap()) * to_points;
    m_height_in_points = m_ascent_in_points + std::abs(float(m_face->descent()) * to_points);
}

SizedFace::~SizedFace()
{
    if (m_scaler) {
        std::lock_guard lock(m_face->library()->mutex());
        FT_Done_Face(m_scaler);
    }
}

std::optional<GlyphEntry> SizedFace::cached(GlyphKey key)
{
    std::shared_lock lock(m_cache_mutex);
    if (auto const* entry = m_cache.find(key.packed()))
        return *entry;
    return std::nullopt;
}

GlyphEntry SizedFace::store(GlyphKey key, GlyphEntry entry)
{
    store_glyph(key, entry);
    return entry;
}

void SizedFace::store_glyph(GlyphKey key, GlyphEntry entry)
{
    std::unique_lock lock(m_cache_mutex);
    m_cache.insert_or_assign(key.packed(), entry);
}

std::optional<GlyphEntry> SizedFace::glyph_entry(GlyphKey key)
{
    if (auto entry = cached(key))
        return entry;
    uint32_t c = key.ch;
    if (is_invisible(c))
        return store(key, GlyphEntry {});
    if (c == 0x2009) {
        if (auto space = glyph_entry(GlyphKey { 0x20, 0, key.formatting_marks, 0 })) {
            GlyphEntry thin = *space;
            thin.advance = std::min(m_height_in_points / 6.0f, 0.5f * space->advance);
            return store(key, thin);
        }
    }

    auto capitals_scaled = CapitalsScaled::No;
    uint32_t shown = c;
    if (key.small_caps != 0 && c >= 'a' && c <= 'z') {
        shown = c - 'a' + 'A';
        capitals_scaled = CapitalsScaled::Yes;
    }
    if (key.marks_shown()) {
        switch (c) {
        case 0x0A:
            shown = 0xE5D9;
            break;
        case 0x09:
            shown = 0x2192;
            break;
        case 0x20:
            shown = 0x00B7;
            break;
        case 0xA0:
            shown = 0x00B0;
            break;
        }
    } else if (c == 0x09) {
        shown = 0x20;
    }

    uint16_t glyph = m_face->glyph_index(shown);
    if (glyph == 0)
        return std::nullopt;
    GlyphEntry entry = rasterize(glyph, key.vertical_align, capitals_scaled);
    if (key.marks_shown() && is_mark_sized(c)) {
        uint16_t own = m_face->glyph_index(c);
        float f = std::clamp(size_factor(key.vertical_align), 0.0f, 1.0f);
        entry.advance = float(m_face->advance_units(own)) * (m_scale_in_pixels / float(m_face->units_per_em())) / m_pixels_per_point * f;
    }
    return store(key, entry);
}

bool SizedFace::set_scaler_size(float pixels)
{
    if (!m_scaler) {
        auto data = m_face->bytes()->data->bytes();
        std::lock_guard lock(m_face->library()->mutex());
        if (FT_New_Memory_Face(m_face->library()->handle(), data.data(), static_cast<FT_Long>(data.size()), static_cast<FT_Long>(m_face->bytes()->face_index), &m_scaler) != 0) {
            m_scaler = nullptr;
            return false;
        }
    }
    if (pixels == m_scaler_pixels)
        return true;
    auto size = static_cast<FT_F26Dot6>(std::lround(pixels * 64.0f));
    if (FT_Set_Char_Size(m_scaler, 0, size, 72, 72) != 0)
        return false;
    m_scaler_pixels = pixels;
    return true;
}

float SizedFace::size_factor_of(uint8_t vertical_align, CapitalsScaled capitals_scaled, float& raise) const
{
    FontFace& face = *m_face;
    float units_per_em = float(face.units_per_em());
    float scale = units_per_em > 0 ? m_scale_in_pixels / units_per_em : 1.0f;
    float f = size_factor(vertical_align);
    raise = 0;
    if (vertical_align == 1)
        raise = -0.45f * float(face.ascent()) * scale;
    else if (vertical_align == 2)
        raise = 0.35f * float(face.descent()) * scale;
    float r = 1.0f;
    if (capitals_scaled == CapitalsScaled::Yes && face.cap_height() > 0 && face.x_height() > 0)
        r = float(face.x_height()) / float(face.cap_height());
    return std::clamp(f * r, 0.0f, 1.0f);
}

std::optional<GlyphImage> SizedFace::render_at_size(uint16_t glyph, uint8_t vertical_align, CapitalsScaled capitals_scaled)
{
    float raise = 0;
    float const s = size_factor_of(vertical_align, capitals_scaled, raise);
    std::lock_guard scaler_lock(m_scaler_mutex);
    float const pixels = std::max(0.0f, m_scale_in_pixels * s);
    float const drawn = std::min(pixels, max_image_pixels);
    if (!(drawn * 64.0f >= 1.0f) || !set_scaler_size(drawn))
        return std::nullopt;
    float const stretch = pixels / drawn;
    bool too_large = false;
    FT_GlyphSlot slot = rendered_outline(m_scaler, glyph, max_glyph_side(drawn), too_large);
    if (!slot)
        return std::nullopt;
    FT_Bitmap const& bitmap = slot->bitmap;
    GlyphImage image;
    image.width = bitmap.width;
    image.height = bitmap.rows;
    image.coverage.resize(size_t(image.width) * image.height);
    DarkMode const mode = m_atlas->curve;
    for (uint32_t y = 0; y < image.height; ++y) {
        unsigned char const* row = bitmap.buffer + std::ptrdiff_t(y) * bitmap.pitch;
        for (uint32_t x = 0; x < image.width; ++x)
            image.coverage[size_t(y) * image.width + x] = row[x] != 0 ? coverage_texel(row[x], mode) : 0;
    }
    image.offset_x = float(slot->bitmap_left) * stretch / m_pixels_per_point;
    image.offset_y = (raise - float(slot->bitmap_top) * stretch) / m_pixels_per_point;
    image.shown_width = float(image.width) * stretch / m_pixels_per_point;
    image.shown_height = float(image.height) * stretch / m_pixels_per_point;
    return image;
}

GlyphEntry SizedFace::rasterize(uint16_t glyph, uint8_t vertical_align, CapitalsScaled capitals_scaled)
{
    FontFace& face = *m_face;
    float units_per_em = float(face.units_per_em());
    float scale = units_per_em > 0 ? m_scale_in_pixels / units_per_em : 1.0f;
    float raise = 0;
    float const s = size_factor_of(vertical_align, capitals_scaled, raise);

    std::lock_guard scaler_lock(m_scaler_mutex);
    float pixels = std::max(0.0f, m_scale_in_pixels * s);
    GlyphEntry entry;
    entry.glyph_id = glyph;
    entry.advance = s * (float(face.advance_units(glyph)) * scale) / m_pixels_per_point;

    float raster_pixels = std::min(pixels, m_raster_pixels);
    if (!(raster_pixels * 64.0f >= 1.0f) || !set_scaler_size(raster_pixels))
        return entry;
    float stretch = pixels / raster_pixels;
    entry.stretched = stretch > 1.0f;
    bool too_large = false;
    FT_GlyphSlot slot = rendered_outline(m_scaler, glyph, max_glyph_side(raster_pixels), too_large);
    if (too_large)
        return box_entry(entry, raster_pixels, stretch, raise);
    if (!slot)
        return entry;
    FT_Bitmap const& bitmap = slot->bitmap;
    uint32_t w = bitmap.width;
    uint32_t h = bitmap.rows;

    auto const coverage = [&](uint32_t x, uint32_t y) { return uint8_t(bitmap.buffer[std::ptrdiff_t(y) * bitmap.pitch + std::ptrdiff_t(x)]); };
    if (!write_into_atlas(*m_atlas, entry, w, h, coverage))
        return entry;
    entry.rect.offset_x = float(slot->bitmap_left) * stretch / m_pixels_per_point;
    entry.rect.offset_y = (raise - float(slot->bitmap_top) * stretch) / m_pixels_per_point;
    entry.rect.width = float(w) * stretch / m_pixels_per_point;
    entry.rect.height = float(h) * stretch / m_pixels_per_point;
    return entry;
}

GlyphEntry SizedFace::box_entry(GlyphEntry entry, float raster_pixels, float stretch, float raise)
{
    // Drawn from the atlas at any size: never at its size outside it.
    entry.stretched = false;
    float const advance_pixels = entry.advance * m_pixels_per_point / stretch;
    uint32_t const w = static_cast<uint32_t>(std::clamp(std::lround(std::min(advance_pixels, raster_pixels) * 0.8f), 2l, long(raster_pixels)));
    uint32_t const h = static_cast<uint32_t>(std::clamp(std::lround(raster_pixels * 0.7f), 2l, long(raster_pixels)));
    uint32_t const line = std::max<uint32_t>(1, static_cast<uint32_t>(raster_pixels / 16.0f));
    // An outline `line` texels thick.
    auto const coverage = [&](uint32_t x, uint32_t y) { return uint8_t(x < line || y < line || x + line >= w || y + line >= h ? 255 : 0); };
    if (!write_into_atlas(*m_atlas, entry, w, h, coverage))
        return entry;
    float const left = std::max(0.0f, (std::min(advance_pixels, raster_pixels) - float(w)) * 0.5f);
    entry.rect.offset_x = left * stretch / m_pixels_per_point;
    entry.rect.offset_y = (raise - float(h) * stretch) / m_pixels_per_point;
    entry.rect.width = float(w) * stretch / m_pixels_per_point;
    entry.rect.height = float(h) * stretch / m_pixels_per_point;
    return entry;
}

}
