#include "rendering/RenderingFixtures.h"
#include "rendering/text/SizedFace.h"
#include "rendering/text/GlyphMemo.h"
#include "rendering/text/SizedFamily.h"

#include <gtest/gtest.h>
#include <thread>
#include <vector>

using namespace quarvel::rendering;
using namespace quarvel::rendering::test;

namespace {

constexpr float lookup_size = 10;
constexpr float lookup_mono_advance = 1229.0f / 2048.0f * lookup_size;
constexpr uint8_t marks_shown = 1;

struct Mono {
    std::unique_ptr<FontSet> set = test_font_set();
    SizedFamily& family = set->sized_family(lookup_size, FontFamily::named("mono"));
    SizedFace& face = *family.faces()[0];
};

}

TEST(GlyphLookup, InvisibleCharactersHaveNoImageAndNoAdvance)
{
    Mono mono;
    std::vector<uint32_t> invisible { 0x000D, 0xFEFF };
    for (uint32_t c = 0x200B; c <= 0x200F; ++c)
        invisible.push_back(c);
    for (uint32_t c = 0x202A; c <= 0x202E; ++c)
        invisible.push_back(c);
    for (uint32_t c = 0x2060; c <= 0x2064; ++c)
        invisible.push_back(c);
    for (uint32_t c = 0x2066; c <= 0x206F; ++c)
        invisible.push_back(c);
    for (uint32_t c : invisible) {
        for (uint8_t marks : { uint8_t(0), marks_shown }) {
            auto entry = mono.face.glyph_entry(GlyphKey { c, 0, marks, 0 });
            ASSERT_TRUE(entry) << std::hex << c;
            EXPECT_EQ(*entry, GlyphEntry {}) << std::hex << c;
        }
    }
    // Their neighbours are ordinary characters.
    for (uint32_t c : { 0x200Au, 0x2010u, 0x2029u, 0x202Fu })
        EXPECT_GT(mono.family.glyph(GlyphKey { c }).entry.advance, 0.0f) << std::hex << c;
}

TEST(GlyphLookup, ThinSpaceIsAtMostASixthOfTheRowHeight)
{
    Mono mono;
    auto thin = mono.face.glyph_entry(GlyphKey { 0x2009 });
    ASSERT_TRUE(thin);
    EXPECT_NEAR(thin->advance, mono.face.height_in_points() / 6, 1e-5);
    EXPECT_FALSE(thin->rect.has_image());
    // Half the space wins when it is smaller (Liberation Serif's space is a quarter em).
    auto set = test_font_set();
    auto& serif = *set->sized_family(lookup_size, FontFamily::named("serif")).faces()[0];
    EXPECT_NEAR(serif.glyph_entry(GlyphKey { 0x2009 })->advance, 0.5f * 0.25f * lookup_size, 1e-4);
}

TEST(GlyphLookup, FormattingMarksStandInForInvisibleCharacters)
{
    Mono mono;
    auto own = [&](uint32_t c) { return mono.face.kerning_face().glyph_index(c); };
    struct Case {
        uint32_t c;
        uint8_t marks;
        uint16_t glyph;      // the glyph drawn
        float advance;
        bool image;
    };
    Case const cases[] = {
        { ' ', 0, own(' '), lookup_mono_advance, false },
        { ' ', marks_shown, own(0xB7), lookup_mono_advance, true },
        { '\t', 0, own(' '), lookup_mono_advance, false },
        { '\t', marks_shown, own(0x2192), lookup_mono_advance, true }, // the advance of glyph 0: Liberation Mono has no tab glyph
        { 0xA0, 0, own(0xA0), lookup_mono_advance, false },
        { 0xA0, marks_shown, own(0xB0), lookup_mono_advance, true },
        { 0xB6, marks_shown, own(0xB6), lookup_mono_advance, true },
        { 'a', marks_shown, own('a'), lookup_mono_advance, true },
    };
    for (auto const& c : cases) {
        auto entry = mono.face.glyph_entry(GlyphKey { c.c, 0, c.marks, 0 });
        ASSERT_TRUE(entry) << std::hex << c.c;
        EXPECT_EQ(entry->glyph_id, c.glyph) << std::hex << c.c;
        EXPECT_NEAR(entry->advance, c.advance, 1e-4) << std::hex << c.c;
        EXPECT_EQ(entry->rect.has_image(), c.image) << std::hex << c.c;
    }
    // A newline asks for U+E5D9, which no built-in font has: the family's replacement.
    EXPECT_FALSE(mono.face.glyph_entry(GlyphKey { '\n', 0, marks_shown, 0 }));
    EXPECT_EQ(mono.family.glyph(GlyphKey { '\n', 0, marks_shown, 0 }).entry, mono.family.replacement(0).entry);

    // In a proportional face the shown space keeps the room of the space.
    auto set = test_font_set();
    auto& serif = *set->sized_family(lookup_size, FontFamily::named("serif")).faces()[0];
    auto dot = serif.glyph_entry(GlyphKey { ' ', 0, marks_shown, 0 });
    EXPECT_EQ(dot->advance, serif.glyph_entry(GlyphKey { ' ' })->advance);
    EXPECT_NE(dot->advance, serif.glyph_entry(GlyphKey { 0xB7 })->advance);
}

