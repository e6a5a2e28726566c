#include "stdx/SoloList.h"

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

using namespace quarvel::stdx;

namespace {

using Boxed = std::shared_ptr<std::string>;
using BoxedList = SoloList<Boxed>;

Boxed boxed(std::string text)
{
    return std::make_shared<std::string>(std::move(text));
}

template<typename List>
std::string text_of(List const& list)
{
    std::string text;
    for (auto const& value : list)
        text += (text.empty() ? "" : ",") + *value;
    return text;
}

BoxedList list_of(std::vector<std::string> const& texts)
{
    BoxedList list;
    for (auto const& text : texts)
        list.push_back(boxed(text));
    return list;
}

}

// The same changes made to the list and to a vector, one after the other, from a list of one in
// place to many in a block and back: after each the two hold the same values, the list stands in
// place exactly when it should, and no value is held twice or lost (the strings' counts tell).
TEST(SoloList, ChangesAsAVectorDoesFromOneInPlaceToManyAndBack)
{
    static_assert(sizeof(SoloList<std::string>) <= sizeof(std::string) + 8);
    struct Step {
        char const* name;
        std::function<void(BoxedList&)> list;
        std::function<void(std::vector<Boxed>&)> vector;
        // In place afterwards (else in a block).
        bool in_place;
    };
    Boxed const kept = boxed("k");
    std::vector<Step> const steps = {
        { "one", [&](auto& l) { l.push_back(kept); }, [&](auto& v) { v.push_back(kept); }, true },
        { "a second", [](auto& l) { l.emplace_back(boxed("b")); }, [](auto& v) { v.emplace_back(boxed("b")); }, false },
        { "one before", [](auto& l) { l.insert(l.begin(), boxed("a")); }, [](auto& v) { v.insert(v.begin(), boxed("a")); }, false },
        { "its own first two again", [](auto& l) { l.insert(l.begin() + 1, l.begin(), l.begin() + 2); }, [](auto& v) {
             std::vector<Boxed> const copies(v.begin(), v.begin() + 2);
             v.insert(v.begin() + 1, copies.begin(), copies.end()); }, false },
        { "a middle erased", [](auto& l) { l.erase(l.begin() + 1, l.begin() + 3); }, [](auto& v) { v.erase(v.begin() + 1, v.begin() + 3); }, false },
        { "the last popped", [](auto& l) { l.pop_back(); }, [](auto& v) { v.pop_back(); }, false },
        { "the first erased", [](auto& l) { l.erase(l.begin()); }, [](auto& v) { v.erase(v.begin()); }, false },
        { "shrunk to one", [](auto& l) { l.shrink_to_fit(); }, [](auto& v) { v.shrink_to_fit(); }, true },
        { "one made before it", [](auto& l) { l.emplace(l.begin(), boxed("z")); }, [](auto& v) { v.emplace(v.begin(), boxed("z")); }, false },
        { "resized to one", [](auto& l) { l.resize(1); }, [](auto& v) { v.resize(1); }, false },
        { "shrunk again", [](auto& l) { l.shrink_to_fit(); }, [](auto& v) { v.shrink_to_fit(); }, true },
        { "its one made again from itself", [](auto& l) { l.emplace_back(l.front()); }, [](auto& v) { v.emplace_back(Boxed(v.front())); }, false },
        { "a vector given", [&](auto& l) { l = std::vector<Boxed> { kept }; }, [&](auto& v) { v = std::vector<Boxed> { kept }; }, true },
        { "a vector of three given", [](auto& l) { l = std::vector<Boxed> { boxed("p"), boxed("q"), boxed("r") }; },
            [](auto& v) { v = std::vector<Boxed> { boxed("p"), boxed("q"), boxed("r") }; }, false },
        { "assigned one", [&](auto& l) { Boxed const one[] = { kept }; l.assign(std::begin(one), std::end(one)); }, [&](auto& v) { v.assign({ kept }); }, true },
        { "the one erased", [](auto& l) { l.erase(l.begin()); }, [](auto& v) { v.erase(v.begin()); }, true },
        { "resized to two", [](auto& l) { l.resize(2); l[0] = boxed("m"); l[1] = boxed("n"); }, [](auto& v) { v.resize(2); v[0] = boxed("m"); v[1] = boxed("n"); }, false },
        { "cleared", [](auto& l) { l.clear(); }, [](auto& v) { v.clear(); }, true },
    };
    BoxedList list;
    std::vector<Boxed> model;
    for (auto const& step : steps) {
        SCOPED_TRACE(step.name);
        step.list(list);
        step.vector(model);
        EXPECT_EQ(text_of(list), text_of(model));
        ASSERT_EQ(list.size(), model.size());
        EXPECT_EQ(list.empty(), model.empty());
        EXPECT_EQ(list.is_inline(), step.in_place);
        EXPECT_GE(list.capacity(), list.size());
        for (size_t i = 0; i < list.size(); ++i)
            EXPECT_EQ(list[i].use_count(), model[i].use_count()) << i;
        EXPECT_EQ(std::span<Boxed const>(list).size(), list.size());
    }
    EXPECT_EQ(kept.use_count(), 1);
}

