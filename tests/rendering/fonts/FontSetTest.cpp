#include "rendering/LayoutContext.h"
#include "rendering/RenderingFixtures.h"
#include "rendering/TraceDevice.h"
#include "rendering/text/SizedFamily.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <limits>

using namespace quarvel::rendering;
using namespace quarvel::rendering::test;

namespace {

constexpr float not_a_number = std::numeric_limits<float>::quiet_NaN();

}

TEST(FontSet, KeyIsHundredthsOfAPixelPerPoint)
{
    struct Case {
        float pixels_per_point;
        uint16_t key;
    };
    Case const cases[] = {
        { 1.0f, 100 }, { 2.0f, 200 }, { 2.004f, 200 }, { 1.999f, 199 }, { 2.5f, 250 },
        { 655.36f, 65535 }, { 1000.0f, 65535 }, { 0.0f, 0 }, { -1.0f, 0 }, { not_a_number, 0 },
    };
    for (auto const& c : cases)
        EXPECT_EQ(font_set_key(c.pixels_per_point), c.key) << c.pixels_per_point;
}

TEST(FontSet, DisplayScalesOutsideTheUsableRangeReadAsOne)
{
    struct Case {
        float in;
        float out;
    };
    Case const cases[] = {
        { 0.0f, 1.0f }, { not_a_number, 1.0f }, { -2.0f, 1.0f }, { 100.0f, 1.0f }, { std::numeric_limits<float>::infinity(), 1.0f },
        { 99.99f, 99.99f }, { 2.0f, 2.0f }, { 0.5f, 0.5f },
    };
    for (auto const& c : cases)
        EXPECT_EQ(sanitize_pixels_per_point(c.in), c.out) << c.in;
}

TEST(FontSet, AtlasIsAsWideAsTheTextureSideAllowsAndStartsLow)
{
    struct Case {
        size_t max_texture_side;
        uint32_t width;
    };
    Case const cases[] = { { 32768, 16384 }, { 16384, 16384 }, { 8192, 8192 }, { 2048, 2048 } };
    for (auto const& c : cases) {
        FontSet set(1.0f, c.max_texture_side, FontLibrary::startup());
        EXPECT_EQ(set.atlas().atlas.width(), c.width);
        EXPECT_EQ(set.atlas().atlas.height(), 32u);
        EXPECT_EQ(set.max_texture_side(), c.max_texture_side);
    }
    FontSet fine(99.99f, 1024, FontLibrary::startup());
    EXPECT_EQ(fine.pixels_per_point(), 99.99f);
}

TEST(FontSetDeathTest, DensityOutOfRangeStopsTheProgram)
{
    EXPECT_DEATH(FontSet(100.0f, 1024, FontLibrary::startup()), "pixels_per_point out of range: 100");
    EXPECT_DEATH(FontSet(0.0f, 1024, FontLibrary::startup()), "pixels_per_point out of range: 0");
}

TEST(FontSet, PrepareFrameMakesOneSlotPerDensityAndRebuildsStaleOnes)
{
    LayoutContext context;
    FontSet::prepare_frame(context, 2.0f, 8192);
    ASSERT_EQ(context.font_sets.size(), 1u);
    auto slot = context.font_set(200);
    ASSERT_TRUE(slot);
    FontSet const* first = slot->font_set.get();
    EXPECT_EQ(first->pixels_per_point(), 2.0f);
    EXPECT_EQ(slot->generation, 1u);

    FontSet::prepare_frame(context, 2.0f, 8192);
    EXPECT_EQ(slot->font_set.get(), first);
    EXPECT_EQ(slot->generation, 2u);

    // Same key, other density: rebuilt in place.
    slot->text_cache[7] = TextCacheEntry { .generation = slot->generation };
    FontSet::prepare_frame(context, 2.004f, 8192);
    EXPECT_EQ(context.font_sets.size(), 1u);
    EXPECT_EQ(context.font_set(200), slot);
    EXPECT_EQ(slot->font_set->pixels_per_point(), 2.004f);
    EXPECT_TRUE(slot->text_cache.empty());
    EXPECT_EQ(slot->generation, 1u);

    // Another texture side rebuilds too.
    FontSet::prepare_frame(context, 2.004f, 4096);
    EXPECT_EQ(slot->font_set->max_texture_side(), 4096u);

    // So does the other display mode: its glyphs are drawn with the other curve.
    EXPECT_EQ(slot->font_set->atlas().curve, DarkMode::Off);
    context.dark_mode = DarkMode::On;
    FontSet::prepare_frame(context, 2.004f, 4096);
    EXPECT_EQ(slot->font_set->atlas().curve, DarkMode::On);
    FontSet const* dark = slot->font_set.get();
    FontSet::prepare_frame(context, 2.004f, 4096);
    EXPECT_EQ(slot->font_set.get(), dark);
    context.dark_mode = DarkMode::Off;

    // A display scale of 0 or NaN lays out at 1.
    FontSet::prepare_frame(context, 0.0f, 4096);
    FontSet::prepare_frame(context, not_a_number, 4096);
    EXPECT_EQ(context.font_sets.size(), 2u);
    ASSERT_TRUE(context.font_set(100));
    EXPECT_EQ(context.font_set(100)->font_set->pixels_per_point(), 1.0f);
}

