// Hostile pictures, generated here, opened in the real window beside a document the user types
// into: the window answers every key while the picture decodes, the picture shows its
// placeholder within two seconds, the typed document keeps its edit, and the program's memory
// stays within its budget.
#include "ProgramWindowFixture.h"

#include "support/AnimatedPictures.h"
#include "support/FakeTextures.h"
#include "support/HostileFiles.h"
#include "support/HostilePictures.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>

#include <functional>
#include <thread>

using quarvel::test::Box;
using quarvel::test::count_in;

namespace {

// The grey of a picture that is not drawn.
bool is_picture_grey(std::span<uint8_t const, 4> pixel)
{
    return pixel[0] == 204 && pixel[1] == 204 && pixel[2] == 204;
}

bool is_drawn_red(std::span<uint8_t const, 4> pixel)
{
    return pixel[0] > 200 && pixel[1] < 60 && pixel[2] < 60;
}

bool is_drawn_blue(std::span<uint8_t const, 4> pixel)
{
    return pixel[0] < 60 && pixel[1] < 60 && pixel[2] > 200;
}

bool is_scan_black(std::span<uint8_t const, 4> pixel)
{
    return pixel[0] < 20 && pixel[1] < 20 && pixel[2] < 20;
}

// The left of two panes, right of the library panel, below the tabs, above the status bar.
Box left_pane_of(quarvel::platform::RgbaImage const& shot)
{
    return { 380, 80, 380 + (shot.width - 380) / 2, shot.height - 30 };
}

// Both files open, the calm one moved to a pane of its own on the right, where it is typed
// into while the hostile one, shown on the left, decodes its picture (`shown`: the steps while
// it is focused); then the calm one saved. With `in_time`, the pictures must show within 2 s of
// the move.
std::string script_beside_calm(std::string const& shot, std::string const& shown = {}, bool in_time = true)
{
    return "wait laid-out\n"
           "right-click-item tab calm.docx\n"
           "mark\n"
           "click-item Move Right\n"
           "wait focused calm.docx\n"
           "click-item tab hostile.docx\n"
           "wait focused hostile.docx\n"
        + shown
        + "click-item tab calm.docx\n"
          "wait focused calm.docx\n"
          "text Agreed\n"
          "key Space\n"
          "text terms\n"
          "key Space\n"
          "text stand.\n"
          "key Space\n"
          "expect-answers 1000\n"
        + (in_time ? "wait pictures 20\n" : "")
        + "click-item tab hostile.docx\n"
          "wait focused hostile.docx\n"
          "wait pictures\n"
          "screenshot "
        + shot
        + "\n"
          "click-item tab calm.docx\n"
          "wait focused calm.docx\n"
          "key Ctrl+S\n"
          "wait laid-out\n"
          "close\n";
}

}

class PicturesWindow : public quarvel::test::ProgramWindow {
protected:
    struct Run {
        int status { -1 };
        // The program's largest resident size, in bytes.
        uint64_t peak { 0 };
    };

    // Runs the program on the files with the script; its exit status and the peak of its
    // resident memory, as the kernel kept it.
    Run run_measured(std::vector<std::string> files, std::string const& script)
    {
        Run result;
        auto program = start(std::move(files), script);
        if (!program)
            return result;
        auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            rusage usage {};
            pid_t const done = wait4(*program, &status, WNOHANG, &usage);
            if (done == *program) {
                result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
                result.peak = uint64_t(usage.ru_maxrss) * 1024;
                return result;
            }
            if (done < 0)
                return result;
            std::this_thread::yield();
        }
        kill(*program, SIGKILL);
        waitpid(*program, nullptr, 0);
        return result;
    }

    std::filesystem::path write(char const* name, std::string const& bytes)
    {
        auto path = home.path() / name;
        quarvel::test::write_text(path, bytes);
        return path;
    }
};

