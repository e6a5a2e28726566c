// Zooming a long document in the window keeps what lies under the pointer under it.
#include "ProgramWindowFixture.h"

#include "support/HostileFiles.h"

#include <gtest/gtest.h>

#include <string>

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

struct ZoomedAt {
    char const* name;
    // How the view gets to the red block, as the lines of a script.
    char const* reach;
    // Where the pointer then rests on the block and the zoom is asked.
    int x;
    int y;
};

void PrintTo(ZoomedAt const& zoomed, std::ostream* out)
{
    *out << zoomed.name;
}

class ZoomWindow : public ProgramWindow, public testing::WithParamInterface<ZoomedAt> { };

// Ctrl+= with the pointer on a red block three quarters of the way into a 400-page document,
// or on the last page: once the pages are laid out at the new zoom, the block is still under
// the pointer. (Scaling the scroll alone left the gaps between the pages unscaled, 20 pixels
// each, and near the end was cut to the length of the pages before the zoom: the view came
// back many pages away from the block.)
TEST_P(ZoomWindow, KeepsWhatIsUnderThePointerUnderIt)
{
    ZoomedAt const& zoomed = GetParam();
    auto const document = home.path() / "long.docx";
    write_text(document, long_document());
    std::string const at = std::to_string(zoomed.x) + " " + std::to_string(zoomed.y);
    ASSERT_EQ(run(document.string(),
                  "wait laid-out\npointer " + at + "\n" + std::string(zoomed.reach) + "wait laid-out\npointer " + at + "\nwait laid-out\nscreenshot " + shot("before.png")
                      + "\nkey Ctrl+Equals\nwait laid-out\nwait laid-out\nscreenshot " + shot("after.png") + "\nclose\n"),
        0);
    auto const before = picture("before.png");
    auto const after = picture("after.png");
    ASSERT_FALSE(before.is_empty());
    ASSERT_FALSE(after.is_empty());
    // The pointer rests on the block before the zoom (the test's own places hold) and after it.
    EXPECT_GT(red_around(before, zoomed.x, zoomed.y), 100);
    EXPECT_GT(red_around(after, zoomed.x, zoomed.y), 100);
}

ZoomedAt const zoomed_at[] = {
    { "FoundInTheMiddle", "key Ctrl+F\nwait text-field\ntext Marker\nwait find 1 of 1\nkey Escape\n", 700, 420 },
    { "AtTheEnd", "key Ctrl+End\n", 700, 420 },
};

INSTANTIATE_TEST_SUITE_P(LongDocument, ZoomWindow, testing::ValuesIn(zoomed_at), [](testing::TestParamInfo<ZoomedAt> const& info) { return std::string(info.param.name); });

}
}
