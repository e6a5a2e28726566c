/*
 * Checks how a font set hands out families at a size, and the glyph entries those families return.
 * Tests ask a set for a family by size and name, then compare addresses to see what is shared and
 * numbers to see what is measured. A family holds an ordered list of sized faces: the first
 * supplies the metrics, and the later ones supply characters it lacks. Sizes, advances and image
 * sizes are in layout units, while atlas coordinates are in texels, so pixels per unit links the
 * two.
 */
#include "rendering/RenderingFixtures.h"
#include "rendering/text/SizedFace.h"
#include "rendering/text/SizedFamily.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace quarvel::rendering;
using namespace quarvel::rendering::test;

namespace {

// An advance of 1229 font units in an em of 2048, so text at size 10 advances about 6.0 layout
// units per character.
constexpr float mono_advance_per_unit = 1229.0f / 2048.0f;

}

// The addresses are compared, not the contents: sizes that clamp to the same value must give the
// very same family object.
TEST(SizedFamily, SizesAreClampedToTheUsableRange)
{
    auto set = test_font_set();
    auto mono = FontFamily::named("mono");
    EXPECT_EQ(&set->sized_family(0.05f, mono), &set->sized_family(0.1f, mono));
    EXPECT_EQ(&set->sized_family(3000, mono), &set->sized_family(2048, mono));
    // NaN compares false with every bound, so a clamp has to treat it on purpose; here it lands on
    // the lower limit.
    EXPECT_EQ(&set->sized_family(std::numeric_limits<float>::quiet_NaN(), mono), &set->sized_family(0.1f, mono));
    EXPECT_NE(&set->sized_family(10, mono), &set->sized_family(11, mono));
    EXPECT_FLOAT_EQ(set->sized_family(3000, mono).faces().front()->scale_in_pixels(), 2048.0f);
}

TEST(SizedFamily, FamiliesWhoseScalesAgreeShareTheirFaces)
{
    auto set = test_font_set(2.0f);
    auto mono = FontFamily::named("mono");
    auto& a = set->sized_family(12, mono);
    // 12.0001 at two pixels per unit is a scale of 24.0002, or 24000.2 thousandths, which rounds
    // to the same key as 24. The families stay apart because their sizes differ, but their faces
    // are looked up by scale.
    auto& b = set->sized_family(12.0001f, mono);
    EXPECT_NE(&a, &b);
    EXPECT_EQ(scale_key(12 * 2.0f), 24000u);
    EXPECT_EQ(scale_key(12.0001f * 2.0f), 24000u);
    ASSERT_EQ(a.faces().size(), 4u);
    for (size_t i = 0; i < a.faces().size(); ++i)
        EXPECT_EQ(a.faces()[i], b.faces()[i]);
    // Four faces after two families: the second request added none.
    EXPECT_EQ(set->sized_face_count(), 4u);
    // The named family and the fallbacks of `Noto` are the same sized faces too.
    auto& noto = set->sized_family(12, FontFamily::noto());
    // Mono's list is its own face followed by the fallbacks, so the first face of Noto is mono's
    // second.
    EXPECT_EQ(noto.faces()[0], a.faces()[1]);
    EXPECT_EQ(set->sized_face_count(), 4u);
}

TEST(SizedFamily, ScaleKeyRoundsAndSaturates)
{
    struct Case {
        float scale;
        uint32_t key;
    };
    // The key is the scale in thousandths, rounded: 0.0005 gives 0.5 and goes up to 1, while
    // 0.0004 gives 0.4 and goes down to 0. Negative scales and NaN become 0. 5e6 would need
    // 5,000,000,000, which is more than 32 bits hold, so it stops at the largest key.
    Case const cases[] = {
        { 12.0f, 12000 },
        { 0.0005f, 1 },
        { 0.0004f, 0 },
        { -3.0f, 0 },
        { std::numeric_limits<float>::quiet_NaN(), 0 },
        { 5e6f, 4294967295u },
        { std::numeric_limits<float>::infinity(), 4294967295u },
    };
    for (auto const& c : cases)
        EXPECT_EQ(scale_key(c.scale), c.key) << c.scale;
}

TEST(SizedFamily, MetricsComeFromTheFirstFace)
{
    auto set = test_font_set();
    auto& mono = set->sized_family(10, FontFamily::named("mono"));
    // Liberation Mono: 2048 units per em, ascent 1705, descent 615, no line gap.
    EXPECT_NEAR(mono.ascent(), 1705.0f / 2048 * 10, 1e-4);
    // Row height is ascent plus descent plus line gap: 1705 + 615 + 0 = 2320 font units, about
    // 11.33 at size 10.
    EXPECT_NEAR(mono.row_height(), 2320.0f / 2048 * 10, 1e-4);
    auto& serif = set->sized_family(10, FontFamily::named("serif"));
    // Liberation Serif: ascent 1825, descent 443, line gap 87.
    EXPECT_NEAR(serif.row_height(), 2355.0f / 2048 * 10, 1e-4);
}

