#include "rendering/typesetting/LayoutNode.h"
#include "rendering/typesetting/NodeBuilders.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace quarvel::rendering;
using namespace quarvel::rendering::test;

namespace {

// A line of one row holding comment `comment_id`, footnote `id`, endnote `id + 1` and an
// image at x 40, 4 wide.
ShapedLine attached_line(int64_t id, int64_t comment_id)
{
    ShapedLine line = line_of(10);
    auto& attachments = line.attachments();
    ShapedComment comment;
    comment.comment_id = comment_id;
    attachments.comments.push_back(LayoutNode(std::move(comment)));
    attachments.footnotes.push_back(note_of(id, { 6 }));
    attachments.endnotes.push_back(note_of(id + 1, { 3, 4 }));
    attachments.objects.push_back(LayoutNode(ShapedImage { "bytes://" + std::to_string(id), nullptr, Rect { 40, 0, 44, 8 } }));
    return line;
}

// What a line holds: its comments' ids, its notes' ids and heights, its objects' sources and
// left edges, one string per list.
std::vector<std::string> held(ShapedLine const& line)
{
    std::string comments;
    for (auto const& comment : line.comments())
        comments += std::to_string(comment.as_comment()->comment_id) + " ";
    auto notes = [](std::span<ShapedNote const> list) {
        std::string text;
        for (auto const& note : list)
            text += std::to_string(note.note_id) + ":" + std::to_string(static_cast<int>(note.area_height())) + " ";
        return text;
    };
    std::string objects;
    for (auto const& object : line.objects())
        objects += object.as_image()->source + "@" + std::to_string(static_cast<int>(object.bounds().min_x)) + " ";
    return { comments, notes(line.footnotes()), notes(line.endnotes()), objects };
}

std::vector<std::string> const expected_of_3 { "9 ", "3:6 ", "4:7 ", "bytes://3@40 " };

}

// A line's comments, notes and objects are its own through every copy and move: a copy holds
// equal ones in a block of its own (changing one leaves the other as it was), a move hands them
// on and leaves none behind.
TEST(LineAttachments, CopiesAndMovesKeepALinesCommentsNotesAndObjects)
{
    struct Case {
        char const* name;
        std::function<LayoutNode(LayoutNode&)> copy;
    };
    Case const cases[] = {
        { "a line's clone", [](LayoutNode& node) { return LayoutNode(node.as_line()->clone()); } },
        { "a node's clone", [](LayoutNode& node) { return node.clone(); } },
        { "the clone of the nodes of a stage", [](LayoutNode& node) { return std::move(clone_nodes(std::span<LayoutNode const>(&node, 1)).front()); } },
        { "a paragraph's clone", [](LayoutNode& node) {
             ShapedParagraph paragraph;
             paragraph.items.push_back(node.clone());
             paragraph.items.push_back(line_node(10));
             ShapedParagraph copy = paragraph.clone();
             return std::move(copy.items.front());
         } },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        LayoutNode original(attached_line(3, 9));
        LayoutNode copy = c.copy(original);
        ASSERT_NE(copy.as_line(), nullptr);
        EXPECT_EQ(held(*copy.as_line()), expected_of_3);
        ASSERT_NE(copy.as_line()->held_attachments(), nullptr);
        EXPECT_NE(copy.as_line()->held_attachments(), original.as_line()->held_attachments());

        // Each changed on its own.
        copy.translate_x(5);
        copy.as_line()->attachments().footnotes.push_back(note_of(20, { 1 }));
        EXPECT_EQ(original.as_line()->take_endnotes().size(), 1u);
        EXPECT_EQ(held(*original.as_line()), (std::vector<std::string> { "9 ", "3:6 ", "", "bytes://3@40 " }));
        EXPECT_EQ(held(*copy.as_line()), (std::vector<std::string> { "9 ", "3:6 20:1 ", "4:7 ", "bytes://3@45 " }));

        LayoutNode moved(std::move(copy));
        EXPECT_EQ(held(*moved.as_line()), (std::vector<std::string> { "9 ", "3:6 20:1 ", "4:7 ", "bytes://3@45 " }));
        ShapedLine taken_over = std::move(*moved.as_line());
        EXPECT_TRUE(moved.as_line()->bare());
        EXPECT_EQ(moved.as_line()->held_attachments(), nullptr);
        EXPECT_EQ(held(taken_over).back(), "bytes://3@45 ");
        ShapedLine other = attached_line(7, 1);
        other = std::move(taken_over);
        EXPECT_EQ(held(other), (std::vector<std::string> { "9 ", "3:6 20:1 ", "4:7 ", "bytes://3@45 " }));
    }
}

