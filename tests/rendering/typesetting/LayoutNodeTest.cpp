#include "rendering/typesetting/LayoutNode.h"
#include "rendering/typesetting/NodeBuilders.h"

#include <gtest/gtest.h>

using namespace quarvel::rendering;
using namespace quarvel::rendering::test;

TEST(LayoutNode, ALineWithoutTextHasTheZeroRectangleAndNoHeight)
{
    LayoutNode line((ShapedLine {}));
    EXPECT_EQ(line.bounds(), zero_rect);
    EXPECT_EQ(line.height(), 0);

    ShapedLine no_rows;
    no_rows.row_text = std::make_shared<LaidOutText const>();
    EXPECT_EQ(LayoutNode(std::move(no_rows)).bounds(), zero_rect);

    ShapedLine not_finite = line_of(10);
    auto text = std::make_shared<LaidOutText>(*not_finite.row_text);
    text->rows.front().rect.max_y = std::numeric_limits<float>::infinity();
    not_finite.row_text = text;
    LayoutNode node(std::move(not_finite));
    EXPECT_EQ(node.bounds(), zero_rect);
    EXPECT_EQ(node.height(), 0);
}

TEST(LayoutNode, LinesWithoutTextTakeNoPartInParagraphOrContainerBounds)
{
    // A paragraph at y 200 with an empty line: the empty line does not pull its box (and its
    // shading) up to the top of the page.
    ShapedParagraph paragraph = paragraph_of({ 12 }, 10, 90);
    paragraph.items.push_back(LayoutNode(ShapedLine {}));
    paragraph.items.push_back(LayoutNode::empty());
    LayoutNode node(std::move(paragraph));
    node.translate_y(200);
    EXPECT_EQ(node.bounds(), (Rect { 10, 200, 90, 212 }));

    std::vector<LayoutNode> children;
    children.push_back(LayoutNode(ShapedLine {}));
    children.push_back(line_node(12));
    LayoutNode container = container_node(5, 95, std::move(children));
    container.translate_y(50);
    EXPECT_EQ(container.bounds(), (Rect { 0, 50, 95, 62 }));
}

TEST(LayoutNode, EmptyContainerBoundsFollowItsPlaceMarginsAndHeightLimits)
{
    ShapedContainer empty = container_of(10, 110, {});
    empty.margin_top = 2;
    empty.margin_bottom = 3;
    LayoutNode node(std::move(empty));
    node.translate_y(100);
    EXPECT_EQ(node.bounds(), (Rect { 10, 100, 110, 105 }));

    struct Case {
        std::optional<float> min_height;
        std::optional<float> max_height;
        float content;
        float height;
    };
    Case const cases[] = {
        { 40, std::nullopt, 10, 40 },
        { std::nullopt, 20, 30, 20 },
        { 5, 50, 30, 30 },
        { std::nullopt, std::nullopt, 30, 30 },
    };
    for (auto const& c : cases) {
        std::vector<LayoutNode> children;
        children.push_back(paragraph_node({ c.content }));
        ShapedContainer container = container_of(0, 100, std::move(children));
        container.min_height = c.min_height;
        container.max_height = c.max_height;
        EXPECT_EQ(LayoutNode(std::move(container)).bounds().height(), c.height) << c.content;
    }

    // Children none of which has a rectangle leave the container where an empty one stands.
    std::vector<LayoutNode> records;
    records.push_back(LayoutNode::empty());
    ShapedContainer cell = container_of(0, 50, std::move(records));
    cell.offset_y = 30;
    cell.margin_top = 1;
    EXPECT_EQ(LayoutNode(std::move(cell)).bounds(), (Rect { 0, 30, 50, 31 }));
}

TEST(LayoutNode, ParagraphSpacingExtendsItsBoundsAndHeight)
{
    ShapedParagraph paragraph = paragraph_of({ 10, 10 });
    paragraph.space_before = 6;
    paragraph.set_space_after(12);
    LayoutNode node(std::move(paragraph));
    node.arrange();
    EXPECT_EQ(line_top(node.as_paragraph()->items.front()), 6);
    EXPECT_EQ(node.bounds(), (Rect { 0, 0, 100, 38 }));
    EXPECT_EQ(node.height(), 38);
}

