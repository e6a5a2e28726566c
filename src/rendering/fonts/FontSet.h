#pragma once

#include "rendering/fonts/FontLibrary.h"
#include "rendering/fonts/SharedGlyphAtlas.h"
#include "rendering/text/SizedFace.h"

#include <cstdint>
#include <map>
#include <memory>
#include <shared_mutex>
#include <string>
#include <utility>

namespace quarvel::rendering {

class Device;
class FontFace;
class FreeTypeLibrary;
class SizedFace;
class SizedFamily;
struct LayoutContext;

// Everything needed to lay out and draw text at one display density: the registered fonts,
// the sized faces and families made from them, and the glyph atlas they draw into. Faces and
// families are looked up and made from any thread.
class FontSet {
public:
    // `pixels_per_point` must lie strictly between 0 and 100; glyphs are drawn with the
    // coverage curve of `mode`, into the atlas at `raster_pixels` per em at most.
    FontSet(float pixels_per_point, size_t max_texture_side, FontLibrary library, DarkMode mode = DarkMode::Off, float raster_pixels = SizedFace::max_raster_pixels);
    ~FontSet();
    FontSet(FontSet const&) = delete;
    FontSet& operator=(FontSet const&) = delete;

    // The family at a size clamped to 0.1..2048 (NaN reads as 0.1), made on first use. A family
    // without a binding falls back to `Noto`; names without usable data are left out.
    SizedFamily& sized_family(float size, FontFamily const& family);
    // A font at a size, shared by every family that lists it at a scale that agrees to a
    // thousandth of a pixel; nothing when the font has no usable face.
    std::shared_ptr<SizedFace> sized_face(float size, std::string const& name);

    float pixels_per_point() const { return m_pixels_per_point; }
    size_t max_texture_side() const { return m_max_texture_side; }
    float raster_pixels() const { return m_raster_pixels; }
    // Whether the set was made because the one before it ran out of atlas room.
    bool made_for_room() const { return m_made_for_room; }
    FontLibrary const& library() const { return m_library; }
    SharedGlyphAtlas& atlas() { return *m_atlas; }
    size_t sized_face_count() const;
    size_t sized_family_count() const;

    // Once per frame, before any layout: hands every set the registry's library after a font
    // was registered (or taken out) and empties their text caches, makes the slot of the frame's density, rebuilds a stale set (or one drawn for the
    // other display mode) and flushes unused laid-out texts.
    static void prepare_frame(LayoutContext& context, float pixels_per_point, size_t max_texture_side);
    // After the frame's layout: hands the atlas's changed region (or, while several densities
    // are cached, the whole atlas) to the atlas texture.
    static void upload_atlas(LayoutContext& context, uint16_t font_set_key, Device& device);

    // Takes the registry's library after fonts came or went, keeping the atlas and every face
    // and family whose fonts stayed as they were, so that texts laid out with them stand; the
    // faces and families of fonts that came, went or changed are made afresh on next use.
    void take_library(FontLibrary const& library);

    // Whether the set must be rebuilt for a frame: other density, texture side or display mode,
    // or an atlas that overflowed or is more than 80 % full.
    bool is_stale(float pixels_per_point, size_t max_texture_side, DarkMode mode);

    // What a stale set is made again with. A set that ran out of atlas room is made again with
    // an empty atlas; when the set it replaces was itself made so and ran out within its first
    // frames (the glyphs of one frame do not fit), its glyphs go into the atlas at half the size
    // (stretched when drawn); at the least size it is not made again: the glyphs that did not
    // fit overwrite others rather than the layout starting over every frame.
    struct Remaking {
        bool remake { true };
        float raster_pixels { SizedFace::max_raster_pixels };
        bool for_room { false };
    };
    Remaking remaking(float pixels_per_point, size_t max_texture_side, DarkMode mode, uint32_t frames);

private:
    // Both under the unique lock of `m_maps_mutex`.
    std::shared_ptr<FontFace> font_face(std::string const& name);
    std::shared_ptr<SizedFace> make_sized_face(float size, std::string const& name);

    float m_pixels_per_point;
    size_t m_max_texture_side;
    float m_raster_pixels;
    bool m_made_for_room { false };
    // Out of room at the least size: kept as it is from then on.
    bool m_kept_full { false };
    FontLibrary m_library;
    std::shared_ptr<FreeTypeLibrary> m_freetype;
    std::shared_ptr<SharedGlyphAtlas> m_atlas;
    // Guards the three maps below; their entries stay where they are once made.
    mutable std::shared_mutex m_maps_mutex;
    std::map<std::string, std::shared_ptr<FontFace>, std::less<>> m_font_faces;
    std::map<std::pair<uint32_t, std::string>, std::shared_ptr<SizedFace>> m_faces;
    std::map<std::pair<uint32_t, FontFamily>, std::unique_ptr<SizedFamily>> m_sized_families;
};

// Hundredths of a pixel per point, clamped to 0..65535 and truncated; NaN gives 0.
uint16_t font_set_key(float pixels_per_point);
// The density a frame uses: values outside the open range 0..100 (NaN too) read as 1.
float sanitize_pixels_per_point(float pixels_per_point);
// round(scale_in_pixels * 1000) half away from zero, saturated to u32; NaN gives 0.
uint32_t scale_key(float scale_in_pixels);

}
