#include "stdx/TailAside.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace quarvel::stdx;

namespace {

std::vector<std::unique_ptr<int>> numbers(std::initializer_list<int> values)
{
    std::vector<std::unique_ptr<int>> list;
    for (int value : values)
        list.push_back(std::make_unique<int>(value));
    return list;
}

std::vector<int> values(std::vector<std::unique_ptr<int>> const& list)
{
    std::vector<int> out;
    for (auto const& element : list)
        out.push_back(*element);
    return out;
}

}

// Elements put in at the place of the tail go before it once it comes back: when asked, at
// the end of the scope, or when another tail is set aside.
TEST(TailAside, TheTailComesBackAfterWhatWentInAtItsPlace)
{
    struct Case {
        char const* what;
        size_t from;
        bool set_aside;
        std::vector<int> after;
    };
    Case const cases[] = {
        { "from the middle", 1, true, { 1, 7, 8, 2, 3 } },
        { "from the start", 0, true, { 7, 8, 1, 2, 3 } },
        { "from the end: nothing aside", 3, true, { 1, 2, 3, 7, 8 } },
        { "past the end: refused", 4, false, { 1, 2, 3, 7, 8 } },
    };
    for (auto const& c : cases) {
        auto list = numbers({ 1, 2, 3 });
        {
            TailAside<std::vector<std::unique_ptr<int>>> tail;
            EXPECT_EQ(tail.set_aside(list, c.from), c.set_aside) << c.what;
            EXPECT_EQ(tail.active(), c.set_aside) << c.what;
            list.push_back(std::make_unique<int>(7));
            list.push_back(std::make_unique<int>(8));
        }
        EXPECT_EQ(values(list), c.after) << c.what;
    }

    auto list = numbers({ 1, 2, 3, 4 });
    TailAside<std::vector<std::unique_ptr<int>>> tail;
    ASSERT_TRUE(tail.set_aside(list, 2));
    list.push_back(std::make_unique<int>(9));
    // Another tail: the first comes back before it goes.
    ASSERT_TRUE(tail.set_aside(list, 1));
    EXPECT_EQ(values(list), (std::vector { 1 }));
    tail.restore();
    EXPECT_FALSE(tail.active());
    EXPECT_EQ(values(list), (std::vector { 1, 2, 9, 3, 4 }));
}