TEST(GlyphLookup, OnlyBitZeroOfTheMarksChangesTheEntry)
{
    Mono mono;
    auto one = mono.face.glyph_entry(GlyphKey { ' ', 0, 1, 0 });
    auto three = mono.face.glyph_entry(GlyphKey { ' ', 0, 3, 0 });
    auto two = mono.face.glyph_entry(GlyphKey { ' ', 0, 2, 0 });
    ASSERT_TRUE(one && three && two);
    EXPECT_EQ(one->glyph_id, three->glyph_id);
    EXPECT_EQ(one->advance, three->advance);
    EXPECT_EQ(one->rect.width, three->rect.width);
    EXPECT_EQ(one->rect.height, three->rect.height);
    EXPECT_EQ(two->glyph_id, mono.face.kerning_face().glyph_index(' '));
}

TEST(GlyphLookup, SuperscriptAndSubscriptAreSmallerAndMoved)
{
    auto set = test_font_set();
    auto& family = set->sized_family(20, FontFamily::named("serif"));
    SizedFace& face = *family.faces()[0];
    auto normal = *face.glyph_entry(GlyphKey { 'x' });
    auto raised = *face.glyph_entry(GlyphKey { 'x', 0, 0, 1 });
    auto lowered = *face.glyph_entry(GlyphKey { 'x', 0, 0, 2 });
    EXPECT_NEAR(raised.advance, 0.58f * normal.advance, 1e-4);
    EXPECT_EQ(lowered.advance, raised.advance);
    EXPECT_LT(raised.rect.height, normal.rect.height);
    // Raised by 0.45 of the full-lookup_size ascent (1825 / 2048 em), lowered by 0.35 of the descent.
    float ascent = 1825.0f / 2048 * 20;
    float descent = 443.0f / 2048 * 20;
    float raised_bottom = raised.rect.offset_y + raised.rect.height;
    float lowered_bottom = lowered.rect.offset_y + lowered.rect.height;
    EXPECT_NEAR(raised_bottom - lowered_bottom, -(0.45f * ascent + 0.35f * descent), 1.0f);
    EXPECT_NEAR(normal.rect.offset_y + normal.rect.height, 0, 1.0f);
}

TEST(GlyphLookup, EachKeyIsRasterisedOnce)
{
    Mono mono;
    auto fill = [&] {
        std::lock_guard lock(mono.set->atlas().mutex);
        return mono.set->atlas().atlas.fill_ratio();
    };
    auto first = mono.face.glyph_entry(GlyphKey { 'Q' });
    float after_first = fill();
    auto second = mono.face.glyph_entry(GlyphKey { 'Q' });
    EXPECT_EQ(fill(), after_first);
    EXPECT_EQ(first, second);
    auto marks = mono.face.glyph_entry(GlyphKey { 'Q', 0, 1, 0 });
    EXPECT_EQ(marks->glyph_id, first->glyph_id);
    // Drawn again under its own key.
    EXPECT_TRUE(marks->rect.min_x != first->rect.min_x || marks->rect.min_y != first->rect.min_y);
    EXPECT_GT(fill(), 0.0f);
}

// Each thread's memo is made at its first lookup and answers what the family does, for families
// at many sizes, whose same keys meet in the same slots.
TEST(GlyphLookup, TheMemoOfEveryThreadGivesTheFamilysGlyphs)
{
    auto set = test_font_set();
    std::vector<SizedFamily*> families;
    for (int size = 6; size < 22; ++size)
        families.push_back(&set->sized_family(float(size), FontFamily::named(size % 2 ? "mono" : "serif")));
    std::vector<GlyphKey> keys;
    for (uint32_t c = 0x20; c < 0x180; ++c)
        keys.push_back(GlyphKey { c });
    keys.push_back(GlyphKey { 0x10FFFF });
    std::vector<SizedFamily::Glyph> expected;
    for (auto* family : families) {
        for (auto key : keys)
            expected.push_back(family->glyph(key));
    }
    auto look_up = [&] {
        std::vector<MemoGlyph> found;
        // Twice, so that the second round reads the memo the first filled.
        for (int round = 0; round < 2; ++round) {
            found.clear();
            for (auto* family : families) {
                for (auto key : keys)
                    found.push_back(GlyphMemo::glyph(*family, family->id(), key));
            }
        }
        return found;
    };
    std::vector<std::vector<MemoGlyph>> answers(4);
    {
        std::vector<std::jthread> threads;
        for (auto& answer : answers)
            threads.emplace_back([&] { answer = look_up(); });
    }
    answers.push_back(look_up());
    for (auto const& answer : answers) {
        ASSERT_EQ(answer.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(answer[i].face, expected[i].face) << i;
            EXPECT_EQ(answer[i].entry, expected[i].entry) << i;
        }
    }
}
