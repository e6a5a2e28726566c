// The pictures of all documents: decoded on the worker at the size shown, their textures under
// one memory budget, let go by time.
#include "pictures/Pictures.h"

#include "support/AnimatedPictures.h"
#include "support/FakeTextures.h"
#include "support/HostilePictures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace quarvel::pictures {

using test::FakeTextures;
using test::png_bytes;
using State = Shown::State;

namespace {

std::shared_ptr<std::string const> shared(std::string bytes)
{
    return std::make_shared<std::string const>(std::move(bytes));
}

}

TEST(Pictures, DecodedOnceOnTheWorkerAndSharedByContent)
{
    FakeTextures textures;
    std::atomic<int> wakes { 0 };
    Pictures pictures(textures, { .wake = [&] { ++wakes; } });
    auto bytes = png_bytes(4, 3);
    EXPECT_EQ(pictures.show("bytes://image1", bytes, 50).state, State::Decoding);
    pictures.settle();
    EXPECT_GE(wakes.load(), 1) << "a finished decode wakes the window";
    auto first = pictures.show("bytes://image1", bytes, 50);
    ASSERT_EQ(first.state, State::Ready);
    EXPECT_EQ(first.texture->width, 4u);
    EXPECT_EQ(first.texture->height, 3u);
    EXPECT_EQ(first.width, 4u);
    // The same bytes in another buffer: hashed, found, not decoded again.
    auto copy = shared(*bytes);
    EXPECT_EQ(pictures.show("bytes://image1", copy, 50).texture, first.texture);
    EXPECT_EQ(pictures.decode_count(), 1u);
    EXPECT_EQ(textures.uploads, 1u);
    // Other bytes under the same name are another picture.
    (void)pictures.show("bytes://image1", png_bytes(2, 2), 50);
    pictures.settle();
    auto other = pictures.show("bytes://image1", png_bytes(2, 2), 50);
    EXPECT_EQ(textures.uploads, 2u);
    ASSERT_TRUE(other.texture);
    EXPECT_NE(other.texture->id, first.texture->id);
}

// What cannot be read, and what passes its budget, are told apart, and decoded once.
TEST(Pictures, UnreadableAndRefusedAreDecodedOnce)
{
    FakeTextures textures;
    PictureLimits limits;
    limits.max_pixels = 100;
    limits.max_bytes = 1000;
    Pictures pictures(textures, { .limits = limits });
    auto garbage = shared("no picture at all");
    auto many_pixels = png_bytes(20, 20);
    // A header that claims more pixels than the budget, with nothing after it, is refused for
    // what it claims.
    auto claims = shared("GIF89a but nothing after");
    auto many_bytes = shared(std::string(2000, 'x'));
    EXPECT_EQ(pictures.show("bytes://none", nullptr, 50).state, State::Unreadable);
    EXPECT_EQ(pictures.show("bytes://large", many_bytes, 50).state, State::Refused);
    for (int frame = 0; frame < 3; ++frame) {
        (void)pictures.show("bytes://broken", garbage, 50);
        (void)pictures.show("bytes://huge", many_pixels, 50);
        (void)pictures.show("bytes://claims", claims, 50);
        pictures.settle();
    }
    EXPECT_EQ(pictures.show("bytes://claims", claims, 50).state, State::Refused);
    EXPECT_EQ(pictures.show("bytes://broken", garbage, 50).state, State::Unreadable);
    EXPECT_EQ(pictures.show("bytes://huge", many_pixels, 50).state, State::Refused);
    EXPECT_EQ(pictures.decode_count(), 3u);
    EXPECT_EQ(textures.uploads, 0u);
}

