#include "rendering/fonts/GlyphAtlas.h"

#include <gtest/gtest.h>

using namespace quarvel::rendering;

TEST(GlyphAtlas, StartsWithOpaqueWhiteTexelAtOrigin)
{
    GlyphAtlas atlas(64, 32);
    EXPECT_EQ(atlas.width(), 64u);
    EXPECT_EQ(atlas.height(), 32u);
    EXPECT_EQ(atlas.texel(0, 0), 255);
    EXPECT_EQ(atlas.texel(1, 0), 0);
    EXPECT_EQ(atlas.texel(0, 1), 0);
    EXPECT_FALSE(atlas.overflowed());
    // The white texel's shelf is one texel high.
    EXPECT_FLOAT_EQ(atlas.fill_ratio(), 1.0f / 64.0f);
}

TEST(GlyphAtlas, PlacesImagesOnShelvesWithOneTexelGap)
{
    GlyphAtlas atlas(32, 32);
    struct Case {
        uint32_t w;
        uint32_t h;
        GlyphAtlas::Position expected;
    };
    Case const cases[] = {
        { 10, 5, { 2, 0 } },  // after the white texel and its gap
        { 10, 3, { 13, 0 } }, // same shelf
        { 8, 4, { 24, 0 } },  // ends exactly at the width
        { 1, 1, { 0, 6 } },   // new shelf below the tallest (5) plus the gap
        { 30, 2, { 2, 6 } },
        { 31, 2, { 0, 9 } },
    };
    for (auto const& c : cases) {
        auto position = atlas.allocate(c.w, c.h);
        ASSERT_TRUE(position);
        EXPECT_EQ(*position, c.expected) << c.w << "x" << c.h;
    }
    EXPECT_FLOAT_EQ(atlas.fill_ratio(), 11.0f / 32.0f);
}

TEST(GlyphAtlas, DoublesItsHeightUpToTheWidth)
{
    GlyphAtlas atlas(128, 32);
    EXPECT_TRUE(atlas.allocate(10, 40));
    EXPECT_EQ(atlas.height(), 64u);
    EXPECT_TRUE(atlas.allocate(120, 60)); // new shelf at 41, needs 101
    EXPECT_EQ(atlas.height(), 128u);
    EXPECT_EQ(atlas.texel(0, 0), 255);
    EXPECT_FALSE(atlas.overflowed());
    EXPECT_FLOAT_EQ(atlas.fill_ratio(), 101.0f / 128.0f);
}

TEST(GlyphAtlas, RefusesImagesWiderOrTallerThanItCanHold)
{
    GlyphAtlas atlas(64, 32);
    EXPECT_FALSE(atlas.allocate(65, 1));
    EXPECT_FALSE(atlas.allocate(1, 65));
    EXPECT_TRUE(atlas.allocate(64, 1));
}

TEST(GlyphAtlas, OverflowRestartsLowerDownAndReportsFull)
{
    GlyphAtlas atlas(16, 16);
    EXPECT_TRUE(atlas.allocate(16, 10));
    EXPECT_FALSE(atlas.overflowed());
    auto position = atlas.allocate(16, 10);
    ASSERT_TRUE(position);
    EXPECT_TRUE(atlas.overflowed());
    EXPECT_EQ(position->x, 0u);
    EXPECT_EQ(position->y, 5u); // a third of the height, clamped so the image fits
    EXPECT_FLOAT_EQ(atlas.fill_ratio(), 1.0f);
    EXPECT_EQ(atlas.texel(0, 0), 255);
}

TEST(GlyphAtlas, TracksTheChangedRegion)
{
    GlyphAtlas atlas(64, 32);
    auto first = atlas.take_changed_region();
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->whole);
    EXPECT_EQ(first->width, 64u);
    EXPECT_EQ(first->height, 32u);
    EXPECT_EQ(first->texels.size(), 64u * 32u);
    EXPECT_EQ(first->texels[0], 255);
    EXPECT_FALSE(atlas.take_changed_region());

    auto a = atlas.allocate(4, 3);
    auto b = atlas.allocate(5, 6);
    ASSERT_TRUE(a && b);
    atlas.set_texel(b->x + 4, b->y + 5, 77);
    auto region = atlas.take_changed_region();
    ASSERT_TRUE(region);
    EXPECT_FALSE(region->whole);
    EXPECT_EQ(region->x, a->x);
    EXPECT_EQ(region->y, 0u);
    EXPECT_EQ(region->width, b->x + 5 - a->x);
    EXPECT_EQ(region->height, 6u);
    EXPECT_EQ(region->texels.back(), 77);
    EXPECT_FALSE(atlas.take_changed_region());

    // Growing makes the next change the whole image again.
    EXPECT_TRUE(atlas.allocate(60, 40));
    auto grown = atlas.take_changed_region();
    ASSERT_TRUE(grown);
    EXPECT_TRUE(grown->whole);
    EXPECT_EQ(grown->height, 64u);
}
