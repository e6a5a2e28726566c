// A page count far past a real document's, generated here: a PDF of 100,000 pages. The window
// answers typed keys at once while it opens and its text is read, zooms as asked, finds the
// last page's words once they arrive, and the program's memory stays small.

#include "ProgramWindowFixture.h"

#include "HostilePdfs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

namespace quarvel::test {

namespace {

// What a window may take to draw input while the file is open: a guard against a frame that
// costs every page or row, far past what one in sight costs on a loaded machine.
constexpr char const* answer_guard_ms = "1000";

// The program's memory may not reach this (its VmHWM, in megabytes): what it takes with no
// document, and a few kilobytes a page.
constexpr double peak_limit_megabytes = 450;

// The width of the lightest run of the screenshot's middle row: the page's width on screen.
int page_width_on_screen(RgbaImage const& image)
{
    int widest = 0;
    int run = 0;
    int const y = image.height / 2;
    for (int x = 0; x < image.width; ++x) {
        auto pixel = image.pixel(x, y);
        bool const white = pixel[0] > 240 && pixel[1] > 240 && pixel[2] > 240;
        run = white ? run + 1 : 0;
        widest = std::max(widest, run);
    }
    return widest;
}

}

class ManyPagesWindow : public ProgramWindow {
protected:
    // Runs the program on the file with the script, then reads the program's peak memory while
    // it waits, and lets it close; the exit status goes to `status`.
    std::optional<double> peak_after(std::filesystem::path const& file, std::string const& script, int& status)
    {
        auto const measured = home.path() / "measured";
        auto const done = home.path() / "done.png";
        std::filesystem::remove(measured);
        std::filesystem::remove(done);
        auto program = start({ file.string() }, script + "screenshot " + done.string() + "\nwait file " + measured.string() + "\nclose\n");
        if (!program) {
            status = -1;
            return std::nullopt;
        }
        std::optional<double> peak;
        if (wait_for_file(done, std::chrono::seconds(180)))
            peak = high_water_megabytes(*program);
        write_text(measured, "");
        status = wait_for_exit(*program, std::chrono::seconds(120));
        return peak;
    }
};

// A PDF of 100,000 pages (16 MB) opens with its first page shown while the loader reads the
// others' text; zoom keys typed meanwhile are drawn at once and zoom the page, since a frame
// places and paints the pages in view only; a search typed meanwhile finds the last page's
// words once they arrive; the memory stays small, the pages' text kept packed.
TEST_F(ManyPagesWindow, APdfOfAHundredThousandPagesAnswersAtOnceZoomsAndFindsItsLastPage)
{
    auto const pdf = home.path() / "long.pdf";
    write_text(pdf, many_pages_pdf(100'000, "Closing words"));
    int status = -1;
    auto peak = peak_after(pdf,
        "wait page-image\n"
        "screenshot " + shot("opened.png") + "\n"
        "key Ctrl+Equals\n"
        "expect-answers " + answer_guard_ms + "\n"
        "key Ctrl+Equals\n"
        "expect-answers " + answer_guard_ms + "\n"
        "wait page-image\n"
        "screenshot " + shot("zoomed.png") + "\n"
        "key Ctrl+F\n"
        "wait text-field\n"
        "text Closing\n"
        "expect-answers " + answer_guard_ms + "\n"
        "wait find 1 of 1\n",
        status);
    EXPECT_EQ(status, 0);
    ASSERT_TRUE(peak);
    std::printf("peak %.0f MB\n", *peak);
    EXPECT_LT(*peak, peak_limit_megabytes);
    auto opened = picture("opened.png");
    auto zoomed = picture("zoomed.png");
    ASSERT_FALSE(opened.is_empty() || zoomed.is_empty());
    int const before = page_width_on_screen(opened);
    EXPECT_GT(before, 200);
    EXPECT_GT(page_width_on_screen(zoomed), before + 20) << "the zoom keys did not zoom";
}

}
