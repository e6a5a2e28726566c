/*
 * Checks that a list of text sections behaves as a value while copies share one record. A copy
 * shares until it is changed, and the change then goes to a record of its own. Calling share()
 * goes the other way and joins equal lists made separately. The tests hold one list constant,
 * change copies of it in one thread or several, and then look at the constant one again.
 */
#include "rendering/text/TextSections.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace quarvel::rendering;

// A list shared by copies is copied before a change, whichever way the change comes: the other
// holders keep what they had.
TEST(TextSections, ACopyChangedLeavesTheListItSharedAsItWas)
{
    TextSections const original { TextSection { RunFormat {}, 0, 4, 0 }, TextSection { RunFormat {}, 4, 4, 0 } };
    struct Case {
        char const* change;
        // A plain function pointer is enough because none of the lambdas below captures anything.
        void (*apply)(TextSections&);
    };
    // Each entry takes a different way in. For insert and erase the position is taken while the
    // list is still shared, so it must be carried over to the new record.
    Case const cases[] = {
        { "front", [](TextSections& s) { s.front().leading_space = 9; } },
        { "index", [](TextSections& s) { s[1].byte_end = 7; } },
        { "append", [](TextSections& s) { s.emplace_back(TextSection { RunFormat {}, 4, 6, 0 }); } },
        { "insert", [](TextSections& s) { s.insert(s.cbegin() + 1, TextSection { RunFormat {}, 2, 3, 0 }); } },
        { "erase", [](TextSections& s) { s.erase(s.cbegin()); } },
        { "clear", [](TextSections& s) { s.clear(); } },
        { "loop", [](TextSections& s) { for (auto& section : s) section.byte_start += 1; } },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.change);
        TextSections copy = original;
        // Without sharing at the start, the check after the change would prove nothing.
        ASSERT_TRUE(copy.shares_with(original));
        c.apply(copy);
        EXPECT_FALSE(copy.shares_with(original));
        EXPECT_NE(copy, original);
        ASSERT_EQ(original.size(), 2u);
        EXPECT_EQ(original[0].byte_end, 4u);
        EXPECT_EQ(original[0].leading_space, 0.0f);
        EXPECT_EQ(original[1].byte_start, 4u);
        EXPECT_EQ(original[1].byte_end, 4u);
    }
}

// Equal lists made on one thread end as one record; lists copied to other threads and dropped
// there leave the record whole for its other holders.
TEST(TextSections, EqualListsShareOneRecordAcrossThreads)
{
    auto make = [](uint32_t end) {
        TextSections sections;
        sections.reserve(4);
        sections.emplace_back(TextSection { SharedRunFormat::shared(RunFormat {}), 0, end, 0 });
        // Sharing comes last, after the list is filled; it also drops the spare room reserved
        // above, as the capacity check below shows.
        sections.share();
        return sections;
    };
    TextSections const first = make(4);
    TextSections const second = make(4);
    TextSections const other = make(5);
    EXPECT_TRUE(first.shares_with(second));
    EXPECT_FALSE(first.shares_with(other));
    EXPECT_EQ(first.capacity(), first.size());
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int n = 0; n < 10'000; ++n) {
                TextSections copy = first;
                // Even rounds only take and drop a holder; odd rounds also split off a record,
                // 5,000 times in each thread.
                if (n % 2)
                    copy.front().byte_end = 9;
            }
        });
    }
    // The threads refer to this function's locals, so they must end before the checks and before
    // those locals go.
    for (auto& thread : threads)
        thread.join();
    ASSERT_EQ(second.size(), 1u);
    // The threads never touched this list by name, but it shares their record, so a stray write of
    // 9 would show here.
    EXPECT_EQ(second.front().byte_end, 4u);
    EXPECT_TRUE(first.shares_with(second));
}