// A list of one, of none and of many moved, copied and taken out: the values go with the list,
// the list moved from is left empty in place and takes values again.
TEST(SoloList, MovesCopiesAndGivesUpItsValuesInPlaceAndFromABlock)
{
    for (size_t count : { 0u, 1u, 2u, 5u }) {
        SCOPED_TRACE(count);
        std::vector<std::string> texts;
        for (size_t n = 0; n < count; ++n)
            texts.push_back(std::to_string(n));
        BoxedList list = list_of(texts);
        std::string const expected = text_of(list);
        EXPECT_EQ(list.is_inline(), count <= 1);
        std::string const* first = count ? list.front().get() : nullptr;

        BoxedList copy(list);
        EXPECT_TRUE(copy == list);
        if (count) {
            EXPECT_EQ(list.front().use_count(), 2);
        }
        BoxedList moved(std::move(list));
        EXPECT_EQ(text_of(moved), expected);
        EXPECT_TRUE(list.empty());
        EXPECT_TRUE(list.is_inline());
        list.push_back(boxed("x"));
        EXPECT_EQ(text_of(list), "x");

        BoxedList assigned = list_of({ "old", "older", "oldest" });
        assigned = std::move(moved);
        EXPECT_EQ(text_of(assigned), expected);
        EXPECT_TRUE(moved.empty());
        EXPECT_TRUE(moved.is_inline());
        copy = assigned;
        EXPECT_EQ(text_of(copy), expected);

        std::vector<Boxed> taken = assigned.take_all();
        EXPECT_EQ(text_of(taken), expected);
        EXPECT_TRUE(assigned.empty());
        EXPECT_TRUE(assigned.is_inline());
        if (count) {
            EXPECT_EQ(taken.front().get(), first);
            EXPECT_EQ(taken.front().use_count(), 2);
        }
    }
}