TEST(SizedFamily, UnboundFamiliesFallBackToNoto)
{
    auto set = test_font_set();
    auto& unknown = set->sized_family(10, FontFamily::named("no such family"));
    auto& noto = set->sized_family(10, FontFamily::noto());
    ASSERT_EQ(unknown.faces().size(), 3u);
    // The elements are pointers, so equality means the same face objects, not merely similar ones.
    EXPECT_EQ(unknown.faces(), noto.faces());
    EXPECT_GT(unknown.glyph(GlyphKey { 'a' }).entry.advance, 0.0f);
}

TEST(SizedFamily, NamesWithoutUsableDataAreLeftOut)
{
    FontLibrary library = test_library();
    // Of these three names the first has no bytes and the second has bytes that do not parse, so
    // one face is left. A bad name is dropped without taking the rest of the list with it.
    library.families[FontFamily::named("patchy")] = { "missing", "broken", "mono" };
    // The data opens with the tag of a font collection, but nothing after it can be read as one.
    library.font_bytes["broken"] = std::make_shared<FontBytes const>(FontBytes { std::make_shared<FontData const>(FontData::owned("ttcf garbage that is no font at all")), 0 });
    // A family bound to an empty list is not the same as an unbound one: it stays empty and does
    // not fall back to Noto.
    library.families[FontFamily::named("empty")] = {};
    FontSet set(1.0f, 1024, library);

    auto& patchy = set.sized_family(10, FontFamily::named("patchy"));
    ASSERT_EQ(patchy.faces().size(), 1u);
    EXPECT_EQ(patchy.faces()[0], set.sized_family(10, FontFamily::named("mono")).faces()[0]);

    auto& empty = set.sized_family(10, FontFamily::named("empty"));
    EXPECT_TRUE(empty.faces().empty());
    // With no first face there is nothing to measure, so the metrics are zero. A glyph lookup
    // still returns, with a null face and a default entry, so callers must check the face before
    // using it.
    EXPECT_EQ(empty.row_height(), 0.0f);
    EXPECT_EQ(empty.ascent(), 0.0f);
    auto glyph = empty.glyph(GlyphKey { 'a' });
    EXPECT_EQ(glyph.face, nullptr);
    EXPECT_EQ(glyph.entry, GlyphEntry {});
}

TEST(SizedFamily, MissingCharactersGetTheReplacementOfTheirAlignment)
{
    auto set = test_font_set();
    auto& mono = set->sized_family(10, FontFamily::named("mono"));
    // U+25FB comes from Noto Sans Symbols 2, the fourth face of the family.
    auto const& replacement = mono.replacement(0);
    EXPECT_EQ(replacement.face_index, 3u);
    EXPECT_GT(replacement.entry.advance, 0.0f);
    EXPECT_TRUE(replacement.entry.rect.has_image());
    // Alignments 1 and 2 are both drawn at 0.58 of the size, so their advances are equal and
    // shrink by that factor.
    EXPECT_NEAR(mono.replacement(1).entry.advance, 0.58f * replacement.entry.advance, 1e-4);
    EXPECT_EQ(mono.replacement(2).entry.advance, mono.replacement(1).entry.advance);

    // No face in the family has this code point, so the lookup ends at the replacement and reports
    // the face that supplied it.
    auto missing = mono.glyph(GlyphKey { 0x10FFFD });
    EXPECT_EQ(missing.face, mono.faces()[3].get());
    EXPECT_EQ(missing.entry, replacement.entry);
    EXPECT_EQ(mono.glyph(GlyphKey { 0x10FFFD }).entry, replacement.entry);
    // The last field of the key is the alignment; a missing character must take the replacement of
    // that alignment, or a full-size box would stand in raised text.
    auto raised = mono.glyph(GlyphKey { 0x10FFFD, 0, 0, 1 });
    EXPECT_EQ(raised.entry, mono.replacement(1).entry);
    // Asking for the replacement character by its own code gives the same entry, atlas place
    // included, so it is not drawn twice.
    auto white_square = mono.glyph(GlyphKey { 0x25FB });
    EXPECT_EQ(white_square.entry, replacement.entry);
}

