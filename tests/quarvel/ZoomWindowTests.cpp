// Zooming a long document in the window keeps what lies under the pointer under it.
#include "ProgramWindowFixture.h"

#include "HostilePdfs.h"
#include "OtherClient.h"
#include "support/HostileFiles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <utility>

namespace quarvel::test {
namespace {

constexpr size_t pages = 400;
// The page of the first red block, found by its word.
constexpr size_t marked_page = 300;

// A red block of ten or so lines of large text that begins with `word`.
std::string red_block(std::string const& word)
{
    std::string text = word;
    for (int i = 0; i < 60; ++i)
        text += " block";
    return "<w:p><w:pPr><w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"FF0000\"/></w:pPr><w:r><w:rPr><w:sz w:val=\"48\"/></w:rPr><w:t>" + text + "</w:t></w:r></w:p>";
}

// One short paragraph a page, each page ended by a break, but for the red blocks on page 300
// and on the last page, where the document ends.
std::string long_document()
{
    std::string body;
    for (size_t page = 1; page < pages; ++page) {
        body += page == marked_page ? red_block("Marker") : "<w:p><w:r><w:t>Page " + std::to_string(page) + "</w:t></w:r></w:p>";
        body += "<w:p><w:r><w:br w:type=\"page\"/></w:r></w:p>";
    }
    return body_package(body + red_block("End"));
}

// Red pixels in the square of 15 pixels around a point.
int red_around(RgbaImage const& image, int x, int y)
{
    return count_in(image, Box { x - 7, y - 7, x + 8, y + 8 }, is_red);
}

// How far the red above a point reaches in its column, and how tall the red is above the white
// (or text) that ends it; nothing when the point is not red.
std::optional<std::pair<int, int>> red_above(RgbaImage const& image, int x, int y)
{
    auto const red = [&](int at) { return is_red(image.pixel(x, at)); };
    if (x < 0 || y < 0 || x >= image.width || y >= image.height || !red(y))
        return std::nullopt;
    int top = y;
    while (top > 0 && red(top - 1))
        --top;
    int next = top;
    while (next > 0 && !red(next - 1))
        --next;
    int next_top = next;
    while (next_top > 0 && red(next_top - 1))
        --next_top;
    return std::pair { y - top, next - next_top };
}

// How the zoom is asked for.
enum class Asked {
    // Ctrl+= pressed as many times as it steps, a frame apart.
    Keys,
    // The wheel turned up as many notches with Ctrl held, through the X server in one batch:
    // one frame takes every turn.
    WheelAtOnce,
    // The same from another client of the X server, each turn 30 ms after the one before,
    // as a hand turns it: the window takes each in whichever frame it reaches it in, drawing
    // no frames of the script's meanwhile.
    WheelByHand,
};

struct ZoomedAt {
    char const* name;
    // The 400 pages: a .docx laid out here, or a PDF drawn by its renderer.
    bool pdf;
    // How the view gets to the red block, as the lines of a script.
    char const* reach;
    // Where the pointer then rests on the block and the zoom is asked.
    int x;
    int y;
    // The zoom's steps of a tenth each, and how they are asked for.
    int steps { 1 };
    Asked asked { Asked::Keys };
};

void PrintTo(ZoomedAt const& zoomed, std::ostream* out)
{
    *out << zoomed.name;
}

class ZoomWindow : public ProgramWindow, public testing::WithParamInterface<ZoomedAt> { };

// Ctrl+= with the pointer on a red block three quarters of the way into a 400-page document
// (a PDF's red page there), or on the last page: once the pages are laid out at the new zoom,
// the block is still under the pointer, and on a PDF's page the very point of the page (after
// one step, three, or three turns of the wheel with Ctrl held). (Scaling the scroll alone left
// the gaps between the pages unscaled, 20 pixels each, and near the end was cut to the length
// of the pages before the zoom: the view came back many pages away from the block. Turns a
// hand apart drifted by the move of the one before: the frame after a turn's was the next
// turn's, which found the pages where they were drawn before the scroll moved.)
TEST_P(ZoomWindow, KeepsWhatIsUnderThePointerUnderIt)
{
    ZoomedAt const& zoomed = GetParam();
    auto const document = home.path() / (zoomed.pdf ? "long.pdf" : "long.docx");
    write_text(document, zoomed.pdf ? marked_pages_pdf(pages, marked_page) : long_document());
    std::string const at = std::to_string(zoomed.x) + " " + std::to_string(zoomed.y);
    // A PDF's pages are drawn by its renderer: the pictures of those in view are waited for.
    std::string const drawn = zoomed.pdf ? "wait laid-out\nwait page-image\n" : "wait laid-out\n";
    std::string zoom_keys;
    if (zoomed.asked == Asked::Keys) {
        for (int step = 0; step < zoomed.steps; ++step)
            zoom_keys += "key Ctrl+Equals\n";
    } else if (zoomed.asked == Asked::WheelAtOnce) {
        zoom_keys = "scroll -" + std::to_string(zoomed.steps) + " Ctrl\n";
    } else {
        // The window draws only its own frames while the turns come; the script goes on once
        // they are all sent.
        zoom_keys = "expect-frames 1000 2\nwait file " + shot("turned") + "\n";
    }
    std::string const script = drawn + "pointer " + at + "\n" + std::string(zoomed.reach) + drawn + "pointer " + at + "\n" + drawn + "screenshot " + shot("before.png") + "\n" + zoom_keys
        + drawn + drawn + "screenshot " + shot("after.png") + "\nclose\n";
    if (zoomed.asked != Asked::WheelByHand) {
        ASSERT_EQ(run(document.string(), script), 0);
    } else {
        auto program = start({ document.string() }, script);
        ASSERT_TRUE(program);
        ASSERT_TRUE(wait_for_file(home.path() / "before.png")) << "the window did not get to the block";
        EXPECT_TRUE(turn_wheel_with_ctrl_from_other_client(display->name(), -zoomed.steps, std::chrono::milliseconds(30))) << "the wheel could not be turned through the X server";
        write_text(home.path() / "turned", "turned");
        ASSERT_EQ(wait_for_exit(*program, std::chrono::seconds(120)), 0);
    }
    auto const before = picture("before.png");
    auto const after = picture("after.png");
    ASSERT_FALSE(before.is_empty());
    ASSERT_FALSE(after.is_empty());
    // The pointer rests on the block before the zoom (the test's own places hold) and after it.
    EXPECT_GT(red_around(before, zoomed.x, zoomed.y), 100);
    EXPECT_GT(red_around(after, zoomed.x, zoomed.y), 100);
    if (!zoomed.pdf)
        return;
    // The very point of the page stays under the pointer: the white rule above it moves away
    // from it as the page grows, by a tenth a step, and the red above that rule (each gap
    // between the rules its own height) grows as much.
    auto const rule_before = red_above(before, zoomed.x, zoomed.y);
    auto const rule_after = red_above(after, zoomed.x, zoomed.y);
    ASSERT_TRUE(rule_before && rule_after);
    double const grown = 1 + 0.1 * zoomed.steps;
    EXPECT_NEAR(rule_after->second, rule_before->second * grown, 3);
    EXPECT_NEAR(rule_after->first, rule_before->first * grown, 3);
}

ZoomedAt const zoomed_at[] = {
    { "FoundInTheMiddle", false, "key Ctrl+F\nwait text-field\ntext Marker\nwait find 1 of 1\nkey Escape\n", 700, 420 },
    { "AtTheEnd", false, "key Ctrl+End\n", 700, 420 },
    { "FoundInTheMiddleOfAPdf", true, "key Ctrl+F\nwait text-field\ntext Marker\nwait find 1 of 1\nkey Escape\n", 700, 420 },
    { "ThreeStepsInAPdf", true, "key Ctrl+F\nwait text-field\ntext Marker\nwait find 1 of 1\nkey Escape\n", 700, 420, 3 },
    { "ThreeTurnsOfTheWheelAtOnceInAPdf", true, "window-size 1000 720\nkey Ctrl+F\nwait text-field\ntext Marker\nwait find 1 of 1\nkey Escape\n", 700, 420, 3, Asked::WheelAtOnce },
    { "ThreeTurnsOfTheWheelByHandInAPdf", true, "key Ctrl+F\nwait text-field\ntext Marker\nwait find 1 of 1\nkey Escape\n", 700, 420, 3, Asked::WheelByHand },
};

INSTANTIATE_TEST_SUITE_P(LongDocument, ZoomWindow, testing::ValuesIn(zoomed_at), [](testing::TestParamInfo<ZoomedAt> const& info) { return std::string(info.param.name); });

}
}