// The owner's mark goes with a list made by moving it, and every change to the list but one to
// an element in place takes it off: what the owner knew of the old values never holds for new
// ones.
TEST(SoloList, ItsMarkGoesWithItsValuesAndNoChangeKeepsIt)
{
    struct Change {
        char const* name;
        std::function<void(BoxedList&)> change;
        bool keeps;
    };
    std::vector<Change> const changes = {
        { "read", [](auto& l) { (void)text_of(l); (void)l.size(); (void)l.data(); }, true },
        { "an element changed in place", [](auto& l) { *l.front() = "changed"; }, true },
        { "one added", [](auto& l) { l.push_back(boxed("x")); }, false },
        { "one made", [](auto& l) { l.emplace_back(boxed("x")); }, false },
        { "one put before", [](auto& l) { l.insert(l.begin(), boxed("x")); }, false },
        { "the last popped", [](auto& l) { l.pop_back(); }, false },
        { "the first erased", [](auto& l) { l.erase(l.begin()); }, false },
        { "nothing erased", [](auto& l) { l.erase(l.begin(), l.begin()); }, false },
        { "cleared", [](auto& l) { l.clear(); }, false },
        { "resized to its size", [](auto& l) { l.resize(l.size()); }, false },
        { "shrunk", [](auto& l) { l.shrink_to_fit(); }, false },
        { "reserved", [](auto& l) { l.reserve(8); }, false },
        { "another of as many moved in", [](auto& l) { l = list_of(std::vector<std::string>(l.size(), "other")); }, false },
        { "another of as many copied in", [](auto& l) { BoxedList const other = list_of(std::vector<std::string>(l.size(), "other")); l = other; }, false },
        { "a vector of as many given", [](auto& l) { l = std::vector<Boxed>(l.size(), boxed("other")); }, false },
        { "its own moved into itself", [](auto& l) { auto& self = l; l = std::move(self); }, false },
        { "its values taken", [](auto& l) { (void)l.take_all(); }, false },
    };
    for (size_t count : { 1u, 3u }) {
        for (auto const& change : changes) {
            SCOPED_TRACE(testing::Message() << change.name << ", " << count);
            BoxedList list = list_of(std::vector<std::string>(count, "v"));
            EXPECT_FALSE(list.marked());
            BoxedList const& seen = list;
            seen.mark();
            EXPECT_TRUE(list.marked());
            change.change(list);
            EXPECT_EQ(list.marked(), change.keeps);
        }
        // Moved into a new list, the mark goes with the values; the list moved from is left
        // without it, as is a list moved into one that was there.
        BoxedList list = list_of(std::vector<std::string>(count, "v"));
        list.mark();
        BoxedList moved(std::move(list));
        EXPECT_TRUE(moved.marked());
        EXPECT_FALSE(list.marked());
        BoxedList copy(moved);
        EXPECT_FALSE(copy.marked());
        BoxedList target = list_of(std::vector<std::string>(count, "w"));
        target.mark();
        target = std::move(moved);
        EXPECT_FALSE(target.marked());
        EXPECT_FALSE(moved.marked());
    }
}

TEST(SoloList, ItsSideValueStandsBesideItsBlockAndGoesWithIt)
{
    // The side value takes no room of its own: the element in place leaves it.
    static_assert(sizeof(SoloList<std::string, int>) == sizeof(SoloList<std::string>));
    SoloList<std::string, int> list;
    EXPECT_EQ(list.side(), nullptr);
    list.push_back("a");
    EXPECT_EQ(list.side(), nullptr);
    list.push_back("b");
    ASSERT_NE(list.side(), nullptr);
    EXPECT_EQ(*list.side(), 0);
    *list.side() = 7;
    list.push_back("c");
    EXPECT_EQ(*list.side(), 7);
    list.erase(list.begin());
    EXPECT_EQ(*list.side(), 7);

    // Moved with the block; a copy has one of its own.
    SoloList<std::string, int> moved = std::move(list);
    ASSERT_NE(moved.side(), nullptr);
    EXPECT_EQ(*moved.side(), 7);
    EXPECT_EQ(list.side(), nullptr);
    SoloList<std::string, int> copy(moved);
    ASSERT_NE(copy.side(), nullptr);
    EXPECT_EQ(*copy.side(), 0);
    EXPECT_EQ(copy.size(), 2u);

    // Back in place, it is gone; a new block makes it anew.
    moved.pop_back();
    moved.shrink_to_fit();
    EXPECT_TRUE(moved.is_inline());
    EXPECT_EQ(moved.side(), nullptr);
    moved.push_back("d");
    ASSERT_NE(moved.side(), nullptr);
    EXPECT_EQ(*moved.side(), 0);
    EXPECT_EQ(moved.take_all().size(), 2u);
    EXPECT_EQ(moved.side(), nullptr);

    std::vector<std::string> values { "x", "y" };
    SoloList<std::string, int> taken(std::move(values));
    ASSERT_NE(taken.side(), nullptr);
    EXPECT_EQ(*taken.side(), 0);
}