TEST_F(PicturesWindow, EachHostilePictureShowsItsPlaceholderWhileTheWindowAnswers)
{
    using quarvel::test::PackagePicture;
    auto const calm = write("calm.docx", quarvel::test::small_package("Calm."));
    // What the program holds with a plain picture beside the typed document.
    write("hostile.docx", quarvel::test::pictures_package("A seal.", { PackagePicture { "media/seal.png", *quarvel::test::png_bytes(40, 40), 1828800, 1828800 } }));
    auto const baseline = run_measured({ calm.string(), (home.path() / "hostile.docx").string() }, script_beside_calm(shot("baseline.png")));
    ASSERT_EQ(baseline.status, 0);
    ASSERT_NE(baseline.peak, 0u);

    enum class Shows : bool {
        Placeholder,
        TheRestDrawn,
    };
    struct Case {
        char const* what;
        char const* name;
        std::function<std::string()> bytes;
        Shows shows { Shows::Placeholder };
    };
    Case const cases[] = {
        { "an SVG of 30,000 nested groups", "media/nested.svg", [] { return quarvel::test::nested_groups_svg(30000); } },
        { "an SVG whose references fan out to a billion rectangles", "media/fan.svg", [] { return quarvel::test::use_fan_out_svg(9, 10); } },
        // Drawn for its whole time, the keys typed meanwhile: one fill MuPDF cannot stop.
        { "an SVG path of 200,000 points, filled in one call", "media/zigzag.svg", [] { return quarvel::test::zigzag_path_svg(200'000); } },
        { "an EMF of 200,000 rectangles over its frame", "media/rectangles.emf", [] { return quarvel::test::emf_rectangles(200000); } },
        { "an EMF polyline of 2 million points", "media/polyline.emf", [] { return quarvel::test::emf_polyline(2'000'000); } },
        { "an EMF of 30 bitmaps of 16 million pixels", "media/bitmaps.emf", [] { return quarvel::test::emf_bitmaps(30, 4096); } },
        { "a WMF of 200,000 rectangles", "media/rectangles.wmf", [] { return quarvel::test::wmf_rectangles(200000); } },
        { "a WMF that saves its state 100,000 times", "media/saved.wmf", [] { return quarvel::test::wmf_saved_states(100000); } },
        // The bitmap is left out of what libwmf reads; the rectangle after it is drawn.
        { "a WMF bitmap libwmf would read without end", "media/bitmap.wmf", [] { return quarvel::test::wmf_bitmap_header_too_short(); }, Shows::TheRestDrawn },
        { "a WMF bitmap libwmf would allocate 5.5 GB of colours for", "media/colours.wmf", [] { return quarvel::test::wmf_bitmap_colours_past_its_bits(); },
            Shows::TheRestDrawn },
        // Animations that lie: played as far as their limits go, or their placeholder.
        { "a GIF of a million frames of no or tiny delays", "media/frames.gif", [] { return quarvel::test::gif_of_many_frames(1'000'000); }, Shows::TheRestDrawn },
        { "a WebP of a million frames of no or tiny durations", "media/frames.webp", [] { return quarvel::test::webp_of_many_frames(1'000'000); }, Shows::TheRestDrawn },
        { "an animated WebP whose canvas says 60000 by 60000", "media/canvas.webp", [] { return quarvel::test::webp_with_canvas(60000, 60000); }, Shows::TheRestDrawn },
        { "a GIF frame of 60000 by 60000 pixels", "media/frame.gif", [] { return quarvel::test::gif_frame_larger_than_its_data(60000, 60000); } },
    };
    for (auto const& c : cases) {
        quarvel::test::write_text(calm, quarvel::test::small_package("Calm."));
        auto const hostile = write("hostile.docx", quarvel::test::pictures_package("Before the picture.", { PackagePicture { c.name, c.bytes(), 1828800, 1828800 } }));
        auto const run = run_measured({ calm.string(), hostile.string() }, script_beside_calm(shot("shown.png")));
        // No crash, every key answered within 100 ms and the placeholder within 2 s (the
        // script says so in its exit status).
        ASSERT_EQ(run.status, 0) << c.what;
        auto shown = picture("shown.png");
        ASSERT_FALSE(shown.is_empty()) << c.what;
        if (c.shows == Shows::Placeholder)
            EXPECT_GT(count_in(shown, left_pane_of(shown), is_picture_grey), 8000) << c.what << ": no placeholder";
        else
            EXPECT_GT(count_in(shown, left_pane_of(shown), is_drawn_red), 4000) << c.what << ": not drawn";
        // The other document kept its edit, saved.
        EXPECT_EQ(saved_text(calm), "Agreed terms stand. Calm.|") << c.what;
        EXPECT_LT(run.peak, baseline.peak + (uint64_t(300) << 20)) << c.what << ": " << (run.peak >> 20) << " MB at the peak, " << (baseline.peak >> 20) << " MB without it";
    }
}

// Twenty one-bit scans of 5,500 by 6,000 pixels, paged through: each is decoded at the size it
// is shown, and all pictures together stay within their memory budget.
TEST_F(PicturesWindow, LargeScansArePagedThroughWithinTheMemoryBudget)
{
    using quarvel::test::PackagePicture;
    auto const calm = write("calm.docx", quarvel::test::small_package("Calm."));
    std::string const scan = quarvel::test::one_bit_png(5500, 6000);
    std::vector<PackagePicture> scans;
    for (int i = 0; i < 20; ++i)
        scans.push_back({ "media/scan" + std::to_string(i) + ".png", scan + std::string(size_t(i), '\0'), 5029200, 5486400 });
    auto const hostile = write("hostile.docx", quarvel::test::pictures_package("Exhibits.", scans));
    std::string paging = "pointer 600 400\n";
    for (int i = 0; i < 24; ++i)
        paging += "key PageDown\nwait pictures\n";
    write("baseline.docx", quarvel::test::pictures_package("Exhibits.", { PackagePicture { "media/seal.png", *quarvel::test::png_bytes(40, 40), 5029200, 5486400 } }));
    auto const baseline = run_measured({ calm.string(), (home.path() / "baseline.docx").string() },
        "wait laid-out\nright-click-item tab calm.docx\nclick-item Move Right\nwait focused calm.docx\nclick-item tab baseline.docx\nwait focused baseline.docx\n" + paging + "close\n");
    ASSERT_EQ(baseline.status, 0);
    auto const run = run_measured({ calm.string(), hostile.string() }, script_beside_calm(shot("shown.png"), paging, false));
    ASSERT_EQ(run.status, 0);
    // The last scan drawn, black, once the pages were paged through.
    auto shown = picture("shown.png");
    ASSERT_FALSE(shown.is_empty());
    EXPECT_GT(count_in(shown, left_pane_of(shown), is_scan_black), 20000) << "no scan shown";
    EXPECT_EQ(saved_text(calm), "Agreed terms stand. Calm.|");
    EXPECT_LT(run.peak, baseline.peak + (uint64_t(300) << 20)) << (run.peak >> 20) << " MB at the peak, " << (baseline.peak >> 20) << " MB with one small picture";
}

// An animated GIF, red then blue for a second each without end, at the top of a document of
// five pages: on screen its drawn pixels turn from one colour to the other; paged away from,
// it wakes the window for none of its frames, and the window sleeps.
TEST_F(PicturesWindow, AnAnimatedGifPlaysOnScreenAndWakesNothingOffIt)
{
    using quarvel::test::PackagePicture;
    std::vector<PackagePicture> pictures { { "media/seal.gif", quarvel::test::animated_gif(40, 40, { { quarvel::test::red_rgb, 1000 }, { quarvel::test::blue_rgb, 1000 } }),
        1828800, 1828800 } };
    for (int i = 0; i < 4; ++i)
        pictures.push_back({ "media/page" + std::to_string(i) + ".png", *quarvel::test::png_bytes(40, 40), 5029200, 5486400 });
    auto const document = write("animated.docx", quarvel::test::pictures_package("The seal.", pictures));

    ASSERT_EQ(run(document.string(), "wait laid-out\nwait pictures\nscreenshot " + shot("first.png") + "\nwait picture-frame\nscreenshot " + shot("next.png") + "\nclose\n"), 0);
    auto first = picture("first.png");
    auto next = picture("next.png");
    ASSERT_FALSE(first.is_empty());
    ASSERT_FALSE(next.is_empty());
    Box const whole { 0, 0, first.width, first.height };
    bool const red_first = count_in(first, whole, is_drawn_red) > 4000;
    EXPECT_TRUE(red_first || count_in(first, whole, is_drawn_blue) > 4000) << "the animation is not drawn";
    // The frame after shows the other colour where the first was.
    EXPECT_GT(count_in(next, whole, red_first ? is_drawn_blue : is_drawn_red), 4000) << "the animation did not turn to its next frame";
    EXPECT_LT(count_in(next, whole, red_first ? is_drawn_red : is_drawn_blue), 100);

    // Once the caret stops blinking (ten seconds after the last key), no frame is drawn while
    // the animation is off screen; on screen, its frames are drawn (the count sees them).
    std::string const paged = "pointer 600 400\nkey PageDown\nkey PageDown\nkey PageDown\nkey PageDown\nwait pictures\n";
    std::string const asleep = "expect-frames 1000 11\nexpect-frames 0 2\nclose\n";
    EXPECT_EQ(run(document.string(), "wait laid-out\nwait pictures\n" + paged + asleep), 0) << "the animation woke the window off screen";
    EXPECT_NE(run(document.string(), "wait laid-out\nwait pictures\n" + asleep), 0) << "the animation's frames on screen were not counted";
}
