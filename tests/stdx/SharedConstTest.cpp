/*
 * Checks how SharedConst counts its holders and when the value they share is destroyed.
 * ConstCounted keeps a static tally of live values, which each test sets to zero first and expects
 * back at zero once the inner scope has dropped its holders. One test follows the counts through
 * copies, moves and assignments; the other makes and drops copies on several threads.
 */
#include "stdx/SharedConst.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

using quarvel::stdx::SharedConst;

namespace {

// Counts the values alive.
struct ConstCounted {
    // Not atomic: in the threaded test the value is made before the threads start and, if the
    // counting is right, destroyed after they are joined.
    static inline int alive = 0;
    std::string name;

    explicit ConstCounted(std::string value)
        : name(std::move(value))
    {
        ++alive;
    }
    // Declaring this copy constructor leaves the type without a move constructor, so a move is
    // counted here too.
    ConstCounted(ConstCounted const& other)
        : name(other.name)
    {
        ++alive;
    }
    ~ConstCounted() { --alive; }
};

}

TEST(SharedConst, HoldersShareOneValueThatGoesWithTheLast)
{
    ConstCounted::alive = 0;
    {
        SharedConst<ConstCounted> none;
        EXPECT_FALSE(none);
        EXPECT_EQ(none.get(), nullptr);
        EXPECT_EQ(none.holders(), 0u);
        EXPECT_TRUE(none == nullptr);

        auto first = SharedConst<ConstCounted>::make("a");
        EXPECT_EQ(ConstCounted::alive, 1);
        EXPECT_EQ(first->name, "a");
        auto second = first;
        EXPECT_EQ(second.get(), first.get());
        EXPECT_TRUE(second == first);
        EXPECT_EQ(first.holders(), 2u);
        // An equal value of its own is another value.
        auto other = SharedConst<ConstCounted>::make("a");
        EXPECT_FALSE(other == first);
        EXPECT_EQ(ConstCounted::alive, 2);

        // Assigned another, moved, assigned itself: the counts follow.
        second = other;
        // `second` let go of the first value (2 to 1) and joined `other` (1 to 2).
        EXPECT_EQ(first.holders(), 1u);
        EXPECT_EQ(other.holders(), 2u);
        SharedConst<ConstCounted>& same = second;
        second = same;
        EXPECT_EQ(other.holders(), 2u);
        // A move hands the hold over, so the count stays 2 and `second` is left empty.
        SharedConst<ConstCounted> taken = std::move(second);
        EXPECT_FALSE(second);
        EXPECT_EQ(other.holders(), 2u);
        taken = std::move(first);
        EXPECT_FALSE(first);
        // Moved over, `taken` leaves its value to `other` alone and holds `first`'s.
        EXPECT_EQ(ConstCounted::alive, 2);
        EXPECT_EQ(taken.holders(), 1u);
        EXPECT_EQ(other.holders(), 1u);
        // `taken` was the last holder of the first value, which dies here; the one left belongs to
        // `other`.
        taken = nullptr;
        EXPECT_EQ(ConstCounted::alive, 1);
    }
    EXPECT_EQ(ConstCounted::alive, 0);
}

TEST(SharedConst, HoldersOnSeveralThreadsCountTogether)
{
    ConstCounted::alive = 0;
    {
        auto shared = SharedConst<ConstCounted>::make("threads");
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t) {
            // Captured by value, so each thread has a holder of its own beside the copies it
            // makes.
            threads.emplace_back([shared] {
                std::vector<SharedConst<ConstCounted>> copies;
                for (int round = 0; round < 20; ++round) {
                    for (int i = 0; i < 500; ++i)
                        copies.push_back(shared);
                    copies.clear();
                }
            });
        }
        for (auto& thread : threads)
            thread.join();
        // The threads' captured holders and their vectors are gone after the joins, so a higher
        // count would mean a lost decrement.
        EXPECT_EQ(shared.holders(), 1u);
        EXPECT_EQ(ConstCounted::alive, 1);
    }
    EXPECT_EQ(ConstCounted::alive, 0);
}