// A drawing is decoded at the steps of the size its box is shown, again when the box grows past
// its texture (the smaller shown meanwhile), not for a small change; an image no larger than
// it holds pixels.
TEST(Pictures, DecodedAtTheSizeShownAndAgainWhenLarger)
{
    struct Case {
        uint32_t pixels;
        uint32_t side;
    };
    Case const steps[] = { { 0, 64 }, { 64, 64 }, { 65, 91 }, { 100, 128 }, { 300, 363 }, { 1000, 1024 }, { 1025, 1449 }, { 5000, 4096 } };
    for (auto const& step : steps)
        EXPECT_EQ(decoded_side(step.pixels, 4096), step.side) << step.pixels;

    FakeTextures textures;
    Pictures pictures(textures);
    auto drawing = shared(test::plain_svg());
    (void)pictures.show("bytes://logo.svg", drawing, 100);
    pictures.settle();
    EXPECT_EQ(textures.last_width, 128);
    EXPECT_EQ(pictures.show("bytes://logo.svg", drawing, 110).state, State::Ready);
    EXPECT_EQ(pictures.decode_count(), 1u) << "a zoom within the step";
    auto growing = pictures.show("bytes://logo.svg", drawing, 300);
    EXPECT_EQ(growing.state, State::Ready) << "the smaller texture while the larger decodes";
    EXPECT_EQ(growing.texture->width, 128u);
    pictures.settle();
    auto grown = pictures.show("bytes://logo.svg", drawing, 300);
    EXPECT_EQ(grown.texture->width, 363u);
    EXPECT_EQ(textures.releases, 1u) << "the smaller texture let go";
    EXPECT_EQ(pictures.texture_bytes(), 363u * 182 * 4);

    auto image = png_bytes(100, 50);
    (void)pictures.show("bytes://small.png", image, 400);
    pictures.settle();
    EXPECT_EQ(textures.last_width, 100);
    (void)pictures.show("bytes://small.png", image, 2000);
    EXPECT_EQ(pictures.decode_count(), 3u) << "an image shown whole is not decoded again larger";
}

// All pictures share one memory budget: past it the ones shown longest ago go, by the clock;
// none shown in the last second does.
TEST(Pictures, OneMemoryBudgetLetsTheLeastRecentlyShownGo)
{
    FakeTextures textures;
    // Room for three of the textures below.
    uint64_t const budget = 3 * 64 * 68 * 4;
    Pictures pictures(textures, { .memory_budget = budget });
    auto const start = Clock::now();
    std::vector<std::shared_ptr<std::string const>> images;
    for (int i = 0; i < 5; ++i) {
        images.push_back(png_bytes(64, 64 + i));
        auto const at = start + std::chrono::seconds(10 * i);
        (void)pictures.show("bytes://p" + std::to_string(i), images.back(), 64, at);
        pictures.settle();
        pictures.end_frame(at);
    }
    // Shown at 0 s and 10 s, p0 and p1 went for p3 and p4.
    EXPECT_LE(pictures.texture_bytes(), budget);
    EXPECT_EQ(textures.alive.size(), 3u);
    auto const later = start + std::chrono::seconds(45);
    EXPECT_EQ(pictures.show("bytes://p0", images[0], 64, later).state, State::Decoding) << "let go, decoded again when shown again";
    EXPECT_EQ(pictures.show("bytes://p4", images[4], 64, later).state, State::Ready);
    // Everything on screen at once keeps its texture, past the budget if need be.
    for (int i = 0; i < 5; ++i)
        (void)pictures.show("bytes://p" + std::to_string(i), images[size_t(i)], 64, later);
    pictures.settle();
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(pictures.show("bytes://p" + std::to_string(i), images[size_t(i)], 64, later).state, State::Ready) << i;
    pictures.end_frame(later);
    EXPECT_EQ(textures.alive.size(), 5u);
    // Once they leave the screen, the budget holds again.
    pictures.end_frame(later + std::chrono::seconds(5));
    EXPECT_LE(pictures.texture_bytes(), budget);
    EXPECT_EQ(textures.alive.size(), 3u);
}

// Idle textures go by the clock, with or without frames between: the window asks when.
TEST(Pictures, IdleTexturesGoByTimeNotFrames)
{
    FakeTextures textures;
    Pictures pictures(textures, { .idle_release = std::chrono::seconds(60) });
    auto const start = Clock::now();
    auto kept = png_bytes(2, 2);
    auto dropped = png_bytes(3, 3);
    (void)pictures.show("bytes://kept", kept, 64, start);
    (void)pictures.show("bytes://dropped", dropped, 64, start);
    EXPECT_FALSE(pictures.next_release()) << "nothing with a texture yet";
    pictures.settle();
    ASSERT_TRUE(pictures.next_release());
    EXPECT_EQ(*pictures.next_release(), start + std::chrono::seconds(60));
    (void)pictures.show("bytes://kept", kept, 64, start + std::chrono::seconds(50));
    // One call, a minute later, as the sleeping window makes it.
    pictures.end_frame(start + std::chrono::seconds(61));
    EXPECT_EQ(textures.releases, 1u);
    EXPECT_EQ(pictures.size(), 1u);
    EXPECT_EQ(*pictures.next_release(), start + std::chrono::seconds(110));

    // What the last frame showed is on screen: it stays however long the window sleeps.
    (void)pictures.show("bytes://kept", kept, 64, start + std::chrono::seconds(70));
    pictures.end_frame(start + std::chrono::seconds(70));
    EXPECT_FALSE(pictures.next_release());
    pictures.release_idle(start + std::chrono::hours(5));
    EXPECT_EQ(pictures.size(), 1u);
    EXPECT_EQ(pictures.show("bytes://kept", kept, 64, start + std::chrono::hours(5)).state, State::Ready);
}