TEST(LayoutNode, CommentBoxesPutTheirContentFourUnitsInAndAreEighteenUnitsTaller)
{
    ShapedComment plain;
    plain.blocks.push_back(paragraph_node({ 10 }));
    LayoutNode without_header(std::move(plain));
    without_header.arrange();
    EXPECT_EQ(line_top(without_header.as_comment()->blocks.front().as_paragraph()->items.front()), 4);
    EXPECT_EQ(without_header.height(), 28);

    ShapedComment headed;
    headed.header = std::make_unique<ShapedParagraph>(paragraph_of({ 12 }));
    headed.header->set_space_after(2);
    headed.blocks.push_back(paragraph_node({ 10 }));
    LayoutNode with_header(std::move(headed));
    with_header.arrange();
    auto const& comment = *with_header.as_comment();
    EXPECT_EQ(line_top(comment.header->items.front()), 4);
    // Header 12 + 2 after it, 4 above and 4 between: the content starts at 22.
    EXPECT_EQ(line_top(comment.blocks.front().as_paragraph()->items.front()), 22);
    EXPECT_EQ(with_header.height(), 18 + 14 + 10);
    EXPECT_EQ(with_header.bounds(), (Rect { 0, 4, 100, 32 }));
}

TEST(LayoutNode, TranslateMovesEverythingButFloatingContainers)
{
    ShapedContainer floating = container_of(0, 50, {});
    floating.children.push_back(line_node(5));
    floating.in_flow = 0;
    ShapedParagraph paragraph = paragraph_of({ 10 });
    paragraph.items.push_back(LayoutNode(std::move(floating)));
    paragraph.items.push_back(LayoutNode(ShapedImage { "bytes://a", nullptr, Rect { 0, 0, 20, 30 } }));
    LayoutNode node(std::move(paragraph));
    node.translate_y(40);
    auto const& items = node.as_paragraph()->items;
    EXPECT_EQ(line_top(items[0]), 40);
    EXPECT_EQ(line_top(items[1]), 0);
    EXPECT_EQ(items[2].bounds(), (Rect { 0, 40, 20, 70 }));
    EXPECT_EQ(items[1].height(), 0);
    // The floating container neither counts in the height.
    EXPECT_EQ(node.height(), 40);

    // A comment moves every block, floating ones too.
    ShapedComment comment;
    ShapedContainer floating_block = container_of(0, 50, {});
    floating_block.children.push_back(line_node(5));
    floating_block.in_flow = 0;
    comment.blocks.push_back(LayoutNode(std::move(floating_block)));
    LayoutNode box(std::move(comment));
    box.translate_y(7);
    EXPECT_EQ(line_top(box.as_comment()->blocks.front().as_container()->children.front()), 7);
}

TEST(LayoutNode, MinimumHeightsAndFootnoteHeights)
{
    ShapedParagraph paragraph = paragraph_of({ 10, 20 });
    paragraph.space_before = 3;
    paragraph.set_space_after(4);
    paragraph.items.front().as_line()->attachments().footnotes.push_back(note_of(1, { 6, 7 }));
    paragraph.items.back().as_line()->attachments().footnotes.push_back(note_of(2, { 5 }));
    LayoutNode node(std::move(paragraph));
    EXPECT_EQ(node.min_height(), 10 + 13 + 3 + 4);
    EXPECT_EQ(node.footnotes_height(), 18);

    std::vector<LayoutNode> children;
    children.push_back(std::move(node));
    LayoutNode container = container_node(0, 100, std::move(children));
    EXPECT_EQ(container.min_height(), 30);
    EXPECT_EQ(container.footnotes_height(), 18);
    EXPECT_EQ(LayoutNode(ShapedImage { "", nullptr, Rect { 0, 5, 10, 25 } }).min_height(), 20);
    EXPECT_EQ(LayoutNode(ShapedComment {}).min_height(), 0);
}

