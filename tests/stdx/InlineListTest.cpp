#include "stdx/InlineList.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

using namespace quarvel::stdx;

namespace {

using BoxedTexts = InlineList<std::shared_ptr<std::string>, 2>;

// The values of a list of boxed strings, in order, as one text.
std::string inline_list_text(BoxedTexts const& list)
{
    std::string text;
    for (auto const& value : list)
        text += (text.empty() ? "" : ",") + *value;
    return text;
}

std::shared_ptr<std::string> shared_text(char const* text)
{
    return std::make_shared<std::string>(text);
}

}

// In place up to its room, then in a block, and back in place when it shrinks to fit; no value
// is lost or held twice on the way (the strings' counts tell).
TEST(InlineList, HoldsItsFirstValuesInPlaceAndTheRestInABlock)
{
    static_assert(sizeof(InlineList<std::string, 2>) == 2 * sizeof(std::string) + 8);
    auto const a = shared_text("a");
    BoxedTexts list;
    EXPECT_TRUE(list.is_inline());
    list.push_back(a);
    list.push_back(shared_text("b"));
    EXPECT_TRUE(list.is_inline());
    EXPECT_EQ(list.capacity(), 2u);
    list.push_back(shared_text("c"));
    EXPECT_FALSE(list.is_inline());
    EXPECT_GE(list.capacity(), 3u);
    EXPECT_EQ(inline_list_text(list), "a,b,c");
    EXPECT_EQ(a.use_count(), 2);

    list.erase(list.begin() + 1, list.end());
    list.shrink_to_fit();
    EXPECT_TRUE(list.is_inline());
    EXPECT_EQ(inline_list_text(list), "a");
    EXPECT_EQ(a.use_count(), 2);
    list.clear();
    EXPECT_EQ(a.use_count(), 1);
}

// Copies and moves of a list in place and of one in a block hold the same values; a moved list
// is left empty, in place, and takes values again.
TEST(InlineList, CopiesAndMovesInPlaceAndFromABlock)
{
    for (size_t count : { 1u, 2u, 5u }) {
        BoxedTexts list;
        std::string expected;
        for (size_t n = 0; n < count; ++n) {
            list.push_back(std::make_shared<std::string>(std::to_string(n)));
            expected += (n ? "," : "") + std::to_string(n);
        }
        BoxedTexts copy(list);
        EXPECT_EQ(inline_list_text(copy), expected) << count;
        EXPECT_TRUE(copy == list);
        EXPECT_EQ(list.front().use_count(), 2);
        BoxedTexts moved(std::move(list));
        EXPECT_EQ(inline_list_text(moved), expected) << count;
        EXPECT_TRUE(list.empty());
        EXPECT_TRUE(list.is_inline());
        list.push_back(shared_text("x"));
        EXPECT_EQ(inline_list_text(list), "x");
        copy = std::move(moved);
        EXPECT_EQ(inline_list_text(copy), expected) << count;
        EXPECT_EQ(copy.front().use_count(), 1);
        moved = copy;
        EXPECT_EQ(copy.front().use_count(), 2);
    }
}

// A value of the list itself pushed onto a full list is copied before the values move to
// their block; insertion and erasure keep the order.
TEST(InlineList, KeepsOrderThroughInsertsEraseAndItsOwnValues)
{
    BoxedTexts list { shared_text("a"), shared_text("b") };
    list.push_back(list.front());
    EXPECT_EQ(inline_list_text(list), "a,b,a");
    list.insert(list.begin() + 1, shared_text("x"));
    EXPECT_EQ(inline_list_text(list), "a,x,b,a");
    std::vector<std::shared_ptr<std::string>> more { shared_text("p"), shared_text("q") };
    list.insert(list.begin(), more.begin(), more.end());
    EXPECT_EQ(inline_list_text(list), "p,q,a,x,b,a");
    list.erase(list.begin() + 2);
    list.pop_back();
    EXPECT_EQ(inline_list_text(list), "p,q,x,b");
    list = std::move(more);
    EXPECT_EQ(inline_list_text(list), "p,q");
    EXPECT_TRUE(more.empty());
    EXPECT_THROW((void)list.at(2), std::out_of_range);
    list.resize(3);
    EXPECT_EQ(list.size(), 3u);
    EXPECT_EQ(list.back(), nullptr);
}

namespace {

using LongTexts = InlineList<std::string, 2>;

// Each value's letter (each value is forty of one letter, past any string's room in place),
// '?' for a value that is not.
std::string inline_letters(LongTexts const& list)
{
    std::string letters;
    for (auto const& value : list)
        letters += value.size() == 40 && value.find_first_not_of(value.front()) == std::string::npos ? value.front() : '?';
    return letters;
}

LongTexts inline_long_texts(std::string_view letters, size_t capacity)
{
    LongTexts list;
    list.reserve(capacity);
    for (char letter : letters)
        list.push_back(std::string(40, letter));
    return list;
}

}

// Values assigned or inserted from the list's own range come out as they stood: in place and
// from a block, with the list full (it must grow for them) or with room.
TEST(InlineList, AssignsAndInsertsFromItsOwnValues)
{
    struct Start {
        char const* letters;
        size_t capacity;
    };
    Start const starts[] = { { "ab", 2 }, { "abcd", 4 }, { "abc", 8 } };
    struct Case {
        char const* what;
        std::function<void(LongTexts&)> change;
        // What the list holds after, from its letters before.
        std::function<std::string(std::string const&)> expected;
    };
    Case const cases[] = {
        { "assigned itself",
            [](LongTexts& list) {
                auto const& same = list;
                list = same;
            },
            [](std::string const& s) { return s; } },
        { "assigned its tail", [](LongTexts& list) { list.assign(list.begin() + 1, list.end()); }, [](std::string const& s) { return s.substr(1); } },
        { "assigned its head as a span", [](LongTexts& list) { list = std::span<std::string const>(list.data(), list.size() - 1); },
            [](std::string const& s) { return s.substr(0, s.size() - 1); } },
        { "its values inserted before them", [](LongTexts& list) { list.insert(list.begin(), list.begin(), list.end()); }, [](std::string const& s) { return s + s; } },
        { "its first value inserted at its end", [](LongTexts& list) { list.insert(list.end(), list.begin(), list.begin() + 1); },
            [](std::string const& s) { return s + s.front(); } },
        { "its last value added", [](LongTexts& list) { list.emplace_back(list.back()); }, [](std::string const& s) { return s + s.back(); } },
    };
    for (auto const& start : starts) {
        for (auto const& c : cases) {
            LongTexts list = inline_long_texts(start.letters, start.capacity);
            ASSERT_EQ(inline_letters(list), start.letters);
            c.change(list);
            EXPECT_EQ(inline_letters(list), c.expected(start.letters)) << c.what << " from " << start.letters;
        }
    }
}