// The worker takes the picture asked last first, and drops what waits for pictures no longer
// shown; a running decode is stopped when the pictures go.
TEST(Pictures, WaitingDecodesOfPicturesNoLongerShownAreDropped)
{
    FakeTextures textures;
    PicturesOptions options;
    // A slow picture first: 60,000 rectangles over a large frame, within records and pixels.
    options.limits.max_records = 100'000'000;
    options.limits.max_outline = stdx::WorkBudget::unlimited;
    options.limits.max_time = std::chrono::milliseconds(800);
    Pictures pictures(textures, options);
    auto const start = Clock::now();
    auto slow = shared(test::emf_rectangles(60000));
    (void)pictures.show("bytes://slow.emf", slow, 4096, start);
    // Taken by the worker: what is asked now waits.
    while (pictures.waiting() > 0)
        std::this_thread::yield();
    std::vector<std::shared_ptr<std::string const>> later;
    for (int i = 0; i < 3; ++i) {
        later.push_back(png_bytes(8, 8 + i));
        (void)pictures.show("bytes://later" + std::to_string(i), later.back(), 64, start);
    }
    // Three seconds on, the first two are off screen; the third is still shown.
    auto const on = start + std::chrono::seconds(3);
    (void)pictures.show("bytes://later2", later[2], 64, on);
    (void)pictures.show("bytes://slow.emf", slow, 4096, on);
    pictures.end_frame(on);
    pictures.settle();
    EXPECT_EQ(pictures.show("bytes://slow.emf", slow, 4096, on).state, State::Refused) << "past its time";
    EXPECT_EQ(pictures.show("bytes://later2", later[2], 64, on).state, State::Ready);
    EXPECT_EQ(textures.uploads, 1u) << "the decodes of pictures no longer shown were not made";
    EXPECT_EQ(pictures.show("bytes://later0", later[0], 64, on).state, State::Decoding) << "asked again once shown again";

    options.limits.max_time = std::chrono::seconds(30);
    auto const begun = std::chrono::steady_clock::now();
    {
        Pictures going(textures, options);
        (void)going.show("bytes://slow.emf", slow, 4096);
        while (going.waiting() > 0)
            std::this_thread::yield();
    }
    // Stopped, not run to its 30 s.
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - begun).count(), 20.0) << "the running decode was stopped";
}

}