TEST(FontSet, TextsUnusedForAFrameLeaveTheCache)
{
    LayoutContext context;
    FontSet::prepare_frame(context, 1.0f, 1024);
    auto slot = context.font_set(100);
    auto job = std::make_shared<TextLayoutJob const>();
    slot->text_cache[1] = TextCacheEntry { .job = job, .generation = slot->generation };
    slot->text_cache[2] = TextCacheEntry { .job = job, .generation = slot->generation };
    FontSet::prepare_frame(context, 1.0f, 1024);
    EXPECT_EQ(slot->text_cache.size(), 2u);
    slot->text_cache[1].generation = slot->generation; // used during this frame
    FontSet::prepare_frame(context, 1.0f, 1024);
    EXPECT_EQ(slot->text_cache.size(), 1u);
    EXPECT_TRUE(slot->text_cache.contains(1));
}

TEST(FontSet, AnAlmostFullAtlasRebuildsTheSet)
{
    LayoutContext context;
    FontSet::prepare_frame(context, 1.0f, 256);
    auto slot = context.font_set(100);
    {
        std::lock_guard lock(slot->font_set->atlas().mutex);
        EXPECT_TRUE(slot->font_set->atlas().atlas.allocate(10, 200));
        EXPECT_LT(slot->font_set->atlas().atlas.fill_ratio(), 0.8f);
    }
    FontSet::prepare_frame(context, 1.0f, 256);
    EXPECT_EQ(slot->font_set->atlas().atlas.height(), 256u);
    {
        std::lock_guard lock(slot->font_set->atlas().mutex);
        EXPECT_TRUE(slot->font_set->atlas().atlas.allocate(256, 10));
    }
    FontSet::prepare_frame(context, 1.0f, 256);
    // A fresh atlas: only the white texel's shelf is used.
    EXPECT_EQ(slot->font_set->atlas().atlas.height(), 32u);
    EXPECT_FLOAT_EQ(slot->font_set->atlas().atlas.fill_ratio(), 1.0f / 256.0f);
}

