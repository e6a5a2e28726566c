// Each picture's budget as a case table: hostile inputs stop at the limit they pass, quickly and
// with that limit named; the same kinds within their limits are drawn.
#include "pictures/ChildDraw.h"
#include "pictures/Decode.h"
#include "pictures/Metafiles.h"

#include "support/HostilePictures.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <functional>

namespace quarvel::pictures {

using Limit = stdx::WorkBudget::Limit;

namespace {

struct Case {
    char const* what;
    std::function<std::string()> bytes;
    Limit expected;
};

double seconds_since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The program's limits with a minute of wall time: a busy machine does not turn a limit of
// work into one of time.
PictureLimits given_a_minute()
{
    PictureLimits limits;
    limits.max_time = std::chrono::minutes(1);
    return limits;
}

}

TEST(PictureBudget, HostileInputsStopAtTheLimitTheyPass)
{
    Case const cases[] = {
        { "an SVG of 30,000 nested groups", [] { return test::nested_groups_svg(30000); }, Limit::Depth },
        { "an SVG of 257 nested groups", [] { return test::nested_groups_svg(257); }, Limit::Depth },
        { "an SVG of 250 nested groups", [] { return test::nested_groups_svg(250); }, Limit::None },
        { "an SVG whose references fan out to a billion rectangles", [] { return test::use_fan_out_svg(9, 10); }, Limit::Records },
        { "an SVG whose references fan out to 1,000 rectangles", [] { return test::use_fan_out_svg(3, 10); }, Limit::None },
        { "an SVG whose references nest 300 deep", [] { return test::use_fan_out_svg(300, 1); }, Limit::Depth },
        // Each rectangle outlines the frame: the rasteriser's work is refused long before the
        // records run out.
        { "an EMF of 200,000 rectangles over its frame", [] { return test::emf_rectangles(200000); }, Limit::Outline },
        { "an EMF of 200 rectangles over its frame", [] { return test::emf_rectangles(200); }, Limit::None },
        { "an EMF polyline of 2 million points", [] { return test::emf_polyline(2'000'000); }, Limit::Points },
        { "an EMF polyline zigzagging 10,000 times over its frame", [] { return test::emf_polyline(10'000); }, Limit::Outline },
        { "an EMF polyline of 100,000 steps along rows", [] { return test::emf_polyline(100'000, test::Zigzag::No); }, Limit::None },
        { "an EMF of 600,000 records that draw nothing", [] { return test::enhanced_metafile(std::vector<test::EmfRecord>(600'000, { 17, std::string(4, '\0') })); }, Limit::Records },
        { "an EMF of 30 bitmaps of 16 million pixels", [] { return test::emf_bitmaps(30, 4096); }, Limit::Pixels },
        { "an EMF of one bitmap of 16 million pixels", [] { return test::emf_bitmaps(1, 4096); }, Limit::None },
        { "a WMF of 200,000 rectangles", [] { return test::wmf_rectangles(200000); }, Limit::Records },
        { "a WMF of 200 rectangles", [] { return test::wmf_rectangles(200); }, Limit::None },
        { "a WMF that saves its state 100,000 times", [] { return test::wmf_saved_states(100000); }, Limit::Depth },
        { "a WMF that saves its state 200 times", [] { return test::wmf_saved_states(200); }, Limit::None },
        { "a one-bit scan of 5,500 by 6,000 pixels", [] { return test::one_bit_png(5500, 6000); }, Limit::None },
        { "a one-bit scan of 6,000 by 6,000 pixels", [] { return test::one_bit_png(6000, 6000); }, Limit::Pixels },
    };
    for (auto const& c : cases) {
        std::string const bytes = c.bytes();
        stdx::WorkBudget budget(budget_limits(given_a_minute()));
        auto const start = std::chrono::steady_clock::now();
        auto decoded = decode_picture(bytes, 512, budget);
        double const spent = seconds_since(start);
        EXPECT_EQ(budget.exceeded(), c.expected) << c.what << ": " << stdx::limit_name(budget.exceeded());
        EXPECT_EQ(decoded.is_error(), c.expected != Limit::None) << c.what << (decoded.is_error() ? ": " + decoded.error().chain() : "");
        // Refused for the limit named, not run on until the budget's time: a guard against a
        // hang only.
        if (c.expected != Limit::None) {
            EXPECT_LT(spent, 30.0) << c.what;
        }
    }
}

// The time limit stops a decode that keeps within every other limit, between its drawing
// calls or, for one call that runs long (MuPDF's fill of a path of 200,000 points), by killing
// the process it runs in; the stop of its owner ends it as soon.
TEST(PictureBudget, TimeAndStopEndADecodeThatKeepsWithinTheRest)
{
    {
        PictureLimits limits;
        limits.max_time = std::chrono::milliseconds(400);
        stdx::WorkBudget budget(budget_limits(limits));
        auto const start = std::chrono::steady_clock::now();
        auto decoded = decode_picture(test::zigzag_path_svg(200'000), 2048, budget);
        EXPECT_TRUE(decoded.is_error());
        EXPECT_EQ(budget.exceeded(), Limit::Time);
        EXPECT_LT(seconds_since(start), 6.0);
    }
    PictureLimits limits;
    limits.max_records = 100'000'000;
    limits.max_outline = stdx::WorkBudget::unlimited;
    limits.max_time = std::chrono::milliseconds(300);
    auto const slow = test::emf_rectangles(60000);
    {
        stdx::WorkBudget budget(budget_limits(limits));
        auto const start = std::chrono::steady_clock::now();
        auto decoded = decode_picture(slow, 4096, budget);
        EXPECT_TRUE(decoded.is_error());
        EXPECT_EQ(budget.exceeded(), Limit::Time);
        EXPECT_LT(seconds_since(start), 6.0);
    }
    limits.max_time = {};
    stdx::WorkBudget budget(budget_limits(limits));
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        budget.stop();
    });
    auto const start = std::chrono::steady_clock::now();
    auto decoded = decode_picture(slow, 4096, budget);
    stopper.join();
    EXPECT_TRUE(decoded.is_error());
    EXPECT_EQ(budget.exceeded(), Limit::Stopped);
    EXPECT_LT(seconds_since(start), 6.0);
}

// Bitmaps libwmf would misread (and loop on, or allocate for without end) are left out of what
// libwmf is given: the rest of the metafile is drawn.
TEST(PictureBudget, BitmapsLibwmfWouldMisreadAreLeftOut)
{
    struct Case {
        char const* what;
        std::string bytes;
    };
    Case const cases[] = {
        { "a header shorter than libwmf skips", test::wmf_bitmap_header_too_short() },
        { "a colour count past what the pixels can name", test::wmf_bitmap_colours_past_its_bits() },
    };
    for (auto const& c : cases) {
        stdx::WorkBudget budget(budget_limits(PictureLimits {}));
        auto checked = checked_windows_metafile(c.bytes, budget);
        ASSERT_FALSE(checked.is_error()) << c.what << ": " << checked.error().chain();
        // The bitmap record is gone; the others stay, and the rectangle after it is drawn.
        EXPECT_EQ(checked.value(), test::wmf_red_half()) << c.what;
        auto const start = std::chrono::steady_clock::now();
        auto decoded = decode_picture(c.bytes, 216, given_a_minute());
        ASSERT_FALSE(decoded.is_error()) << c.what << ": " << decoded.error().chain();
        // Drawn: given the bitmap, libwmf would loop until its child is killed.
        EXPECT_LT(seconds_since(start), 30.0) << c.what;
        auto const pixel = decoded.value().frames.front().image.pixel(50, 54);
        EXPECT_EQ((std::array<int, 3> { pixel[0], pixel[1], pixel[2] }), (std::array<int, 3> { 255, 0, 0 })) << c.what;
    }
}

// libwmf cannot be stopped from inside: given the bitmap unchecked it never returns, and its
// child process is killed when the budget's time is up. Nothing of it stays behind.
TEST(PictureBudget, ADrawingThatNeverReturnsIsAbandonedAtItsTime)
{
    auto const bytes = test::wmf_bitmap_header_too_short();
    stdx::WorkBudget::Limits limits;
    limits.time = std::chrono::milliseconds(400);
    stdx::WorkBudget budget(limits);
    auto const start = std::chrono::steady_clock::now();
    auto drawn = draw_in_child([&](stdx::WorkBudget& spent) { return draw_windows_metafile(bytes, 216, spent); }, budget);
    EXPECT_TRUE(drawn.is_error());
    EXPECT_EQ(budget.exceeded(), Limit::Time);
    EXPECT_LT(seconds_since(start), 10.0);

    // A child's answers come back whole, with the limit it passed.
    stdx::WorkBudget answered;
    auto image = draw_in_child(
        [](stdx::WorkBudget&) {
            platform::RgbaImage made;
            made.width = 300;
            made.height = 200;
            made.pixels.assign(300 * 200 * 4, 7);
            return stdx::ErrorOr<platform::RgbaImage>(std::move(made));
        },
        answered);
    ASSERT_FALSE(image.is_error()) << image.error().chain();
    EXPECT_EQ(image.value().width, 300);
    EXPECT_EQ(image.value().pixels.size(), 300u * 200 * 4);
    EXPECT_EQ(image.value().pixels.back(), 7);
    stdx::WorkBudget refused;
    auto failed = draw_in_child(
        [](stdx::WorkBudget& spent) {
            (void)spent.spend_records(1);
            (void)spent.within_depth(1000);
            return stdx::ErrorOr<platform::RgbaImage>(stdx::Report("too deep"));
        },
        refused);
    ASSERT_TRUE(failed.is_error());
    EXPECT_EQ(failed.error().message(), "too deep");
    EXPECT_EQ(refused.exceeded(), Limit::Depth);
}

}