TEST(LayoutNode, TakingWalksTakeNotesAndCommentsOffEveryLineInOrder)
{
    ShapedParagraph first = paragraph_of({ 10, 10 });
    first.items[0].as_line()->attachments().footnotes.push_back(note_of(1, { 5 }));
    first.items[1].as_line()->attachments().footnotes.push_back(note_of(2, { 5 }));
    first.items[1].as_line()->attachments().endnotes.push_back(note_of(7, { 5 }));
    ShapedComment comment;
    comment.comment_id = 9;
    first.items[1].as_line()->attachments().comments.push_back(LayoutNode(std::move(comment)));
    ShapedParagraph second = paragraph_of({ 10 });
    second.items[0].as_line()->attachments().footnotes.push_back(note_of(3, { 5 }));
    std::vector<LayoutNode> cell;
    cell.push_back(LayoutNode(std::move(first)));
    cell.push_back(LayoutNode(std::move(second)));
    std::vector<LayoutNode> row;
    row.push_back(container_node(0, 100, std::move(cell)));
    LayoutNode table = container_node(0, 100, std::move(row));

    LayoutNode copy = table.clone();
    auto footnotes = table.take_footnotes();
    ASSERT_EQ(footnotes.size(), 3u);
    EXPECT_EQ(footnotes[0].note_id, 1);
    EXPECT_EQ(footnotes[1].note_id, 2);
    EXPECT_EQ(footnotes[2].note_id, 3);
    EXPECT_TRUE(table.take_footnotes().empty());
    EXPECT_EQ(table.take_endnotes().size(), 1u);
    auto comments = table.take_comments();
    ASSERT_EQ(comments.size(), 1u);
    EXPECT_EQ(comments[0].as_comment()->comment_id, 9u);

    // The clone kept its own.
    EXPECT_EQ(copy.take_footnotes().size(), 3u);
    EXPECT_EQ(copy.take_comments().size(), 1u);
}

TEST(LayoutNode, MeasuredWidthsFollowSplitsMovesAndCopies)
{
    // A paragraph from x 0 to 100 whose second line (30 characters) reaches x 300.
    ShapedParagraph paragraph = paragraph_of({ 10, 10, 10 });
    paragraph.items[1] = LayoutNode(line_of(10, std::string(30, 'x')));
    LayoutNode node(std::move(paragraph));
    EXPECT_EQ(node.width(), node.bounds().width());
    EXPECT_EQ(node.width(), 300);

    // Moved down, moved into a container and copied, it keeps its width; widths and bounds
    // agree throughout.
    node.translate_y(55);
    ShapedContainer box = container_of(0, 100, {});
    box.children.push_back(std::move(node));
    box.children.push_back(paragraph_node({ 10 }, -20, 40));
    EXPECT_EQ(box.children[0].width(), 300);
    EXPECT_EQ(box.children[1].width(), 60);
    LayoutNode copy = LayoutNode(box.clone());
    EXPECT_EQ(copy.width(), 320);
    EXPECT_EQ(copy.width(), copy.bounds().width());

    // A split that takes the wide line away narrows the paragraph and its container.
    auto rest = box.children[0].as_paragraph()->split(ParagraphSplit { SplitResult::Overflow, 0, 0, 1 });
    ASSERT_TRUE(rest);
    EXPECT_EQ(box.children[0].width(), 100);
    EXPECT_EQ(LayoutNode(std::move(*rest)).width(), 300);
    auto box_rest = box.split(10);
    ASSERT_TRUE(box_rest);
    LayoutNode kept(std::move(box));
    EXPECT_EQ(kept.width(), kept.bounds().width());
    // The second row's paragraph reaches from x -20.
    EXPECT_EQ(LayoutNode(std::move(*box_rest)).width(), 120);

    // A box whose place decides whether it counts is measured from its bounds: a line of no
    // size at x 0 is left out at y 0 and counts further down.
    auto nothing = std::make_shared<LaidOutText>();
    nothing->rows.emplace_back();
    ShapedLine empty_line;
    empty_line.row_text = nothing;
    ShapedParagraph edge;
    edge.set_x0(10);
    edge.set_x1(20);
    edge.items.push_back(LayoutNode(std::move(empty_line)));
    LayoutNode edge_node(std::move(edge));
    EXPECT_EQ(edge_node.width(), 10);
    edge_node.translate_y(5);
    EXPECT_EQ(edge_node.width(), 20);
    EXPECT_EQ(edge_node.width(), edge_node.bounds().width());
}