TEST(FontSet, RegisteredFontsReachTheSetsThroughTheChangedFlag)
{
    LayoutContext context;
    FontSet::prepare_frame(context, 1.0f, 1024);
    FontSet::prepare_frame(context, 2.0f, 1024);
    EXPECT_EQ(context.font_sets.size(), 2u);
    FontSet* const set = context.font_set(100)->font_set.get();
    uint64_t const atlas = set->atlas().atlas.serial();
    // A face in use, and a family asked for before its font came (it falls back to Noto).
    uint64_t const noto = set->sized_family(12, FontFamily::noto()).id();
    auto const noto_glyph = set->sized_family(12, FontFamily::noto()).glyph(GlyphKey { 'H' });
    uint64_t const early = set->sized_family(12, FontFamily::named("liberation serif")).id();
    context.font_set(100)->text_cache[3] = TextCacheEntry { .generation = context.font_set(100)->generation };

    context.register_font("Liberation Serif", builtin_bytes(BuiltinFontFile::LiberationSerifRegular));
    EXPECT_TRUE(context.fonts_changed);
    EXPECT_EQ(context.font_registry.added_fonts, (std::vector<std::string> { "Liberation Serif" }));
    EXPECT_EQ(context.font_registry.library.families.at(FontFamily::named("liberation serif")), (std::vector<std::string> { "liberation serif", "noto", "noto sans symbols", "noto sans symbols 2" }));
    // Sets already made keep their own library until the next frame.
    EXPECT_FALSE(set->library().font_bytes.contains("liberation serif"));

    FontSet::prepare_frame(context, 1.0f, 1024);
    EXPECT_FALSE(context.fonts_changed);
    // Every set stays, with its atlas and its faces: texts shaped before the font came are
    // drawn from the same glyphs. Texts laid out for reuse go: one laid out in the frame the
    // font came may have fallen back for want of it.
    ASSERT_EQ(context.font_sets.size(), 2u);
    EXPECT_EQ(context.font_set(100)->font_set.get(), set);
    EXPECT_EQ(set->atlas().atlas.serial(), atlas);
    EXPECT_TRUE(context.font_set(100)->text_cache.empty());
    for (uint16_t key : { uint16_t(100), uint16_t(200) })
        EXPECT_TRUE(context.font_set(key)->font_set->library().font_bytes.contains("liberation serif")) << key;
    EXPECT_EQ(set->sized_family(12, FontFamily::noto()).id(), noto);
    EXPECT_EQ(set->sized_family(12, FontFamily::noto()).glyph(GlyphKey { 'H' }).entry, noto_glyph.entry);
    // The family that fell back is made again, with the font's face first.
    SizedFamily& serif = set->sized_family(12, FontFamily::named("liberation serif"));
    EXPECT_NE(serif.id(), early);
    ASSERT_EQ(serif.faces().size(), 4u);
    EXPECT_EQ(serif.faces().front(), set->sized_face(12, "liberation serif"));
}

// A font taken out (its documents closed) leaves the faces and families made from it; the
// others stay, and texts laid out before are not taken from the cache.
TEST(FontSet, FontsTakenOutLeaveTheirFacesAndTheRestStays)
{
    LayoutContext context;
    FontSet::prepare_frame(context, 1.0f, 1024);
    context.register_font("Liberation Serif", builtin_bytes(BuiltinFontFile::LiberationSerifRegular));
    FontSet::prepare_frame(context, 1.0f, 1024);
    auto slot = context.font_set(100);
    FontSet* const set = slot->font_set.get();
    auto const serif_face = set->sized_face(12, "liberation serif");
    ASSERT_TRUE(serif_face);
    uint64_t const serif = set->sized_family(12, FontFamily::named("liberation serif")).id();
    uint64_t const noto = set->sized_family(12, FontFamily::noto()).id();
    slot->text_cache[3] = TextCacheEntry { .generation = slot->generation };

    context.font_registry.library.font_bytes.erase("liberation serif");
    context.font_registry.library.families.erase(FontFamily::named("liberation serif"));
    context.fonts_changed = true;
    FontSet::prepare_frame(context, 1.0f, 1024);
    EXPECT_EQ(slot->font_set.get(), set);
    EXPECT_FALSE(set->library().font_bytes.contains("liberation serif"));
    EXPECT_FALSE(set->sized_face(12, "liberation serif"));
    EXPECT_NE(set->sized_family(12, FontFamily::named("liberation serif")).id(), serif);
    EXPECT_EQ(set->sized_family(12, FontFamily::noto()).id(), noto);
    EXPECT_TRUE(slot->text_cache.empty());
}

