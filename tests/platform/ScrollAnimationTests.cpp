#include "platform/ScrollAnimation.h"

#include <gtest/gtest.h>

using quarvel::platform::ScrollAnimation;

// The time a glide takes follows its distance at 1000 points a second, within 0.1 and 0.3 s.
TEST(ScrollAnimation, TheDistanceSetsTheTimeWithinItsBounds)
{
    struct Case {
        float from;
        float to;
        double seconds;
    };
    Case const cases[] = {
        { 0, 20, 0.1 },
        { 0, 150, 0.15 },
        { 400, 150, 0.25 },
        { 0, 5000, 0.3 },
        { 300, 300, 0.1 },
    };
    for (auto const& c : cases) {
        ScrollAnimation const glide(c.from, c.to, 10);
        EXPECT_NEAR(glide.seconds(), c.seconds, 1e-9) << c.from << " to " << c.to;
        EXPECT_EQ(glide.at(10), c.from);
        EXPECT_EQ(glide.at(10 + c.seconds), c.to);
        EXPECT_TRUE(glide.is_done(10 + c.seconds));
        EXPECT_FALSE(glide.is_done(10 + c.seconds / 2));
    }
}

// On its way the offset moves one way only, slowly at both ends and fastest in the middle,
// passing halfway at half the time.
TEST(ScrollAnimation, TheOffsetEasesInAndOut)
{
    ScrollAnimation const glide(0, 1000, 0);
    ASSERT_DOUBLE_EQ(glide.seconds(), 0.3);
    EXPECT_EQ(glide.at(-1), 0) << "before its start";
    EXPECT_FLOAT_EQ(glide.at(0.15), 500);
    float previous = 0;
    float first_step = 0;
    float middle_step = 0;
    for (int frame = 1; frame <= 18; ++frame) {
        float const now = glide.at(frame / 60.0);
        EXPECT_GT(now, previous) << "frame " << frame;
        if (frame == 1)
            first_step = now - previous;
        if (frame == 9)
            middle_step = now - previous;
        previous = now;
    }
    EXPECT_EQ(previous, 1000);
    EXPECT_GT(middle_step, 4 * first_step);
    EXPECT_EQ(glide.at(5), 1000) << "long after";
    // Backwards as well.
    ScrollAnimation const back(600, 100, 0);
    EXPECT_GT(back.at(0.1), back.at(0.2));
    EXPECT_EQ(back.at(0.5), 100);
}