TEST(LayoutNode, ALineMeasuresTheTextItHoldsWhateverItWasGivenBefore)
{
    // Each line is measured, then given the next text in one of the ways a line takes one; its
    // own place and flags, which share the text's room, stay as they were.
    enum class Given { Assigned, CopiedFromLine, MovedFromLine, Nothing };
    struct Case {
        Given how;
        float before;
        float after;
    };
    Case const cases[] = {
        { Given::Assigned, 10, 24 },
        { Given::CopiedFromLine, 10, 31 },
        { Given::MovedFromLine, 18, 7 },
        { Given::Nothing, 12, 0 },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.how));
        ShapedLine line = line_of(c.before);
        line.x = 3;
        line.y = 5;
        line.closes_segment = true;
        line.breaks_column = true;
        EXPECT_EQ(line.row_height(), c.before);
        ShapedLine other = line_of(c.after);
        EXPECT_EQ(other.row_height(), c.after);
        switch (c.how) {
        case Given::Assigned:
            line.row_text = rows_text({ c.after });
            break;
        case Given::CopiedFromLine:
            line.row_text = other.row_text;
            break;
        case Given::MovedFromLine:
            line.row_text = std::move(other.row_text);
            break;
        case Given::Nothing:
            line.row_text = nullptr;
            break;
        }
        EXPECT_EQ(line.row_height(), c.after);
        EXPECT_EQ(line.clone().row_height(), c.after);
        EXPECT_EQ(line.x, 3);
        EXPECT_EQ(line.y, 5);
        EXPECT_TRUE(line.closes_segment && line.breaks_column);
        // A line placed after it was measured keeps its height.
        line.y = 40;
        line.x = -2;
        EXPECT_EQ(line.row_height(), c.after);
    }
}

TEST(LayoutNode, LineHeightsAndNotesFollowTheirTextsAndCopies)
{
    // A line given another text measures that one.
    ShapedLine line = line_of(10);
    EXPECT_EQ(line.row_height(), 10);
    line.row_text = rows_text({ 24 });
    EXPECT_EQ(line.row_height(), 24);
    EXPECT_EQ(line.clone().row_height(), 24);

    // Notes hung on a line after its paragraph was measured are found in the copies.
    ShapedParagraph paragraph = paragraph_of({ 10, 10 });
    LayoutNode measured(paragraph.clone());
    EXPECT_EQ(measured.footnotes_height(), 0);
    EXPECT_FALSE(measured.holds_notes());
    measured.as_paragraph()->items[1].as_line()->attachments().footnotes.push_back(note_of(4, { 6 }));
    std::vector<LayoutNode> cell;
    cell.push_back(measured.clone());
    LayoutNode table = container_node(0, 100, std::move(cell));
    EXPECT_EQ(table.footnotes_height(), 6);
    EXPECT_EQ(LayoutNode(table.clone()).footnotes_height(), 6);

    // Taken off, they are gone from the heights, and nothing is taken twice.
    EXPECT_EQ(table.take_footnotes().size(), 1u);
    EXPECT_EQ(table.footnotes_height(), 0);
    EXPECT_TRUE(table.take_footnotes().empty());
}

