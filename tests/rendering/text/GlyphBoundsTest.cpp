#include "rendering/LayoutContext.h"
#include "rendering/RenderingFixtures.h"
#include "rendering/fonts/BuiltinFonts.h"
#include "rendering/text/SizedFace.h"
#include "rendering/text/SizedFamily.h"
#include "support/HostileFiles.h"

#include <gtest/gtest.h>

#include <string>

using namespace quarvel::rendering;
using namespace quarvel::rendering::test;

namespace {

std::string_view sans_file()
{
    auto bytes = builtin_font_data(BuiltinFontFile::LiberationSansRegular);
    return { reinterpret_cast<char const*>(bytes.data()), bytes.size() };
}

// The test library with Liberation Sans under "em" with its units per em set to `units`.
FontLibrary library_with_em(uint16_t units)
{
    FontLibrary library = test_library();
    library.add_font("em", FontBytes { std::make_shared<FontData const>(FontData::owned(quarvel::test::with_units_per_em(sans_file(), units))), 0 });
    return library;
}

uint32_t image_width_texels(AtlasRect const& rect)
{
    return uint32_t(rect.max_x - rect.min_x);
}

uint32_t image_height_texels(AtlasRect const& rect)
{
    return uint32_t(rect.max_y - rect.min_y);
}

}

// A font whose em is set far below the size its outlines are drawn for gives images many times
// the size shown: each glyph's image stays within a few ems (a glyph that cannot is drawn as a
// box), so the atlas keeps its room; an em far above it gives small glyphs, and one below what
// fonts may set is refused.
TEST(GlyphBounds, EachGlyphImageStaysWithinAFewEms)
{
    struct Case {
        uint16_t units;
        bool boxes;
    };
    for (Case const test_case : { Case { 16, true }, Case { 1, false }, Case { 16384, false }, Case { 2048, false } }) {
        std::string const where = "units per em " + std::to_string(test_case.units);
        FontSet set(1.0f, 4096, library_with_em(test_case.units));
        SizedFamily& family = set.sized_family(12, FontFamily::named("em"));
        float const side = 12 * SizedFace::max_glyph_ems + 8;
        size_t boxes = 0;
        for (char32_t c = 'A'; c <= 'z'; ++c) {
            GlyphEntry const entry = family.glyph(GlyphKey { uint32_t(c) }).entry;
            EXPECT_LE(float(image_width_texels(entry.rect)), side) << where;
            EXPECT_LE(float(image_height_texels(entry.rect)), side) << where;
            EXPECT_LE(entry.rect.width, side) << where;
            EXPECT_FALSE(entry.stretched && test_case.boxes) << where << ": a box is never drawn at its size";
            boxes += entry.rect.has_image() && entry.rect.height > 0 && image_height_texels(entry.rect) == uint32_t(std::lround(12 * 0.7f)) ? 1 : 0;
        }
        if (test_case.boxes) {
            EXPECT_EQ(boxes, size_t('z' - 'A' + 1)) << where;
        }
        std::lock_guard lock(set.atlas().mutex);
        EXPECT_FALSE(set.atlas().atlas.overflowed()) << where;
        EXPECT_LT(set.atlas().atlas.fill_ratio(), 0.2f) << where;
    }
}

// A huge size of such a font, drawn at its size outside the atlas, is bounded the same way.
TEST(GlyphBounds, GlyphsDrawnAtTheirSizeAreBoundedToo)
{
    FontSet set(2.0f, 4096, library_with_em(16));
    SizedFamily& family = set.sized_family(600, FontFamily::named("em"));
    auto const& face = family.faces().front();
    ASSERT_TRUE(face);
    uint16_t const glyph = face->kerning_face().glyph_index('M');
    ASSERT_NE(glyph, 0);
    EXPECT_FALSE(face->render_at_size(glyph, 0, CapitalsScaled::No));
    // The same face with its em as drawn gives the image.
    FontSet plain(2.0f, 4096, library_with_em(2048));
    auto const& plain_face = plain.sized_family(600, FontFamily::named("em")).faces().front();
    auto const image = plain_face->render_at_size(glyph, 0, CapitalsScaled::No);
    ASSERT_TRUE(image);
    EXPECT_LE(float(image->height), SizedFace::max_image_pixels * SizedFace::max_glyph_ems + 8);
}

// The glyphs of a frame that do not fit a fresh atlas do not make the set again every frame:
// each time they do not fit soon after it was made for room, the next set draws them at half
// the size, and at the least size the set stays.
TEST(GlyphBounds, ASetMadeForRoomIsNotMadeAgainForTheSameGlyphs)
{
    LayoutContext context;
    FontSet::prepare_frame(context, 1.0f, 256);
    auto slot = context.font_set(100);
    auto fill = [&] {
        std::lock_guard lock(slot->font_set->atlas().mutex);
        (void)slot->font_set->atlas().atlas.allocate(256, 250);
    };
    std::vector<float> sizes;
    std::vector<FontSet const*> sets;
    for (int frame = 0; frame < 12; ++frame) {
        fill();
        FontSet::prepare_frame(context, 1.0f, 256);
        sizes.push_back(slot->font_set->raster_pixels());
        sets.push_back(slot->font_set.get());
    }
    // 576 (made for room), then halved each frame down to the least size, where it stays.
    EXPECT_FLOAT_EQ(sizes[0], SizedFace::max_raster_pixels);
    EXPECT_TRUE(slot->font_set->made_for_room());
    for (size_t k = 1; k < sizes.size(); ++k)
        EXPECT_FLOAT_EQ(sizes[k], std::max(SizedFace::min_raster_pixels, sizes[k - 1] * 0.5f)) << k;
    EXPECT_FLOAT_EQ(sizes.back(), SizedFace::min_raster_pixels);
    // At the least size the set is no longer made again: the last frames keep one set.
    EXPECT_EQ(sets[sets.size() - 1], sets[sets.size() - 2]);

    // A set that ran out of room long after it was made is made again at the full size.
    LayoutContext later;
    FontSet::prepare_frame(later, 1.0f, 256);
    auto later_slot = later.font_set(100);
    for (int frame = 0; frame < 10; ++frame)
        FontSet::prepare_frame(later, 1.0f, 256);
    {
        std::lock_guard lock(later_slot->font_set->atlas().mutex);
        (void)later_slot->font_set->atlas().atlas.allocate(256, 250);
    }
    FontSet::prepare_frame(later, 1.0f, 256);
    EXPECT_FLOAT_EQ(later_slot->font_set->raster_pixels(), SizedFace::max_raster_pixels);
    EXPECT_TRUE(later_slot->font_set->made_for_room());
}