TEST(FontSet, UploadsTheChangedRegionOrTheWholeAtlas)
{
    TraceDevice device;
    LayoutContext context = LayoutContext::start(device, {});
    EXPECT_EQ(device.lines(), (std::vector<std::string> { "create_texture 1 quarvel_font_texture whole 0x0" }));
    EXPECT_EQ(context.atlas_texture, 1u);
    EXPECT_EQ(context.font_registry.system_fonts.size(), 86u);
    device.clear();

    FontSet::upload_atlas(context, 100, device);
    EXPECT_TRUE(device.lines().empty());

    FontSet::prepare_frame(context, 1.0f, 512);
    auto before = context.atlas_rebuilt_at;
    FontSet::upload_atlas(context, 100, device);
    EXPECT_EQ(device.lines(), (std::vector<std::string> { "update_texture 1 whole 512x32" }));
    EXPECT_GT(context.atlas_rebuilt_at, before);
    device.clear();
    FontSet::upload_atlas(context, 100, device);
    EXPECT_TRUE(device.lines().empty());

    auto slot = context.font_set(100);
    slot->font_set->sized_family(12, FontFamily::noto()).glyph(GlyphKey { 'H' });
    auto region = slot->font_set->atlas().atlas.take_changed_region();
    ASSERT_TRUE(region);
    slot->font_set->sized_family(12, FontFamily::noto()).glyph(GlyphKey { 'I' });
    auto rebuilt = context.atlas_rebuilt_at;
    FontSet::upload_atlas(context, 100, device);
    ASSERT_EQ(device.lines().size(), 1u);
    EXPECT_EQ(device.lines()[0].rfind("update_texture 1 region ", 0), 0u) << device.lines()[0];
    // A new glyph does not send every open document back to shaping.
    EXPECT_EQ(context.atlas_rebuilt_at, rebuilt);
    device.clear();
    // Glyphs past its height make the atlas taller: the whole image goes up, the glyphs placed
    // before stay where they were and nothing is shaped again.
    for (uint32_t letter = 'A'; letter <= 'Z'; ++letter)
        slot->font_set->sized_family(96, FontFamily::noto()).glyph(GlyphKey { letter });
    FontSet::upload_atlas(context, 100, device);
    ASSERT_EQ(device.lines().size(), 1u);
    EXPECT_EQ(device.lines()[0].rfind("update_texture 1 whole 512x", 0), 0u) << device.lines()[0];
    EXPECT_NE(device.lines()[0], "update_texture 1 whole 512x32");
    EXPECT_EQ(context.atlas_rebuilt_at, rebuilt);
    device.clear();

    // With two densities cached the whole atlas goes up every frame.
    FontSet::prepare_frame(context, 2.0f, 512);
    FontSet::upload_atlas(context, 100, device);
    FontSet::upload_atlas(context, 100, device);
    EXPECT_EQ(device.lines(), (std::vector<std::string> { "update_texture 1 whole 512x512", "update_texture 1 whole 512x512" }));
}

// With the formatting marks shown, a line break is drawn from the marks font whatever the
// text faces hold at the mark's code point; without one it is the stand-in box.
TEST(FontSet, TheLineBreakMarkComesFromTheMarksFont)
{
    auto const path = std::string("/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf");
    std::ifstream file(path, std::ios::binary);
    if (!file)
        GTEST_SKIP() << path << " is missing (scripts/setup.sh installs fonts-material-design-icons-iconfont)";
    std::string const bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    GlyphKey const line_break { '\n', 0, 1, 0 };
    GlyphKey const letter { 'a', 0, 1, 0 };

    FontSet without(1.0f, 1024, test_library());
    auto& plain = without.sized_family(12.0f, FontFamily::named("serif"));
    auto const box = plain.glyph(line_break);
    EXPECT_EQ(box.entry.rect, plain.replacement(0).entry.rect) << "a face has the mark";

    FontLibrary library = test_library();
    library.add_marks_font(FontBytes { std::make_shared<FontData const>(FontData::owned(bytes)), 0 });
    FontSet with(1.0f, 1024, std::move(library));
    auto& marked = with.sized_family(12.0f, FontFamily::named("serif"));
    auto const mark = marked.glyph(line_break);
    ASSERT_NE(mark.face, nullptr);
    EXPECT_NE(mark.face, marked.glyph(letter).face) << "the mark is drawn from the text face";
    EXPECT_GT(mark.entry.advance, 0.0f);
    EXPECT_NE(mark.entry.rect, marked.replacement(0).entry.rect);
    // Text keeps its faces: the marks font is no fallback for characters the faces lack.
    EXPECT_EQ(marked.glyph(GlyphKey { 0xE5D9, 0, 1, 0 }).entry.rect, marked.replacement(0).entry.rect);
}