TEST(LayoutNode, AMemoKeepsWhatItMeasuredOfNotesAndWidthsApart)
{
    // Every extent a box can have, with every state of its notes: each reads back as it was
    // kept, and keeping or forgetting the one leaves the other.
    std::vector<HorizontalExtent> extents;
    for (int flags = 0; flags < 8; ++flags)
        extents.push_back(HorizontalExtent { -1.5f - static_cast<float>(flags), 7.25f + static_cast<float>(flags), (flags & 1) != 0, (flags & 2) != 0, (flags & 4) != 0 });
    std::optional<bool> const notes[] = { std::nullopt, false, true };
    auto same = [](HorizontalExtent const& a, HorizontalExtent const& b) {
        return a.min_x == b.min_x && a.max_x == b.max_x && a.has_height == b.has_height && a.taken_in == b.taken_in && a.known == b.known;
    };
    int const list[2] = { 0, 0 };
    for (auto const& extent : extents) {
        for (auto const& held : notes) {
            SCOPED_TRACE(testing::Message() << extent.has_height << extent.taken_in << extent.known << " notes " << held.value_or(false) << held.has_value());
            ItemsMemo memo;
            memo.check(list, 2);
            EXPECT_FALSE(memo.extent());
            EXPECT_FALSE(memo.notes());
            if (held)
                memo.set_notes(*held);
            memo.set_extent(extent);
            memo.items_height = 12;
            ASSERT_TRUE(memo.extent());
            EXPECT_TRUE(same(*memo.extent(), extent));
            EXPECT_EQ(memo.notes(), held);
            // Notes kept after the extent, or kept again the other way.
            memo.set_notes(!held.value_or(false));
            EXPECT_EQ(memo.notes(), std::optional<bool>(!held.value_or(false)));
            EXPECT_TRUE(same(*memo.extent(), extent));
            memo.forget_notes();
            EXPECT_FALSE(memo.notes());
            EXPECT_TRUE(same(*memo.extent(), extent));
            // The same list keeps it all; another, or the same one grown, forgets it.
            memo.check(list, 2);
            EXPECT_TRUE(memo.extent());
            EXPECT_EQ(memo.items_height.value_or(0), 12.0f);
            memo.check(list, 1);
            EXPECT_FALSE(memo.extent());
            EXPECT_FALSE(memo.items_height);
            memo.set_extent(extent);
            memo.set_notes(true);
            memo.check(list + 1, 1);
            EXPECT_FALSE(memo.extent());
            EXPECT_FALSE(memo.notes());
        }
    }
}

TEST(LayoutNode, AParagraphsFlagsAreEachItsOwn)
{
    // Each flag set alone on a paragraph of the defaults: its copies hold that one and the
    // defaults of the others, and the properties beside them stay.
    struct Case {
        char const* name;
        void (*set)(ShapedParagraph&, bool);
        bool (*get)(ShapedParagraph const&);
        bool fallback;
    };
#define FLAG_CASE(flag, fallback) { #flag, [](ShapedParagraph& p, bool v) { p.flag = v; }, [](ShapedParagraph const& p) -> bool { return p.flag; }, fallback }
#define LOOK_FLAG_CASE(flag, fallback) { #flag, [](ShapedParagraph& p, bool v) { p.set_##flag(v); }, [](ShapedParagraph const& p) -> bool { return p.flag(); }, fallback }
    Case const cases[] = {
        FLAG_CASE(joined_above, false),
        FLAG_CASE(joined_below, false),
        LOOK_FLAG_CASE(contextual_spacing, false),
        LOOK_FLAG_CASE(auto_before, false),
        LOOK_FLAG_CASE(auto_after, false),
        FLAG_CASE(is_split, false),
        LOOK_FLAG_CASE(widow_control, true),
        LOOK_FLAG_CASE(keep_lines, false),
        LOOK_FLAG_CASE(keep_next, false),
        LOOK_FLAG_CASE(page_break_before, false),
    };
#undef FLAG_CASE
#undef LOOK_FLAG_CASE
    for (auto const& flipped : cases) {
        SCOPED_TRACE(flipped.name);
        ShapedParagraph paragraph = paragraph_of({ 10 }, 4, 90);
        paragraph.decorate(quarvel::stdx::Color { 9, 8, 7, 255 }, nullptr);
        paragraph.set_list(5);
        paragraph.set_space_after(3);
        flipped.set(paragraph, !flipped.fallback);
        ShapedParagraph const copies[] = { paragraph.clone(), paragraph.clone_properties() };
        for (auto const& read : copies) {
            for (auto const& flag : cases)
                EXPECT_EQ(flag.get(read), &flag == &flipped ? !flag.fallback : flag.fallback) << flag.name;
            EXPECT_EQ(read.shading(), (quarvel::stdx::Color { 9, 8, 7, 255 }));
            EXPECT_EQ(read.list(), 5u);
            EXPECT_EQ(read.space_after(), 3);
            EXPECT_EQ(read.x0(), 4);
            EXPECT_EQ(read.x1(), 90);
        }
        // Set back, it is as the others left it.
        flipped.set(paragraph, flipped.fallback);
        for (auto const& flag : cases)
            EXPECT_EQ(flag.get(paragraph), flag.fallback) << flag.name;
    }
}

