#include "rendering/typesetting/LayoutNode.h"
#include "rendering/typesetting/NodeBuilders.h"

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using namespace quarvel::rendering;
using namespace quarvel::rendering::test;

namespace {

// The row texts of a paragraph's lines, in order.
std::vector<LaidOutText const*> row_texts(ShapedParagraph const& paragraph)
{
    std::vector<LaidOutText const*> texts;
    for (auto const& item : paragraph.items)
        texts.push_back(item.as_line() ? item.as_line()->row_text.get() : nullptr);
    return texts;
}

// Lines of `count` rows of 24 units, each 30 characters wide (300 units).
ParagraphItems wide_lines(size_t count)
{
    ParagraphItems items;
    for (size_t n = 0; n < count; ++n)
        items.push_back(LayoutNode(line_of(24, std::string(30, 'w'))));
    return items;
}

}

// A paragraph of one line holds it in its own record, and the line and the record's fields take
// no more room than the two blocks they took apart; more lines go into a block of their own.
TEST(ParagraphItems, AOneLineParagraphHoldsItsLineInItsRecord)
{
    static_assert(sizeof(ParagraphItems) <= sizeof(LayoutNode) + 8);
    static_assert(sizeof(ShapedParagraph) <= 184);
    for (size_t count : { 0u, 1u, 2u, 7u }) {
        SCOPED_TRACE(count);
        LayoutNode node(paragraph_of(std::vector<float>(count, 10), 4, 90));
        ShapedParagraph const& paragraph = *node.as_paragraph();
        EXPECT_EQ(paragraph.items.is_inline(), count <= 1);
        ASSERT_EQ(paragraph.items.size(), count);
        for (auto const& item : paragraph.items)
            EXPECT_EQ(item.as_line()->row_height(), 10);
        // The fields that share the items' room are untouched by them.
        EXPECT_EQ(paragraph.x0(), 4);
        EXPECT_EQ(paragraph.x1(), 90);
        EXPECT_TRUE(paragraph.widow_control());
        EXPECT_FALSE(paragraph.joined_above);
        EXPECT_EQ(paragraph.height(), 10.0f * static_cast<float>(count));
    }
}

// A paragraph moved, put in a node, copied by a page that changes it, cloned and split keeps its
// lines (the same row texts, in order, with their notes) and its heights, whether its lines stand
// in place or in a block; growing from one line to many and shrinking back keeps them too.
TEST(ParagraphItems, MovedClonedAndSplitParagraphsKeepTheirLines)
{
    for (size_t count : { 1u, 2u, 5u }) {
        SCOPED_TRACE(count);
        std::vector<float> heights;
        for (size_t n = 0; n < count; ++n)
            heights.push_back(10 + static_cast<float>(n));
        ShapedParagraph original = paragraph_of(heights);
        original.items.back().as_line()->attachments().footnotes.push_back(note_of(3, { 6 }));
        original.space_before = 2;
        auto const texts = row_texts(original);
        float const height = original.height();
        float const expected_height = 2 + 10.0f * static_cast<float>(count) + static_cast<float>(count * (count - 1) / 2);
        EXPECT_EQ(height, expected_height);

        auto same_lines = [&](ShapedParagraph const& paragraph, char const* how) {
            SCOPED_TRACE(how);
            EXPECT_EQ(row_texts(paragraph), texts);
            EXPECT_EQ(paragraph.items.is_inline(), count == 1);
            EXPECT_EQ(paragraph.height(), expected_height);
            ASSERT_FALSE(paragraph.items.empty());
            EXPECT_EQ(paragraph.items.back().as_line()->footnotes().size(), 1u);
            EXPECT_EQ(paragraph.items.back().as_line()->footnotes_height(), 6);
        };
        ShapedParagraph moved(std::move(original));
        same_lines(moved, "moved");
        EXPECT_TRUE(original.items.empty());
        ShapedParagraph assigned = paragraph_of({ 50, 50, 50 });
        EXPECT_EQ(assigned.height(), 150);
        assigned = std::move(moved);
        same_lines(assigned, "moved over another");

        LayoutNode node(std::move(assigned));
        same_lines(*node.as_paragraph(), "in a node");
        // A page that changes the paragraph changes a copy of its own.
        auto const shared = node.shared_paragraph();
        ShapedParagraph* own = node.as_paragraph();
        ASSERT_NE(own, shared.get());
        same_lines(*shared, "shared");
        same_lines(*own, "copied when shared");
        LayoutNode cloned = node.clone();
        same_lines(*cloned.as_paragraph(), "cloned");
        same_lines(shared->clone(), "a clone of the shared one");

        // Grown by a line and back.
        own->items.push_back(line_node(30));
        EXPECT_FALSE(own->items.is_inline());
        EXPECT_EQ(own->height(), expected_height + 30);
        own->items.pop_back();
        own->items.shrink_to_fit();
        same_lines(*own, "grown and shrunk");

        if (count < 2)
            continue;
        // Split after its first line: the part kept holds that one in place, the rest the others.
        ShapedParagraph first = shared->clone();
        auto rest = first.split(ParagraphSplit { SplitResult::Overflow, 0, 0, 1 });
        ASSERT_TRUE(rest);
        EXPECT_TRUE(first.items.is_inline());
        EXPECT_EQ(row_texts(first), std::vector<LaidOutText const*>(texts.begin(), texts.begin() + 1));
        EXPECT_EQ(first.height(), 2 + 10);
        EXPECT_EQ(row_texts(*rest), std::vector<LaidOutText const*>(texts.begin() + 1, texts.end()));
        EXPECT_EQ(rest->items.is_inline(), count == 2);
        EXPECT_EQ(rest->items.back().as_line()->footnotes().size(), 1u);
    }
}