TEST(SizedFamily, SmallCapitalsAreTheirOwnEntries)
{
    auto set = test_font_set();
    auto& mono = set->sized_family(20, FontFamily::named("serif"));
    auto plain = mono.glyph(GlyphKey { 'a' });
    auto capital = mono.glyph(GlyphKey { 'A' });
    // The second field of the key asks for small capitals: 'a' takes the glyph of 'A', scaled by x
    // height over cap height, 940 / 1341 or about 0.70.
    auto small = mono.glyph(GlyphKey { 'a', 1 });
    EXPECT_NE(plain.entry, small.entry);
    EXPECT_EQ(small.entry.glyph_id, capital.entry.glyph_id);
    // Liberation Serif: x height 940, cap height 1341.
    EXPECT_NEAR(small.entry.advance, capital.entry.advance * 940.0f / 1341.0f, 1e-4);
    EXPECT_LT(small.entry.rect.height, capital.entry.rect.height);
    // Capitals and digits are drawn unchanged (in an atlas place of their own key).
    for (uint32_t c : { uint32_t('A'), uint32_t('1') }) {
        auto plain_entry = mono.glyph(GlyphKey { c }).entry;
        auto small_entry = mono.glyph(GlyphKey { c, 1 }).entry;
        EXPECT_EQ(small_entry.glyph_id, plain_entry.glyph_id);
        EXPECT_EQ(small_entry.advance, plain_entry.advance);
        EXPECT_EQ(small_entry.rect.width, plain_entry.rect.width);
        EXPECT_EQ(small_entry.rect.height, plain_entry.rect.height);
        EXPECT_EQ(small_entry.rect.offset_y, plain_entry.rect.offset_y);
    }
}

TEST(SizedFamily, AdvancesScaleWithTheSizeInLayoutUnits)
{
    for (float ppp : { 1.0f, 2.0f }) {
        auto set = test_font_set(ppp);
        auto& mono = set->sized_family(10, FontFamily::named("mono"));
        EXPECT_NEAR(mono.glyph(GlyphKey { 'a' }).entry.advance, mono_advance_per_unit * 10, 1e-4) << ppp;
        auto rect = mono.glyph(GlyphKey { 'M' }).entry.rect;
        // At two pixels per unit an image 14 texels wide is 7 units wide. Dividing by 1 or 2 is
        // exact in binary floating point, so strict equality holds.
        EXPECT_EQ(float(rect.max_x - rect.min_x), rect.width * ppp);
        EXPECT_EQ(float(rect.max_y - rect.min_y), rect.height * ppp);
    }
}

TEST(SizedFamily, LargeTextIsDrawnAtTheSizeShown)
{
    // 56 points at zoom four on a screen of two pixels a point: 560 pixels per em, one texel
    // for each pixel shown, not a small image stretched.
    auto set = test_font_set(2.0f);
    auto& large = set->sized_family(280, FontFamily::named("serif"));
    auto entry = large.glyph(GlyphKey { 'M' }).entry;
    ASSERT_TRUE(entry.rect.has_image());
    uint32_t texels_high = entry.rect.max_y - entry.rect.min_y;
    // The cap height of 1341 font units at 560 pixels per em is about 367 pixels, so an image
    // drawn smaller and stretched would fall short of this bound.
    EXPECT_GT(texels_high, 300u);
    EXPECT_NEAR(entry.rect.height * 2.0f, float(texels_high), 1e-3);
}

TEST(SizedFamily, HugeGlyphsAreDrawnSmallAndStretched)
{
    auto set = test_font_set(2.0f);
    auto& huge = set->sized_family(2048, FontFamily::named("serif"));
    auto entry = huge.glyph(GlyphKey { 'M' }).entry;
    ASSERT_TRUE(entry.rect.has_image());
    uint32_t texels_wide = entry.rect.max_x - entry.rect.min_x;
    uint32_t texels_high = entry.rect.max_y - entry.rect.min_y;
    // At 4096 pixels per em the letter would be about 2682 pixels high, so the cap on drawn size
    // must have taken effect.
    EXPECT_LE(texels_high, uint32_t(SizedFace::max_raster_pixels));
    // 4096 pixels per em drawn at the cap: every texel stands for several pixels, half a layout
    // unit each.
    float const stretch = 4096 / SizedFace::max_raster_pixels;
    EXPECT_NEAR(entry.rect.width, texels_wide * stretch / 2.0f, 1e-3);
    EXPECT_NEAR(entry.rect.height, texels_high * stretch / 2.0f, 1e-3);
    // The advance comes from the font's own figures, not from the capped image, so stretching adds
    // no rounding to the pen position.
    EXPECT_NEAR(entry.advance, 1821.0f / 2048 * 2048, 1e-2); // the advance is exact
    // The atlas is read only while its mutex is held; the guard keeps it to the end of the test.
    std::lock_guard lock(set->atlas().mutex);
    EXPECT_LT(set->atlas().atlas.fill_ratio(), 0.1f);
}
