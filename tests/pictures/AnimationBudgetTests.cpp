// Animations share the pictures' one memory budget with every other picture: an animation
// decoded when the budget is spent keeps its first frame only, pictures off screen make room
// for those shown, nothing is decoded again while they play, and a closed document's frames go
// at once.
#include "pictures/Pictures.h"

#include "support/AnimatedPictures.h"
#include "support/FakeTextures.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace quarvel::pictures {

namespace {

using namespace std::chrono_literals;

// Frames of 64 by 64 pixels: 16 KB each.
constexpr uint64_t animation_frame_bytes = 64 * 64 * 4;

std::shared_ptr<std::string const> animation_of(size_t frames)
{
    return std::make_shared<std::string const>(test::gif_of_many_frames(frames, 64));
}

struct AnimationGroup {
    size_t animations;
    size_t frames;
};

// Shows every animation of the groups at `now`, group after group, each decoded before the
// next is shown; the names are "bytes://anim<n>".
void show_groups(Pictures& pictures, std::vector<AnimationGroup> const& groups, std::vector<std::shared_ptr<std::string const>>& kept, Clock::time_point now)
{
    size_t name = kept.size();
    for (auto const& group : groups) {
        auto const bytes = animation_of(group.frames);
        for (size_t i = 0; i < group.animations; ++i) {
            kept.push_back(bytes);
            (void)pictures.show("bytes://anim" + std::to_string(name++), bytes, 64, now);
        }
        pictures.settle(now);
    }
}

}

TEST(AnimationBudget, AnimationsTakeWhatTheBudgetLeavesAndKeepTheirFirstFramePastIt)
{
    struct Case {
        char const* what;
        uint64_t budget;
        std::vector<AnimationGroup> groups;
        // The frames made into textures, all animations together.
        size_t textures;
    };
    Case const cases[] = {
        { "one animation within the budget", 4u << 20, { { 1, 100 } }, 100 },
        // Two whole (1.6 MB each), the third the 56 frames left, the fourth its first.
        { "four animations past the budget", 4u << 20, { { 4, 100 } }, 100 + 100 + 56 + 1 },
        { "forty animations past the budget", 4u << 20, { { 40, 100 } }, 100 + 100 + 56 + 37 },
        // A thousand first frames (16 MB) leave the animation after them its frames.
        { "a thousand animations of one frame, then one of a hundred", 32u << 20, { { 1000, 1 }, { 1, 100 } }, 1000 + 100 },
        { "a budget spent on first frames", 8u << 20, { { 1000, 1 }, { 2, 100 } }, 1000 + 1 + 1 },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        test::FakeTextures textures;
        Pictures pictures(textures, { .memory_budget = c.budget });
        std::vector<std::shared_ptr<std::string const>> kept;
        auto const start = Clock::now();
        show_groups(pictures, c.groups, kept, start);
        EXPECT_EQ(textures.alive.size(), c.textures);
        EXPECT_EQ(pictures.texture_bytes(), c.textures * animation_frame_bytes);
        EXPECT_EQ(pictures.held_bytes(), pictures.texture_bytes()) << "frames left waiting";
        size_t const pictures_shown = kept.size();
        EXPECT_EQ(pictures.decode_count(), pictures_shown) << "each decoded once";
        // Played for ten seconds, a frame every 100 ms: nothing is decoded or made again.
        auto const uploads = textures.uploads;
        for (int frame = 1; frame <= 100; ++frame) {
            auto const now = start + frame * 100ms;
            for (size_t i = 0; i < kept.size(); ++i)
                EXPECT_EQ(pictures.show("bytes://anim" + std::to_string(i), kept[i], 64, now).state, Shown::State::Ready);
            pictures.take_finished(now);
            pictures.end_frame(now);
        }
        EXPECT_EQ(pictures.decode_count(), pictures_shown);
        EXPECT_EQ(textures.uploads, uploads);
        if (c.textures > pictures_shown) {
            EXPECT_GT(pictures.frames_turned(), 0u) << "the animations played";
        }
    }
}