// Reading a line's lists never makes its block, a line whose lists were emptied copies as one
// without any, and taking the last list off lets the block go; each list alone keeps a line from
// being bare.
TEST(LineAttachments, OnlyAHeldListKeepsABlock)
{
    ShapedLine line = line_of(10);
    ShapedLine const& reader = line;
    EXPECT_TRUE(line.comments().empty() && line.footnotes().empty() && line.endnotes().empty() && line.objects().empty());
    EXPECT_TRUE(reader.comments().empty() && reader.footnotes().empty() && reader.endnotes().empty() && reader.objects().empty());
    EXPECT_EQ(line.footnotes_height(), 0);
    EXPECT_FALSE(LayoutNode(line.clone()).holds_notes());
    EXPECT_TRUE(line.take_footnotes().empty() && line.take_endnotes().empty() && line.take_comments().empty());
    EXPECT_TRUE(line.bare());
    EXPECT_EQ(line.held_attachments(), nullptr);

    struct Case {
        char const* name;
        std::function<void(LineAttachments&)> add;
        bool holds_notes;
    };
    Case const cases[] = {
        { "a comment", [](LineAttachments& a) { a.comments.push_back(LayoutNode(ShapedComment {})); }, true },
        { "a footnote", [](LineAttachments& a) { a.footnotes.push_back(note_of(1, { 5 })); }, true },
        { "an endnote", [](LineAttachments& a) { a.endnotes.push_back(note_of(2, { 5 })); }, true },
        { "an object", [](LineAttachments& a) { a.objects.push_back(LayoutNode(ShapedImage { "bytes://o", nullptr, Rect { 0, 0, 1, 1 } })); }, false },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        ShapedLine holder = line_of(10);
        c.add(holder.attachments());
        EXPECT_FALSE(holder.bare());
        EXPECT_FALSE(holder.clone().bare());
        EXPECT_EQ(LayoutNode(holder.clone()).holds_notes(), c.holds_notes);

        // Emptied in place: bare, and its copies hold no block.
        auto& attachments = holder.attachments();
        attachments.comments.clear();
        attachments.footnotes.clear();
        attachments.endnotes.clear();
        attachments.objects.clear();
        EXPECT_TRUE(holder.bare());
        EXPECT_EQ(holder.clone().held_attachments(), nullptr);
        LayoutNode node(std::move(holder));
        EXPECT_EQ(std::move(clone_nodes(std::span<LayoutNode const>(&node, 1)).front()).as_line()->held_attachments(), nullptr);
    }

    // Taken off one list after another: the block goes with the last.
    ShapedLine full = attached_line(3, 9);
    EXPECT_EQ(full.take_footnotes().size(), 1u);
    EXPECT_EQ(full.take_comments().size(), 1u);
    EXPECT_EQ(full.take_endnotes().size(), 1u);
    ASSERT_NE(full.held_attachments(), nullptr);
    EXPECT_EQ(full.objects().size(), 1u);
    full.attachments().objects.clear();
    EXPECT_TRUE(full.take_footnotes().empty());
    EXPECT_EQ(full.held_attachments(), nullptr);
}

// A paragraph split between lines that hold notes, comments and objects: each part's lines keep
// their own, and the taking walks find each once, in order.
TEST(LineAttachments, ASplitParagraphsLinesKeepTheirOwn)
{
    ShapedParagraph paragraph = paragraph_of({ 10, 10, 10, 10 });
    paragraph.items[1] = LayoutNode(attached_line(3, 9));
    paragraph.items[3] = LayoutNode(attached_line(5, 8));
    auto rest = paragraph.split(ParagraphSplit { SplitResult::Overflow, 0, 0, 2 });
    ASSERT_TRUE(rest);
    ASSERT_EQ(paragraph.items.size(), 2u);
    ASSERT_EQ(rest->items.size(), 2u);
    EXPECT_TRUE(paragraph.items[0].as_line()->bare());
    EXPECT_EQ(held(*paragraph.items[1].as_line()), expected_of_3);
    EXPECT_TRUE(rest->items[0].as_line()->bare());
    EXPECT_EQ(held(*rest->items[1].as_line()), (std::vector<std::string> { "8 ", "5:6 ", "6:7 ", "bytes://5@40 " }));

    LayoutNode kept(std::move(paragraph));
    LayoutNode moved(std::move(*rest));
    LayoutNode kept_copy = kept.clone();
    EXPECT_EQ(kept.footnotes_height(), 6);
    auto footnotes = kept.take_footnotes();
    ASSERT_EQ(footnotes.size(), 1u);
    EXPECT_EQ(footnotes[0].note_id, 3);
    auto endnotes = moved.take_endnotes();
    ASSERT_EQ(endnotes.size(), 1u);
    EXPECT_EQ(endnotes[0].note_id, 6);
    auto comments = moved.take_comments();
    ASSERT_EQ(comments.size(), 1u);
    EXPECT_EQ(comments[0].as_comment()->comment_id, 8);
    EXPECT_TRUE(moved.take_comments().empty());
    EXPECT_EQ(held(*moved.as_paragraph()->items[1].as_line()), (std::vector<std::string> { "", "5:6 ", "", "bytes://5@40 " }));
    // The clone taken before kept its own.
    EXPECT_EQ(held(*kept_copy.as_paragraph()->items[1].as_line()), expected_of_3);
}
