#pragma once

#include "rendering/fonts/SharedGlyphAtlas.h"
#include "rendering/text/FontFace.h"
#include "rendering/text/GlyphEntry.h"
#include "rendering/text/GlyphKey.h"
#include "rendering/text/U64Map.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <vector>

struct FT_FaceRec_;

namespace quarvel::rendering {

enum class CapitalsScaled : uint8_t {
    No,
    Yes,
};

// A glyph drawn at the size it is shown, outside the atlas: its coverage, row by row, and its
// place from the pen position on the baseline in layout units.
struct GlyphImage {
    std::vector<uint8_t> coverage;
    uint32_t width { 0 };
    uint32_t height { 0 };
    float offset_x { 0 };
    float offset_y { 0 };
    float shown_width { 0 };
    float shown_height { 0 };
};

// One registered font at one pixel size: its metrics in layout units, the scaler that draws
// its glyphs into the font set's atlas, and the cache of its glyph entries.
class SizedFace : public std::enable_shared_from_this<SizedFace> {
public:
    // Glyph images are drawn at the size shown up to this many pixels per em (a 28-point heading
    // at four times its size on a screen of two pixels a point has 280), and stretched beyond,
    // so that huge text cannot fill the atlas.
    static constexpr float max_raster_pixels = 576.0f;
    // The least a font set lowers that bound to when the glyphs of a frame do not fit its atlas.
    static constexpr float min_raster_pixels = 32.0f;
    // A glyph's image is at most this many ems wide and tall (and a few pixels more): a font
    // whose em is set far below the size its outlines are drawn at gives images many times the
    // size shown, which are drawn as a box instead.
    static constexpr float max_glyph_ems = 4.0f;
    // Glyphs drawn at their size outside the atlas are drawn at this many pixels per em at
    // most (a 200-point title at four times its size on a screen of two pixels a point).
    static constexpr float max_image_pixels = 2048.0f;

    // `scale_in_pixels` and `pixels_per_point` must be positive; images go into the atlas drawn
    // at `raster_pixels` per em at most (within `min_raster_pixels`..`max_raster_pixels`).
    SizedFace(std::shared_ptr<FontFace> face, float scale_in_pixels, float pixels_per_point, std::shared_ptr<SharedGlyphAtlas> atlas,
        float raster_pixels = max_raster_pixels);
    ~SizedFace();
    SizedFace(SizedFace const&) = delete;
    SizedFace& operator=(SizedFace const&) = delete;

    // This face's entry for a key, or nothing when the face lacks the character.
    std::optional<GlyphEntry> glyph_entry(GlyphKey key);
    void store_glyph(GlyphKey key, GlyphEntry entry);

    // Draws a glyph into the atlas (superscript and subscript at 0.58 of the size, small
    // capitals at x height / cap height) and gives its entry; a glyph whose image would be
    // larger than `max_glyph_ems` is drawn as a box the size of its advance.
    GlyphEntry rasterize(uint16_t glyph, uint8_t vertical_align, CapitalsScaled capitals_scaled);
    // A glyph whose entry is stretched drawn at the size shown (up to `max_image_pixels`);
    // nothing when it has no outline or image.
    std::optional<GlyphImage> render_at_size(uint16_t glyph, uint8_t vertical_align, CapitalsScaled capitals_scaled);

    FontFace& kerning_face() const { return *m_face; }
    float scale_in_pixels() const { return m_scale_in_pixels; }
    float pixels_per_point() const { return m_pixels_per_point; }
    float height_in_points() const { return m_height_in_points; }
    float ascent_in_points() const { return m_ascent_in_points; }

private:
    std::optional<GlyphEntry> cached(GlyphKey key);
    GlyphEntry store(GlyphKey key, GlyphEntry entry);
    bool set_scaler_size(float pixels);
    // A box in place of a glyph too large to draw: its outline drawn into the atlas.
    GlyphEntry box_entry(GlyphEntry entry, float raster_pixels, float stretch, float raise);
    // The glyph's size factor (superscript, subscript, small capitals) and its raise in pixels.
    float size_factor_of(uint8_t vertical_align, CapitalsScaled capitals_scaled, float& raise) const;

    std::shared_ptr<FontFace> m_face;
    std::shared_ptr<SharedGlyphAtlas> m_atlas;
    float m_scale_in_pixels;
    float m_pixels_per_point;
    float m_raster_pixels;
    float m_height_in_points { 0 };
    float m_ascent_in_points { 0 };

    std::mutex m_scaler_mutex;
    FT_FaceRec_* m_scaler { nullptr };
    float m_scaler_pixels { -1 };

    std::shared_mutex m_cache_mutex;
    U64Map<GlyphEntry> m_cache;
};

}
