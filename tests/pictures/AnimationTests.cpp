// GIF and WebP decoded frame by frame: stills, animations with their delays and plays, and
// pictures that lie about their size or frame count, decoded within their limits.
#include "pictures/Decode.h"

#include "support/AnimatedPictures.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

namespace quarvel::pictures {

using test::blue_rgb;
using test::green_rgb;
using test::red_rgb;
using test::Rgb;
using test::SolidFrame;
using namespace std::chrono_literals;

namespace {

Rgb centre_of(platform::RgbaImage const& image)
{
    auto pixel = image.pixel(image.width / 2, image.height / 2);
    return { pixel[0], pixel[1], pixel[2] };
}

}

TEST(Animation, GifAndWebpDecodeEachFrameWithItsDelay)
{
    struct Case {
        char const* what;
        std::function<std::string()> bytes;
        uint32_t side;
        // The picture's proportions, its frames' size and their centres' colours and delays.
        uint32_t width;
        uint32_t height;
        int frame_width;
        int frame_height;
        std::vector<Rgb> colours;
        std::vector<std::chrono::milliseconds> delays;
        uint32_t plays;
    };
    Case const cases[] = {
        { "a WebP still", [] { return test::webp_still(30, 20, red_rgb); }, 256, 30, 20, 30, 20, { red_rgb }, { 0ms }, 0 },
        { "a WebP still decoded at the side it is shown", [] { return test::webp_still(400, 200, blue_rgb); }, 100, 400, 200, 100, 50, { blue_rgb }, { 0ms }, 0 },
        { "an animated WebP: its delays, zero shown as browsers do", [] { return test::animated_webp(40, 20, { { red_rgb, 300 }, { green_rgb, 120 }, { blue_rgb, 0 } }); },
            256, 40, 20, 40, 20, { red_rgb, green_rgb, blue_rgb }, { 300ms, 120ms, 100ms }, 0 },
        { "an animated WebP that plays twice, reduced", [] { return test::animated_webp(200, 100, { { red_rgb, 50 }, { blue_rgb, 60 } }, 2); }, 64, 200, 100, 64, 32,
            { red_rgb, blue_rgb }, { 50ms, 60ms }, 2 },
        { "an animated GIF: delays in hundredths, under 20 ms shown as 100 ms", [] {
             return test::animated_gif(30, 30, { { red_rgb, 500 }, { green_rgb, 10 }, { blue_rgb, 0 }, { red_rgb, 20 } });
         },
            256, 30, 30, 30, 30, { red_rgb, green_rgb, blue_rgb, red_rgb }, { 500ms, 100ms, 100ms, 20ms }, 0 },
        { "a GIF without the looping extension plays once", [] { return test::animated_gif(10, 10, { { red_rgb, 200 }, { blue_rgb, 200 } }, std::nullopt); }, 256, 10,
            10, 10, 10, { red_rgb, blue_rgb }, { 200ms, 200ms }, 1 },
        { "a GIF that loops three times plays four", [] { return test::animated_gif(10, 10, { { red_rgb, 200 }, { blue_rgb, 200 } }, 3); }, 256, 10, 10, 10, 10,
            { red_rgb, blue_rgb }, { 200ms, 200ms }, 4 },
        // The second frame covers the middle only: the first shows around it.
        { "a GIF frame over part of the one before", [] { return test::animated_gif(30, 30, { { red_rgb, 100 }, { blue_rgb, 100, 10, 10, 10, 10 } }); }, 256, 30, 30,
            30, 30, { red_rgb, blue_rgb }, { 100ms, 100ms }, 0 },
        { "a GIF reduced to the side", [] { return test::animated_gif(400, 100, { { green_rgb, 100 }, { red_rgb, 100 } }); }, 100, 400, 100, 100, 25,
            { green_rgb, red_rgb }, { 100ms, 100ms }, 0 },
        // Lies: the canvas is the first frame.
        { "a GIF whose screen says 60000 by 60000", [] { return test::animated_gif(60000, 60000, { { red_rgb, 100, 0, 0, 8, 8 }, { blue_rgb, 100, 0, 0, 8, 8 } }); },
            256, 8, 8, 8, 8, { red_rgb, blue_rgb }, { 100ms, 100ms }, 0 },
        { "an animated WebP whose canvas says 60000 by 60000 shows its first frame", [] { return test::webp_with_canvas(60000, 60000); }, 256, 4, 4, 4, 4,
            { red_rgb }, { 0ms }, 0 },
    };
    for (auto const& c : cases) {
        auto decoded = decode_picture(c.bytes(), c.side);
        ASSERT_FALSE(decoded.is_error()) << c.what << ": " << decoded.error().chain();
        auto const& picture = decoded.value();
        EXPECT_EQ(picture.width, c.width) << c.what;
        EXPECT_EQ(picture.height, c.height) << c.what;
        ASSERT_EQ(picture.frames.size(), c.colours.size()) << c.what;
        for (size_t i = 0; i < picture.frames.size(); ++i) {
            auto const& frame = picture.frames[i];
            EXPECT_EQ(frame.image.width, c.frame_width) << c.what << ", frame " << i;
            EXPECT_EQ(frame.image.height, c.frame_height) << c.what << ", frame " << i;
            EXPECT_EQ(centre_of(frame.image), c.colours[i]) << c.what << ", frame " << i;
            EXPECT_EQ(frame.delay, c.delays[i]) << c.what << ", frame " << i;
        }
        if (picture.frames.size() > 1) {
            EXPECT_EQ(picture.plays, c.plays) << c.what;
        }
    }
}

// A GIF frame over part of the canvas leaves the rest as the frame before disposed of it: kept,
// cleared, or restored to what was there before it.
TEST(Animation, GifFramesComposeAsTheOneBeforeWasDisposedOf)
{
    struct Case {
        char const* what;
        std::vector<SolidFrame> frames;
        // The last frame's pixels at (2, 2) and (25, 25); none: transparent.
        std::optional<Rgb> corner;
        std::optional<Rgb> middle;
    };
    Case const cases[] = {
        { "kept", { { red_rgb, 100 }, { blue_rgb, 100, 20, 20, 10, 10 } }, red_rgb, blue_rgb },
        { "cleared", { { red_rgb, 100, 0, 0, 0, 0, 2 }, { blue_rgb, 100, 20, 20, 10, 10 } }, std::nullopt, blue_rgb },
        { "restored", { { red_rgb, 100 }, { green_rgb, 100, 0, 0, 10, 10, 3 }, { blue_rgb, 100, 20, 20, 10, 10 } }, red_rgb, blue_rgb },
    };
    for (auto const& c : cases) {
        auto decoded = decode_picture(test::animated_gif(30, 30, c.frames), 256);
        ASSERT_FALSE(decoded.is_error()) << c.what << ": " << decoded.error().chain();
        ASSERT_EQ(decoded.value().frames.size(), c.frames.size()) << c.what;
        auto const& last = decoded.value().frames.back().image;
        auto check = [&](int x, int y, std::optional<Rgb> expected) {
            auto pixel = last.pixel(x, y);
            if (!expected) {
                EXPECT_EQ(pixel[3], 0) << c.what << " at " << x << ", " << y;
                return;
            }
            EXPECT_EQ(pixel[3], 255) << c.what << " at " << x << ", " << y;
            EXPECT_EQ((Rgb { pixel[0], pixel[1], pixel[2] }), *expected) << c.what << " at " << x << ", " << y;
        };
        check(2, 2, c.corner);
        check(25, 25, c.middle);
    }
}

// Pictures that lie about their frames: decoded within the frame limits, the budget's pixels
// and time, as far as they go; those that cannot show a frame are refused.
TEST(Animation, LyingPicturesDecodeWithinTheirLimits)
{
    PictureLimits limits;
    limits.frames.count = 500;
    // Twenty frames of 64 by 64.
    PictureLimits few_bytes;
    few_bytes.frames.bytes = 20 * 64 * 64 * 4;
    struct Case {
        char const* what;
        std::function<std::string()> bytes;
        PictureLimits limits;
        // Frames kept; none: refused, its budget passed.
        size_t frames;
    };
    Case const cases[] = {
        { "a GIF of a million frames of no or tiny delays", [] { return test::gif_of_many_frames(1'000'000); }, limits, 500 },
        { "a WebP of a million frames of no or tiny durations", [] { return test::webp_of_many_frames(1'000'000); }, limits, 500 },
        { "an animation past the frames' bytes", [] { return test::animated_gif(64, 64, std::vector<SolidFrame>(40, SolidFrame { red_rgb, 100 })); }, few_bytes, 20 },
        { "a WebP animation past the frames' bytes", [] { return test::animated_webp(64, 64, { { red_rgb, 100 }, { blue_rgb, 100 }, { red_rgb, 100 }, { blue_rgb, 100 } }); },
            [] {
                PictureLimits two;
                two.frames.bytes = 2 * 64 * 64 * 4;
                return two;
            }(),
            2 },
        // The canvas and the first frame's pixels, then ten frames of their own and the
        // canvas's pixels each.
        { "a GIF animation past the budget's pixels", [] { return test::animated_gif(64, 64, std::vector<SolidFrame>(40, SolidFrame { red_rgb, 100 })); },
            [] {
                PictureLimits pixels;
                pixels.max_pixels = 2 * 64 * 64 + 10 * (2 * 64 * 64);
                return pixels;
            }(),
            11 },
        { "a GIF frame of 60000 by 60000 pixels", [] { return test::gif_frame_larger_than_its_data(60000, 60000); }, {}, 0 },
    };
    for (auto const& c : cases) {
        auto const started = std::chrono::steady_clock::now();
        // A minute of wall time: a busy machine does not turn a limit of work into one of time.
        PictureLimits limits = c.limits;
        limits.max_time = std::chrono::minutes(1);
        auto decoded = decode_picture(c.bytes(), 256, limits);
        auto const took = std::chrono::steady_clock::now() - started;
        EXPECT_LT(took, 60s) << c.what;
        if (c.frames == 0) {
            EXPECT_TRUE(decoded.is_error()) << c.what;
            continue;
        }
        ASSERT_FALSE(decoded.is_error()) << c.what << ": " << decoded.error().chain();
        auto const& frames = decoded.value().frames;
        EXPECT_EQ(frames.size(), c.frames) << c.what;
        for (auto const& frame : frames)
            ASSERT_GE(frame.delay, 20ms) << c.what;
        EXPECT_EQ(centre_of(frames.front().image), red_rgb) << c.what;
    }
}

// Broken GIF and WebP data: an error (the placeholder), never a crash; a GIF cut inside its
// first frame shows what came.
TEST(Animation, BrokenDataIsUnreadable)
{
    std::string const gif = test::animated_gif(20, 20, { { red_rgb, 100 }, { blue_rgb, 100 } });
    std::string const webp = test::animated_webp(20, 20, { { red_rgb, 100 }, { blue_rgb, 100 } });
    for (size_t cut : { size_t(6), size_t(13), size_t(40) }) {
        EXPECT_TRUE(decode_picture(gif.substr(0, cut), 256).is_error()) << "GIF cut at " << cut;
        EXPECT_TRUE(decode_picture(webp.substr(0, cut), 256).is_error()) << "WebP cut at " << cut;
    }
    EXPECT_TRUE(decode_picture(std::string("RIFF\x10\x00\x00\x00WEBPVP8X", 16), 256).is_error());
    // Cut in its second frame: the first plays alone.
    auto cut = decode_picture(gif.substr(0, gif.size() - 8), 256);
    ASSERT_FALSE(cut.is_error()) << cut.error().chain();
    EXPECT_EQ(cut.value().frames.size(), 1u);
}

}
