/*
 * Exercises CompactList, a vector-like list one pointer wide, with move-only values, with copyable
 * ones and with values taken from the list itself. Helpers turn a list into a short text, so one
 * comparison checks count, order and contents together. The unique_ptr lists show that growing,
 * inserting and erasing work by moves alone, while the long strings show whether a value was read
 * after it had been moved or freed.
 */
#include "stdx/CompactList.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace quarvel::stdx;

namespace {

// The values of a list of boxed strings, in order, as one text.
std::string compact_list_text(CompactList<std::unique_ptr<std::string>> const& list)
{
    std::string text;
    // Each box is dereferenced, so a list holding a null pointer must not be passed here.
    for (auto const& value : list)
        text += (text.empty() ? "" : ",") + *value;
    return text;
}

std::unique_ptr<std::string> boxed_text(char const* text)
{
    return std::make_unique<std::string>(text);
}

}

TEST(CompactList, IsOnePointerWideAndHoldsNoBlockWhenEmpty)
{
    // One pointer leaves no room for a size or capacity beside it, so an empty list has to answer
    // these calls without a block to look in.
    static_assert(sizeof(CompactList<std::string>) == sizeof(void*));
    CompactList<std::unique_ptr<std::string>> list;
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(list.capacity(), 0u);
    EXPECT_EQ(list.begin(), list.end());
}

TEST(CompactList, KeepsOrderThroughInsertsEraseAndResize)
{
    CompactList<std::unique_ptr<std::string>> list;
    for (auto const* text : { "a", "b", "c", "d", "e" })
        list.push_back(boxed_text(text));
    list.insert(list.begin() + 1, boxed_text("x"));
    EXPECT_EQ(compact_list_text(list), "a,x,b,c,d,e");

    std::vector<std::unique_ptr<std::string>> more;
    more.push_back(boxed_text("p"));
    more.push_back(boxed_text("q"));
    // The move iterators empty the boxes out of more, which keeps two null pointers.
    list.insert(list.begin(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
    EXPECT_EQ(compact_list_text(list), "p,q,a,x,b,c,d,e");

    // The end of the range is not erased: indexes 2 and 3, a and x, go and b moves down to index
    // 2.
    list.erase(list.begin() + 2, list.begin() + 4);
    EXPECT_EQ(compact_list_text(list), "p,q,b,c,d,e");
    // This drops e, and the resize then destroys c and d.
    list.erase(list.end() - 1);
    list.resize(3);
    EXPECT_EQ(compact_list_text(list), "p,q,b");
    EXPECT_EQ(*list.front(), "p");
    EXPECT_EQ(*list.back(), "b");
}

TEST(CompactList, TakesAVectorsValuesAndGivesThemBack)
{
    std::vector<std::unique_ptr<std::string>> values;
    values.push_back(boxed_text("one"));
    values.push_back(boxed_text("two"));
    CompactList<std::unique_ptr<std::string>> list(std::move(values));
    EXPECT_EQ(compact_list_text(list), "one,two");

    CompactList<std::unique_ptr<std::string>> moved(std::move(list));
    EXPECT_TRUE(list.empty());
    // take_all gives up the block along with the values, so the capacity falls to 0 as well.
    auto back = moved.take_all();
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(*back[1], "two");
    EXPECT_TRUE(moved.empty());
    EXPECT_EQ(moved.capacity(), 0u);
}

TEST(CompactList, CopiesItsValuesWhenTheyCanBeCopied)
{
    CompactList<std::string> list;
    list.push_back("first");
    list.push_back("second");
    // The copy owns strings of its own, so changing its first value must not show in list.
    CompactList<std::string> copy(list);
    copy.front() = "changed";
    EXPECT_EQ(list.front(), "first");
    ASSERT_EQ(copy.size(), 2u);
    EXPECT_EQ(copy.back(), "second");
    list = copy;
    EXPECT_EQ(list.front(), "changed");
}

namespace {

using CompactTexts = CompactList<std::string>;

// Each value's letter (each value is forty of one letter, past any string's room in place),
// '?' for a value that is not.
std::string compact_letters(CompactTexts const& list)
{
    std::string letters;
    // The size is tested first so that front() is never called on an empty string, which a
    // moved-from string commonly is.
    for (auto const& value : list)
        letters += value.size() == 40 && value.find_first_not_of(value.front()) == std::string::npos ? value.front() : '?';
    return letters;
}

// Reserving first lets the caller choose between a list without spare room and one with it.
CompactTexts compact_long_texts(std::string_view letters, size_t capacity)
{
    CompactTexts list;
    list.reserve(capacity);
    for (char letter : letters)
        list.push_back(std::string(40, letter));
    return list;
}

}

// Values copied or inserted from the list's own range come out as they stood, with the list
// full (it must grow for them) or with room.
TEST(CompactList, CopiesAndInsertsFromItsOwnValues)
{
    struct Start {
        char const* letters;
        size_t capacity;
    };
    // The first two starts reserve just what they hold, so adding has to move the values to a new
    // block while the argument still refers to the old one. The third has room, so values shift
    // within the block and the source itself may move.
    Start const starts[] = { { "a", 1 }, { "abcd", 4 }, { "abc", 8 } };
    struct Case {
        char const* what;
        std::function<void(CompactTexts&)> change;
        std::function<std::string(std::string const&)> expected;
    };
    // From "abcd" the changes should give abcd, abcdabcd, abcda and abcdd.
    Case const cases[] = {
        { "assigned itself",
            [](CompactTexts& list) {
                // The reference names the same list, so an assignment that cleared its target
                // before copying would lose the values.
                auto const& same = list;
                list = same;
            },
            [](std::string const& s) { return s; } },
        { "its values inserted before them", [](CompactTexts& list) { list.insert(list.begin(), list.begin(), list.end()); }, [](std::string const& s) { return s + s; } },
        { "its first value inserted at its end", [](CompactTexts& list) { list.insert(list.end(), list.begin(), list.begin() + 1); },
            [](std::string const& s) { return s + s.front(); } },
        { "its last value added", [](CompactTexts& list) { list.emplace_back(list.back()); }, [](std::string const& s) { return s + s.back(); } },
    };
    for (auto const& start : starts) {
        for (auto const& c : cases) {
            // Each change gets a fresh list, checked before the change so that a later mismatch
            // comes from the change itself.
            CompactTexts list = compact_long_texts(start.letters, start.capacity);
            ASSERT_EQ(compact_letters(list), start.letters);
            c.change(list);
            EXPECT_EQ(compact_letters(list), c.expected(start.letters)) << c.what << " from " << start.letters;
        }
    }
}