namespace quarvel::pictures {

using namespace std::chrono_literals;

// An animation shown plays its frames at their delays, from its first showing on, and loops;
// the window is asked for a frame only when the next is due, and for none while it is not shown.
TEST(Pictures, AnAnimationTurnsItsFramesAtTheirDelaysWhileShown)
{
    FakeTextures textures;
    Pictures pictures(textures);
    auto const gif = shared(test::animated_gif(10, 10, { { test::red_rgb, 300 }, { test::green_rgb, 100 }, { test::blue_rgb, 200 } }));
    auto const start = Clock::now();
    (void)pictures.show("bytes://seal", gif, 10, start);
    pictures.settle(start);
    EXPECT_EQ(textures.uploads, 3u) << "a texture a frame";
    struct Step {
        std::chrono::milliseconds at;
        // The frame shown (its texture's place among the three) and when the next is due.
        size_t frame;
        std::chrono::milliseconds next;
    };
    Step const steps[] = {
        { 0ms, 0, 300ms },
        { 299ms, 0, 300ms },
        { 300ms, 1, 400ms },
        { 450ms, 2, 600ms },
        // Looped: the first again.
        { 600ms, 0, 900ms },
        { 6450ms, 2, 6600ms },
    };
    std::optional<TextureHandle> first;
    uint64_t turned = pictures.frames_turned();
    size_t last_frame = 0;
    for (auto const& step : steps) {
        auto const shown = pictures.show("bytes://seal", gif, 10, start + step.at);
        ASSERT_EQ(shown.state, Shown::State::Ready) << step.at.count();
        if (!first)
            first = shown.texture->id;
        EXPECT_EQ(shown.texture->id, *first + step.frame) << "at " << step.at.count() << " ms";
        EXPECT_EQ(shown.width, 10u);
        pictures.end_frame(start + step.at);
        ASSERT_TRUE(pictures.next_frame()) << step.at.count();
        EXPECT_EQ(*pictures.next_frame(), start + step.next) << "at " << step.at.count() << " ms";
        turned += step.frame != last_frame ? 1 : 0;
        last_frame = step.frame;
        EXPECT_EQ(pictures.frames_turned(), turned) << "at " << step.at.count() << " ms";
    }
    // A frame without the picture (scrolled away): no frame is asked for it.
    pictures.end_frame(start + 6900ms);
    EXPECT_FALSE(pictures.next_frame());
    // Shown again, it goes on where the clock stands.
    EXPECT_EQ(pictures.show("bytes://seal", gif, 10, start + 6950ms).texture->id, *first + 1);
    pictures.end_frame(start + 6950ms);
    EXPECT_EQ(pictures.next_frame(), start + 7000ms);
}

// An animation that plays once stays on its last frame and asks for no more; a still picture
// asks for none.
TEST(Pictures, AnAnimationThatEndedAndAStillAskForNoFrames)
{
    FakeTextures textures;
    Pictures pictures(textures);
    auto const once = shared(test::animated_gif(10, 10, { { test::red_rgb, 100 }, { test::blue_rgb, 100 } }, std::nullopt));
    auto const still = png_bytes(4, 4);
    auto const start = Clock::now();
    (void)pictures.show("bytes://once", once, 10, start);
    (void)pictures.show("bytes://still", still, 10, start);
    pictures.settle(start);
    auto const first = pictures.show("bytes://once", once, 10, start);
    (void)pictures.show("bytes://still", still, 10, start);
    pictures.end_frame(start);
    EXPECT_EQ(pictures.next_frame(), start + 100ms);
    auto const ended = pictures.show("bytes://once", once, 10, start + 250ms);
    (void)pictures.show("bytes://still", still, 10, start + 250ms);
    pictures.end_frame(start + 250ms);
    EXPECT_EQ(ended.texture->id, first.texture->id + 1) << "the last frame stays";
    EXPECT_FALSE(pictures.next_frame());
}

}

namespace quarvel::pictures {

// An animation's frames go up a few a frame, within the budget, the window woken for the next;
// the picture shows once every frame is up.
TEST(Pictures, AnAnimationsFramesAreUploadedOverFramesWithinTheBudget)
{
    FakeTextures textures;
    // The wakes the window's thread gives itself (the worker's own come from its thread).
    std::atomic<int> wakes { 0 };
    auto const window = std::this_thread::get_id();
    // 10 x 10 frames of 400 bytes: two a frame.
    Pictures pictures(textures, PicturesOptions { .upload_budget = 800, .wake = [&] {
        if (std::this_thread::get_id() == window)
            ++wakes;
    } });
    auto const gif = shared(test::animated_gif(10, 10, { { test::red_rgb, 100 }, { test::green_rgb, 100 }, { test::blue_rgb, 100 }, { test::red_rgb, 100 }, { test::blue_rgb, 100 } }));
    auto const start = Clock::now();
    (void)pictures.show("bytes://seal", gif, 10, start);
    auto const deadline = Clock::now() + std::chrono::seconds(30);
    while (textures.uploads == 0 && Clock::now() < deadline) {
        pictures.take_finished(start);
        std::this_thread::yield();
    }
    struct Frame {
        size_t uploaded;
        State shown;
    };
    Frame const frames[] = {
        { 2, State::Decoding },
        { 4, State::Decoding },
        { 5, State::Ready },
        { 5, State::Ready },
    };
    for (size_t i = 0; i < std::size(frames); ++i) {
        if (i > 0)
            pictures.take_finished(start);
        EXPECT_EQ(textures.uploads, frames[i].uploaded) << "frame " << i;
        EXPECT_EQ(pictures.uploads_waiting(), 5 - frames[i].uploaded) << "frame " << i;
        auto const shown = pictures.show("bytes://seal", gif, 10, start);
        EXPECT_EQ(shown.state, frames[i].shown) << "frame " << i;
        EXPECT_EQ(shown.animating, frames[i].shown == State::Ready) << "frame " << i;
        EXPECT_EQ(pictures.busy(), frames[i].uploaded < 5) << "frame " << i;
        pictures.end_frame(start);
    }
    EXPECT_EQ(pictures.decode_count(), 1u) << "frames waiting to go up ask no decode again";
    // One for each frame that left frames waiting.
    EXPECT_EQ(wakes, 2);
}

}
