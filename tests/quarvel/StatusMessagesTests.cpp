#include "quarvel/StatusMessages.h"

#include <gtest/gtest.h>

namespace quarvel::app {

// A million failures posted between frames (a library of broken entries) keep a bounded list:
// the newest still shows, what was old news stays so, and the count of those posted goes on.
TEST(StatusMessages, ManyFailuresKeepTheNewestWithinABound)
{
    StatusMessages messages;
    messages.errors.push_back("first");
    messages.begin_frame(true);
    messages.settle();
    ASSERT_EQ(messages.shown(), "");
    for (size_t i = 0; i < 1'000'000; ++i)
        messages.errors.push_back("entry " + std::to_string(i) + " could not be read");
    messages.begin_frame(false);
    EXPECT_LE(messages.errors.size(), StatusMessages::kept_errors);
    EXPECT_EQ(messages.errors_posted(), 1'000'001u);
    EXPECT_EQ(messages.shown(), "entry 999999 could not be read");
    EXPECT_EQ(messages.unseen_errors().size(), messages.errors.size());
    messages.settle();
    messages.begin_frame(true);
    messages.errors.push_back("last");
    messages.settle();
    EXPECT_EQ(messages.shown(), "last") << "a failure posted in the frame stays shown";
    messages.begin_frame(true);
    messages.settle();
    EXPECT_EQ(messages.shown(), "") << "an action that posts nothing makes it old news";
    EXPECT_EQ(messages.errors_posted(), 1'000'002u);
}

}
