#include "stdx/SmallString.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

using namespace quarvel::stdx;

namespace {

// Texts on either side of the room in place, with bytes a C string would stop at.
std::vector<std::string> const small_string_texts {
    "",
    "1",
    "123",
    std::string("a\0b", 3),
    std::string(14, 'x'),
    std::string(15, 'y'),
    std::string(16, 'z'),
    std::string("fifteen bytes..\0", 16),
    std::string(300, 'w') + "end",
};

}

// Every text reads back as it was given, whichever way it was made or taken over, and the one
// it was moved from is left empty.
TEST(SmallString, KeepsEveryTextWhereverItStands)
{
    for (auto const& text : small_string_texts) {
        SCOPED_TRACE(text.size());
        SmallString const made(text);
        EXPECT_EQ(made.view(), text);
        EXPECT_EQ(made.size(), text.size());
        EXPECT_EQ(made.empty(), text.empty());
        EXPECT_EQ(std::string(made.begin(), made.end()), text);
        EXPECT_EQ(made.str(), text);
        EXPECT_TRUE(made == text);
        EXPECT_GE(made.capacity(), text.size());
        // Up to 15 characters stand in the string itself, no block held.
        auto const* const self = reinterpret_cast<char const*>(&made);
        EXPECT_EQ(made.data() >= self && made.data() < self + sizeof(made), text.size() <= SmallString::in_place);

        SmallString copy(made);
        EXPECT_EQ(copy.view(), text);
        EXPECT_NE(copy.data(), made.data());
        SmallString moved(std::move(copy));
        EXPECT_EQ(moved.view(), text);
        EXPECT_TRUE(copy.empty());

        // Over every other text, both ways: a short over a long one and the long back over it.
        for (auto const& other : small_string_texts) {
            SmallString target(other);
            target = made;
            EXPECT_EQ(target.view(), text) << "over " << other.size();
            SmallString taken(other);
            SmallString source(made);
            taken = std::move(source);
            EXPECT_EQ(taken.view(), text) << "moved over " << other.size();
            EXPECT_TRUE(source.empty());
            target = std::string_view(other);
            EXPECT_EQ(target.view(), other);
        }
    }
}

// Appending crosses from in place to a block of its own; a text may be appended to itself.
TEST(SmallString, GrowsPastItsRoomInPlace)
{
    SmallString text("0123456789");
    text += "abcde";
    EXPECT_EQ(text.view(), "0123456789abcde");
    text += "f";
    EXPECT_EQ(text.view(), "0123456789abcdef");
    text += text.view();
    EXPECT_EQ(text.view(), "0123456789abcdef0123456789abcdef");
    SmallString self("abc");
    self = self.view().substr(1);
    EXPECT_EQ(self.view(), "bc");
    SmallString long_self(std::string(40, 'q') + "tail");
    long_self = long_self;
    EXPECT_EQ(long_self.view(), std::string(40, 'q') + "tail");
}

// A long run of appends (of new text and of pieces of its own text, which the growing may
// move), reserves, shrinks, copies and moves reads at every step as a std::string given the
// same, with room for at least its bytes; a shrunk text holds no room past them, in place or
// in its block.
TEST(SmallString, ReadsAsAStringThroughAppendsReservesShrinksCopiesAndMoves)
{
    uint32_t seed = 12345;
    auto next = [&seed](uint32_t bound) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % bound;
    };
    SmallString text;
    std::string expected;
    for (int step = 0; step < 4000; ++step) {
        switch (next(6)) {
        case 0:
        case 1: {
            std::string const more(next(40), static_cast<char>('a' + next(26)));
            text.append(more);
            expected += more;
            break;
        }
        case 2: {
            // A piece of its own text.
            size_t const from = expected.empty() ? 0 : next(static_cast<uint32_t>(expected.size()));
            size_t const count = expected.empty() ? 0 : next(static_cast<uint32_t>(expected.size() - from) + 1);
            std::string const piece = expected.substr(from, count);
            text.append(text.view().substr(from, count));
            expected += piece;
            break;
        }
        case 3:
            text.reserve(expected.size() + next(64));
            break;
        case 4:
            text.shrink_to_fit();
            ASSERT_EQ(text.capacity(), std::max(expected.size(), SmallString::in_place)) << "step " << step;
            break;
        case 5: {
            SmallString copy(text);
            SmallString moved(std::move(copy));
            EXPECT_TRUE(copy.empty());
            text = std::move(moved);
            break;
        }
        }
        ASSERT_EQ(text.view(), expected) << "step " << step;
        ASSERT_GE(text.capacity(), text.size()) << "step " << step;
        // Past a few kilobytes it starts again, so that most steps work near the room in place.
        if (expected.size() > 4096) {
            text = SmallString();
            expected.clear();
        }
    }
}

// Equal texts compare equal whether in place or not; a shorter prefix does not.
TEST(SmallString, ComparesByItsCharacters)
{
    std::string const long_text(20, 'k');
    EXPECT_TRUE(SmallString(long_text) == SmallString(long_text));
    EXPECT_FALSE(SmallString(long_text) == SmallString(long_text.substr(0, 15)));
    EXPECT_FALSE(SmallString("ab") == SmallString(std::string("ab\0", 3)));
    EXPECT_TRUE(SmallString("ab") == std::string_view("ab"));
    EXPECT_FALSE(SmallString() == "a");
}
