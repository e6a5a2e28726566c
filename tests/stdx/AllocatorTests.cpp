#include "stdx/Allocator.h"

#include <gtest/gtest.h>

using namespace quarvel::stdx;

// Memory goes back on the giver's thread; every walk asked for ends.
TEST(MemoryGiver, EveryWalkAskedForEnds)
{
    MemoryGiver giver;
    EXPECT_TRUE(giver.wait_until_given_back(std::chrono::steady_clock::now())) << "nothing was asked";
    for (int i = 0; i < 3; ++i)
        giver.give_back();
    EXPECT_TRUE(giver.wait_until_given_back(std::chrono::steady_clock::now() + std::chrono::seconds(30)));
    giver.give_back();
    EXPECT_TRUE(giver.wait_until_given_back(std::chrono::steady_clock::now() + std::chrono::seconds(30)));
}
