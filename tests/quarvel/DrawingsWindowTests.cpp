// Drawings as hostile or careless writers make them, opened in the real window: the program
// lays the document out, shows its text and shows grey places for what it cannot draw.
#include "ProgramWindowFixture.h"

#include "support/HostileFiles.h"

#include <gtest/gtest.h>

using quarvel::platform::RgbaImage;
using quarvel::test::Box;
using quarvel::test::count_in;

class DrawingsWindow : public quarvel::test::ProgramWindow { };

namespace {

// The grey of a picture that cannot be drawn, and the light grey of a chart's place.
bool is_placeholder(std::span<uint8_t const, 4> pixel)
{
    return (pixel[0] == 204 && pixel[1] == 204 && pixel[2] == 204) || (pixel[0] == 242 && pixel[1] == 242 && pixel[2] == 242);
}

// Right of the tool strip and the library panel, below the tabs, above the status bar.
constexpr int sheets_left = 380;
constexpr int sheets_top = 80;
constexpr int status_bar_height = 30;

bool is_sheet_light(std::span<uint8_t const, 4> pixel)
{
    return std::min({ pixel[0], pixel[1], pixel[2] }) >= 180;
}

// The box of the light pixels of the document area: the sheets and whatever is painted on or
// beside them.
Box light_box(RgbaImage const& image)
{
    return quarvel::test::box_of(image, { sheets_left, sheets_top, image.width, image.height - status_bar_height }, is_sheet_light);
}

}

TEST_F(DrawingsWindow, HostileDrawingsStayOnThePageAndShowTheirPlaces)
{
    // The sheet of a page of the same size, for what the drawings' pages may cover.
    auto const calm = home.path() / "calm.docx";
    quarvel::test::write_text(calm, quarvel::test::small_package("Calm."));
    ASSERT_EQ(run(calm.string(), "wait laid-out\nscreenshot " + shot("calm.png") + "\nclose\n"), 0);
    auto calm_shot = picture("calm.png");
    ASSERT_FALSE(calm_shot.is_empty());
    Box const sheet = light_box(calm_shot);
    ASSERT_GT(sheet.right - sheet.left, 300) << "no page sheet";

    auto const document = home.path() / "drawings.docx";
    quarvel::test::write_text(document, quarvel::test::hostile_drawings_package());
    // The first page, then the pages after it, a screen at a time.
    // Each screenshot once the pictures in view are drawn or refused.
    ASSERT_EQ(run(document.string(),
                  "wait laid-out\nwait pictures\nscreenshot " + shot("page.png") + "\npointer 800 400\nkey PageDown\nwait pictures\nscreenshot " + shot("later.png")
                      + "\nkey PageDown\nkey PageDown\nwait pictures\nscreenshot " + shot("last.png") + "\nclose\n"),
        0);
    int ink = 0;
    int placeholders = 0;
    for (char const* name : { "page.png", "later.png", "last.png" }) {
        auto shown = picture(name);
        ASSERT_FALSE(shown.is_empty()) << name;
        Box const area { sheets_left, sheets_top, shown.width, shown.height - status_bar_height };
        ink += count_in(shown, area, quarvel::test::is_ink);
        placeholders += count_in(shown, area, is_placeholder);
        // Nothing painted beside the pages: the drawings past the page were brought back onto it.
        Box const light = light_box(shown);
        EXPECT_GE(light.left, sheet.left - 1) << name;
        EXPECT_LE(light.right, sheet.right + 1) << name;
    }
    // The text round the drawings, and grey places for the pictures that cannot be drawn: the
    // garbage, the metafile cut short, the lying PNG, the missing ones, the chart.
    EXPECT_GT(ink, 200) << "text on the pages";
    EXPECT_GT(placeholders, 20000) << "placeholders on the pages";
}