TEST(LayoutNode, AParagraphGivenAnotherLookLeavesTheParagraphsSharingItsOwnAsTheyWere)
{
    // Each case changes one field of the look of a paragraph that shares it with another.
    struct Case {
        char const* name;
        void (*change)(ShapedParagraph&);
    };
    Case const cases[] = {
        { "style", [](ShapedParagraph& p) { p.set_style_id("Other"); } },
        { "list", [](ShapedParagraph& p) { p.set_list(9); } },
        { "space after", [](ShapedParagraph& p) { p.set_space_after(0); } },
        { "left", [](ShapedParagraph& p) { p.set_x0(1); } },
        { "right", [](ShapedParagraph& p) { p.set_x1(1); } },
        { "edges", [](ShapedParagraph& p) { p.set_edges(1, 2); } },
        { "section", [](ShapedParagraph& p) { p.set_section_index(3); } },
        { "contextual", [](ShapedParagraph& p) { p.set_contextual_spacing(false); } },
        { "auto before", [](ShapedParagraph& p) { p.set_auto_before(false); } },
        { "auto after", [](ShapedParagraph& p) { p.set_auto_after(false); } },
        { "widow control", [](ShapedParagraph& p) { p.set_widow_control(true); } },
        { "keep lines", [](ShapedParagraph& p) { p.set_keep_lines(false); } },
        { "keep next", [](ShapedParagraph& p) { p.set_keep_next(false); } },
        { "page break", [](ShapedParagraph& p) { p.set_page_break_before(false); } },
        { "border room", [](ShapedParagraph& p) { p.set_border_room(1, 1); } },
        { "no decoration", [](ShapedParagraph& p) { p.decorate(std::nullopt, nullptr); } },
    };
    ParagraphLook look;
    look.style_id = "Body";
    look.list = 2;
    look.space_after = 5;
    look.x0 = 10;
    look.x1 = 90;
    look.section_index = 1;
    look.contextual_spacing = true;
    look.auto_before = true;
    look.auto_after = true;
    look.widow_control = false;
    look.keep_lines = true;
    look.keep_next = true;
    look.page_break_before = true;
    look.decoration = quarvel::stdx::SharedConst<ParagraphDecoration>::make(ParagraphDecoration { nullptr, quarvel::stdx::Color { 1, 2, 3, 255 }, 0, 0 });
    for (auto const& one : cases) {
        SCOPED_TRACE(one.name);
        ShapedParagraph changed = paragraph_of({ 10 });
        changed.set_look(look);
        ShapedParagraph const kept = changed.clone_properties();
        ASSERT_TRUE(kept.shared_look() == changed.shared_look());
        one.change(changed);
        EXPECT_FALSE(kept.shared_look() == changed.shared_look());
        EXPECT_FALSE(changed.look() == kept.look());
        EXPECT_TRUE(kept.look() == look);
    }
    // A value the paragraph already has keeps the record it shares.
    ShapedParagraph same = paragraph_of({ 10 });
    same.set_look(look);
    ShapedParagraph const other = same.clone_properties();
    same.set_space_after(5);
    same.set_edges(10, 90);
    same.set_keep_next(true);
    same.set_style_id("Body");
    EXPECT_TRUE(same.shared_look() == other.shared_look());
}