// A measured paragraph whose items are replaced by as many others, in each way a list is given,
// or which is taken away and put back where it stood: it measures the new items, never keeps
// what it knew of the old, wherever they stood.
TEST(ParagraphItems, AMemoNeverHoldsForItemsItWasNotMeasuredFrom)
{
    struct Case {
        char const* name;
        std::function<void(std::optional<ShapedParagraph>&, size_t count)> replace;
    };
    Case const cases[] = {
        { "a list moved in", [](auto& slot, size_t count) { slot->items = wide_lines(count); } },
        { "its items erased and others inserted", [](auto& slot, size_t count) {
             slot->items.erase(slot->items.begin(), slot->items.end());
             auto lines = wide_lines(count).take_all();
             slot->items.insert(slot->items.end(), std::make_move_iterator(lines.begin()), std::make_move_iterator(lines.end())); } },
        { "a vector given", [](auto& slot, size_t count) { slot->items = wide_lines(count).take_all(); } },
        { "its items taken and others put in", [](auto& slot, size_t count) {
             slot->items.clear();
             for (auto& line : wide_lines(count).take_all())
                 slot->items.push_back(std::move(line)); } },
        { "moved out, given others, moved back into its place", [](auto& slot, size_t count) {
             ShapedParagraph taken = std::move(*slot);
             slot.reset();
             taken.items = wide_lines(count);
             slot.emplace(std::move(taken)); } },
        { "its items swapped with a measured paragraph's", [](auto& slot, size_t count) {
             ShapedParagraph other = paragraph_of({});
             other.items = wide_lines(count);
             EXPECT_EQ(other.height(), 24.0f * static_cast<float>(count));
             EXPECT_EQ(other.horizontal_extent().max_x, 300);
             std::swap(slot->items, other.items);
             // The other measures the first's old lines.
             EXPECT_EQ(other.height(), 10.0f * static_cast<float>(count));
             EXPECT_EQ(other.horizontal_extent().max_x, 100); } },
        { "the items of a measured paragraph moved in", [](auto& slot, size_t count) {
             ShapedParagraph other = paragraph_of({});
             other.items = wide_lines(count);
             EXPECT_EQ(other.height(), 24.0f * static_cast<float>(count));
             slot->items = std::move(other.items); } },
        { "a measured paragraph moved over it", [](auto& slot, size_t count) {
             ShapedParagraph other = paragraph_of({});
             other.items = wide_lines(count);
             EXPECT_EQ(other.height(), 24.0f * static_cast<float>(count));
             *slot = std::move(other); } },
        { "a clone given other items", [](auto& slot, size_t count) {
             ShapedParagraph copy = slot->clone();
             copy.items = wide_lines(count);
             *slot = std::move(copy); } },
    };
    for (size_t count : { 1u, 3u }) {
        for (auto const& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << ", " << count << " lines");
            std::optional<ShapedParagraph> slot;
            slot.emplace(paragraph_of(std::vector<float>(count, 10)));
            // Measured: heights, first row, widths and notes.
            EXPECT_EQ(slot->height(), 10.0f * static_cast<float>(count));
            EXPECT_EQ(slot->horizontal_extent().max_x, 100);
            EXPECT_EQ(LayoutNode(slot->clone()).min_height(), 10);
            c.replace(slot, count);
            ASSERT_EQ(slot->items.size(), count);
            EXPECT_EQ(slot->height(), 24.0f * static_cast<float>(count));
            EXPECT_EQ(slot->horizontal_extent().max_x, 300);
            EXPECT_EQ(LayoutNode(slot->clone()).min_height(), 24);
        }
    }
}