// Animations shown earlier and no longer on screen let theirs go for those shown now.
TEST(AnimationBudget, AnimationsOffScreenMakeRoomForThoseShown)
{
    test::FakeTextures textures;
    Pictures pictures(textures, { .memory_budget = 4u << 20 });
    std::vector<std::shared_ptr<std::string const>> kept;
    auto const start = Clock::now();
    show_groups(pictures, { { 2, 100 } }, kept, start);
    pictures.end_frame(start);
    ASSERT_EQ(textures.alive.size(), 200u);
    // Paged on: frames drawn without them, then two others shown.
    pictures.end_frame(start + 4s);
    EXPECT_EQ(textures.alive.size(), 200u) << "within the budget, they keep theirs";
    auto const later = start + 5s;
    show_groups(pictures, { { 2, 100 } }, kept, later);
    pictures.end_frame(later);
    EXPECT_EQ(textures.alive.size(), 200u) << "the animations shown now have all their frames";
    EXPECT_LE(pictures.held_bytes(), uint64_t(4u << 20));
    EXPECT_EQ(pictures.show("bytes://anim2", kept[2], 64, later).state, Shown::State::Ready);
}

// Once the document that held a picture's bytes is gone, its frames go at the next look, with
// no wait for the idle time; the bytes they held are told.
TEST(AnimationBudget, AClosedDocumentsFramesGoAtOnce)
{
    test::FakeTextures textures;
    Pictures pictures(textures);
    auto const start = Clock::now();
    auto document = animation_of(50);
    auto other = animation_of(10);
    (void)pictures.show("bytes://closed", document, 64, start);
    (void)pictures.show("bytes://open", other, 64, start);
    pictures.settle(start);
    pictures.end_frame(start);
    ASSERT_EQ(textures.alive.size(), 60u);
    EXPECT_NE(pictures.next_release(), start) << "nothing is due while both documents are open";
    document.reset();
    auto const closed = start + 10ms;
    ASSERT_TRUE(pictures.next_release());
    EXPECT_LE(*pictures.next_release(), closed);
    EXPECT_EQ(pictures.release_idle(closed), 50 * animation_frame_bytes);
    EXPECT_EQ(textures.alive.size(), 10u);
    EXPECT_EQ(pictures.texture_bytes(), 10 * animation_frame_bytes);
    EXPECT_EQ(pictures.show("bytes://open", other, 64, closed).state, Shown::State::Ready);
}

// Animations installed at different times turn on one beat: the window wakes once for all.
TEST(AnimationBudget, AnimationsTurnTogether)
{
    test::FakeTextures textures;
    Pictures pictures(textures);
    auto const start = Clock::now();
    auto const bytes = std::make_shared<std::string const>(test::animated_gif(8, 8, { { test::red_rgb, 100 }, { test::blue_rgb, 100 } }));
    std::vector<Clock::time_point> turns;
    for (int i = 0; i < 5; ++i) {
        auto const now = start + i * 37ms;
        for (int j = 0; j <= i; ++j)
            (void)pictures.show("bytes://beat" + std::to_string(j), bytes, 64, now);
        pictures.settle(now);
        pictures.end_frame(now);
    }
    // From here on every animation's next frame is due at the same time.
    auto now = start + 200ms;
    for (int frame = 0; frame < 10; ++frame) {
        for (int j = 0; j < 5; ++j)
            (void)pictures.show("bytes://beat" + std::to_string(j), bytes, 64, now);
        pictures.end_frame(now);
        auto const next = pictures.next_frame();
        ASSERT_TRUE(next);
        EXPECT_EQ((*next - start) % 100ms, Clock::duration::zero()) << "the animations turn on the first one's beats";
        now = *next;
    }
}

}