TEST(LayoutNode, AParagraphKeepsThatItHeldNotesOnceTheyAreTakenUntilItsItemsChange)
{
    // Paragraphs of one line (items in place, no memo) and of two (a memo beside the block).
    for (size_t lines : { 1u, 2u }) {
        SCOPED_TRACE(lines);
        ShapedParagraph paragraph = paragraph_of(std::vector<float>(lines, 10));
        EXPECT_EQ(paragraph.memo() != nullptr, lines > 1);
        paragraph.items.back().as_line()->attachments().footnotes.push_back(note_of(1, { 6 }));
        EXPECT_TRUE(paragraph.holds_notes());
        EXPECT_EQ(paragraph.items.back().as_line()->take_footnotes().size(), 1u);
        // Measured before they were taken: still held.
        EXPECT_TRUE(paragraph.holds_notes());
        // A copy looks for them again.
        EXPECT_FALSE(paragraph.clone().holds_notes());
        // So does the paragraph once told to forget, or once its items change.
        paragraph.forget_measures();
        EXPECT_FALSE(paragraph.holds_notes());
        paragraph.items.back().as_line()->attachments().comments.push_back(LayoutNode::empty());
        EXPECT_FALSE(paragraph.holds_notes());
        paragraph.items.push_back(LayoutNode::empty());
        EXPECT_TRUE(paragraph.holds_notes());
        // Its heights and extent are the same measured or not.
        ShapedParagraph const copy = paragraph.clone();
        EXPECT_EQ(copy.height(), paragraph.height());
        EXPECT_EQ(copy.horizontal_extent().max_x, paragraph.horizontal_extent().max_x);
    }
}

TEST(LayoutNode, AOneLineParagraphKeepsItsExtentWhereverItsLineReaches)
{
    // A paragraph from x 0 to 100 with one line of `characters` (10 units each) at `line_x`.
    struct Case {
        float line_x;
        size_t characters;
        float min_x;
        float max_x;
    };
    for (Case const& c : { Case { 0, 3, 0, 100 }, Case { 0, 30, 0, 300 }, Case { -20, 3, -20, 100 }, Case { -20, 30, -20, 280 } }) {
        SCOPED_TRACE(testing::Message() << c.line_x << " " << c.characters);
        ShapedParagraph paragraph = paragraph_of({ 10 });
        paragraph.items[0] = LayoutNode(line_of(10, std::string(c.characters, 'x')));
        paragraph.items[0].as_line()->x = c.line_x;
        ASSERT_EQ(paragraph.memo(), nullptr);
        // Measured, then as kept, then in a copy.
        for (ShapedParagraph const* measured : { &paragraph, &paragraph }) {
            EXPECT_EQ(measured->horizontal_extent().min_x, c.min_x);
            EXPECT_EQ(measured->horizontal_extent().max_x, c.max_x);
        }
        ShapedParagraph const copy = paragraph.clone();
        EXPECT_EQ(copy.horizontal_extent().min_x, c.min_x);
        EXPECT_EQ(copy.horizontal_extent().max_x, c.max_x);
        // Moved across, it is measured again.
        LayoutNode node(std::move(paragraph));
        node.translate_x(5);
        EXPECT_EQ(node.horizontal_extent().min_x, c.min_x + 5);
        EXPECT_EQ(node.horizontal_extent().max_x, c.max_x + 5);
        EXPECT_EQ(node.width(), c.max_x - c.min_x);
        EXPECT_EQ(node.width(), node.bounds().width());
    }
}
