/*
 * Checks that a tape keeps what was decided when an edit was first applied and gives the same back
 * on replay. A recording tape keeps the result of the function it is passed, take moves the
 * decisions out, and a replaying tape returns them in place of what the function would give now.
 */
#include "cursor/DecisionTape.h"

#include "CursorFixture.h"

#include <gtest/gtest.h>

namespace quarvel::cursor {

using test::bold;

TEST(DecisionTape, AReplayDecidesWhatTheFirstApplicationDecided)
{
    auto recording = DecisionTape::recording();
    EXPECT_EQ(recording.comment_date([] { return std::string("2001-02-03T04:05:06Z"); }), "2001-02-03T04:05:06Z");
    auto decisions = std::move(recording).take();
    auto replay = DecisionTape::replaying(decisions);
    EXPECT_EQ(replay.comment_date([] { return std::string("2030-01-01T00:00:00Z"); }), "2001-02-03T04:05:06Z");
    // Past what was recorded, a replay decides afresh.
    EXPECT_EQ(replay.comment_date([] { return std::string("2030-01-01T00:00:00Z"); }), "2030-01-01T00:00:00Z");
}

TEST(DecisionTape, AToggleReplaysThePatchFirstDecided)
{
    // The two patches are opposites: toggling bold sets it on plain text and clears it on bold
    // text.
    auto turn_on = [] { return RunFormatPatch::toggle(docx::RPr {}, bold()); };
    auto unbold = [] { return RunFormatPatch::toggle(bold(), bold()); };
    auto recording = DecisionTape::recording();
    auto first = recording.toggle_patch(turn_on);
    auto decisions = std::move(recording).take();
    ASSERT_EQ(decisions.size(), 1u);
    // On replay the caret's formatting may differ (bold already); the patch stays the first one.
    auto replay = DecisionTape::replaying(decisions);
    auto replayed = replay.toggle_patch(unbold);
    docx::RPr a;
    docx::RPr b;
    first.apply_to(a);
    replayed.apply_to(b);
    EXPECT_TRUE(a.b() && docx::toggle_is_on(a.b()->val));
    EXPECT_TRUE(b.b() && docx::toggle_is_on(b.b()->val));
    // Applied directly, unbold leaves bold off, so the bold in b can only come from the recorded
    // patch.
    docx::RPr c;
    unbold().apply_to(c);
    EXPECT_FALSE(c.b() && docx::toggle_is_on(c.b()->val));
}

}
