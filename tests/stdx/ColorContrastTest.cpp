#include "stdx/ColorContrast.h"

#include <gtest/gtest.h>

#include <cstdio>

using namespace quarvel::stdx;

namespace {

constexpr Color dark_page { 26, 26, 26, 255 };
constexpr Color white_page { 255, 255, 255, 255 };

Color opaque_rgb(uint32_t value)
{
    return { uint8_t(value >> 16), uint8_t(value >> 8), uint8_t(value), 255 };
}

std::string hex_of(Color color)
{
    char text[8];
    std::snprintf(text, sizeof text, "%02X%02X%02X", color.r, color.g, color.b);
    return text;
}

}

TEST(ColorContrast, RelativeLuminanceAndContrastRatioAsWcagDefinesThem)
{
    EXPECT_DOUBLE_EQ(relative_luminance(opaque_rgb(0x000000)), 0.0);
    EXPECT_DOUBLE_EQ(relative_luminance(opaque_rgb(0xFFFFFF)), 1.0);
    EXPECT_NEAR(relative_luminance(opaque_rgb(0xFF0000)), 0.2126, 1e-9);
    EXPECT_NEAR(relative_luminance(opaque_rgb(0x808080)), 0.2158605, 1e-6);
    EXPECT_NEAR(contrast_ratio(opaque_rgb(0x000000), opaque_rgb(0xFFFFFF)), 21.0, 1e-9);
    EXPECT_NEAR(contrast_ratio(opaque_rgb(0xFFFFFF), opaque_rgb(0x000000)), 21.0, 1e-9);
    EXPECT_NEAR(contrast_ratio(opaque_rgb(0x777777), opaque_rgb(0xFFFFFF)), 4.48, 0.01);
    EXPECT_DOUBLE_EQ(contrast_ratio(opaque_rgb(0x1D2021), opaque_rgb(0x1D2021)), 1.0);
}

TEST(ColorContrast, DarkTextIsLightenedOnTheDarkPageAndReadableTextKept)
{
    struct Case {
        uint32_t text;
        Color page;
        bool kept;
        // The least contrast with the page the shown colour has, when lightened.
        double least_contrast;
    };
    Case const cases[] = {
        // Black and near-black show (nearly) white: as readable as on paper.
        { 0x000000, dark_page, false, 17.0 },
        { 0x1D2021, dark_page, false, 15.0 },
        { 0x262626, dark_page, false, 14.0 },
        // Dark grey shows light grey, darker than what was black.
        { 0x494A4B, dark_page, false, 8.5 },
        // Dark colours keep their hue, lighter.
        { 0x1F3864, dark_page, false, 10.0 },
        { 0xC00000, dark_page, false, 4.5 },
        { 0xFF0000, dark_page, false, 4.5 },
        // Light and bright colours are readable as they are.
        { 0xFFFFFF, dark_page, true, 0 },
        { 0xFFC000, dark_page, true, 0 },
        { 0x00B0F0, dark_page, true, 0 },
        { 0xA6A6A6, dark_page, true, 0 },
        // A light page (a highlight, the light theme's sheet) shows every colour as it is.
        { 0x000000, white_page, true, 0 },
        { 0x1D2021, opaque_rgb(0xFFFF00), true, 0 },
        { 0xFFFF00, white_page, true, 0 },
        // On black, the darkest page, dark text still comes out light.
        { 0x1D2021, opaque_rgb(0x000000), false, 15.0 },
    };
    for (auto const& c : cases) {
        Color const text = opaque_rgb(c.text);
        Color const shown = readable_text_color(text, c.page);
        std::string const what = hex_of(text) + " on " + hex_of(c.page) + " shows " + hex_of(shown);
        EXPECT_EQ(shown.a, 255) << what;
        if (c.kept) {
            EXPECT_EQ(shown, text) << what;
            continue;
        }
        EXPECT_NE(shown, text) << what;
        EXPECT_GE(contrast_ratio(shown, c.page), least_text_contrast) << what;
        EXPECT_GE(contrast_ratio(shown, c.page), c.least_contrast) << what;
        // Lightened, never darkened, on every channel: the hue is kept.
        EXPECT_GE(shown.r, text.r) << what;
        EXPECT_GE(shown.g, text.g) << what;
        EXPECT_GE(shown.b, text.b) << what;
    }
    // Black comes out white; dark grey lighter than near-black: the order of their shades stays.
    EXPECT_EQ(readable_text_color(opaque_rgb(0x000000), dark_page), opaque_rgb(0xFFFFFF));
    EXPECT_GT(relative_luminance(readable_text_color(opaque_rgb(0x1D2021), dark_page)), relative_luminance(readable_text_color(opaque_rgb(0x494A4B), dark_page)));
    // The least lightening that reaches the wanted contrast: not white for a mid-dark red.
    EXPECT_NE(readable_text_color(opaque_rgb(0xC00000), dark_page), opaque_rgb(0xFFFFFF));
    EXPECT_LT(contrast_ratio(readable_text_color(opaque_rgb(0xFF0000), dark_page), dark_page), 4.7);
}
