/*
 * Builds small paragraphs whose row and note heights are known, then checks how rows are cut into
 * lines, how a paragraph is divided between pages and how its items are placed. A split shortens
 * the paragraph in place and returns the remainder, so the tests look at both halves; an empty
 * result means that nothing moved. The place to cut is either given in a ParagraphSplit or found
 * by split_at_height from the running heights, widow control and the keep-lines setting. The tests
 * share no state beyond two helpers that turn lines and notes into plain lists.
 */
#include "rendering/typesetting/LayoutNode.h"
#include "rendering/typesetting/NodeBuilders.h"

#include <gtest/gtest.h>

#include <cmath>
#include <span>

using namespace quarvel::rendering;
using namespace quarvel::rendering::test;

namespace {

std::vector<float> line_heights(std::vector<LayoutNode> const& lines)
{
    std::vector<float> heights;
    for (auto const& line : lines)
        heights.push_back(line.height());
    return heights;
}

// Keeps the notes' order, so a comparison fails on notes that changed places as well as on missing
// ones.
std::vector<int64_t> note_ids(std::span<ShapedNote const> notes)
{
    std::vector<int64_t> ids;
    for (auto const& note : notes)
        ids.push_back(note.note_id);
    return ids;
}

}

// Each case cuts three rows of height 12. Auto multiplies the row height (12 * 1.5 = 18), Exact
// replaces it, and AtLeast takes the larger of the two, so 10 leaves 12. None ignores the spacing
// it is given, and Exact without a spacing falls back to the row's own height.
TEST(ParagraphTypesetting, CutRowsAppliesEachLineRule)
{
    struct Case {
        LineRule rule;
        std::optional<float> spacing;
        float height;
    };
    Case const cases[] = {
        { LineRule::Auto, 1.5f, 18 },
        { LineRule::Exact, 14, 14 },
        { LineRule::AtLeast, 14, 14 },
        { LineRule::AtLeast, 10, 12 },
        { LineRule::None, 30, 12 },
        { LineRule::Exact, std::nullopt, 12 },
    };
    auto text = rows_text({ 12, 12, 12 }, { "ab", "cd", "ef" });
    for (auto const& c : cases) {
        // A new vector for each case, so that the size check counts this case's lines alone.
        std::vector<LayoutNode> lines;
        ShapedLine::cut_rows(lines, *text, c.rule, c.spacing, 1, 25);
        ASSERT_EQ(lines.size(), 3u);
        EXPECT_EQ(line_heights(lines), (std::vector<float> { c.height, c.height, c.height })) << static_cast<int>(c.rule);
        for (auto const& line : lines) {
            auto const& shaped = *line.as_line();
            EXPECT_EQ(shaped.x, 25);
            EXPECT_EQ(shaped.y, 0);
            // Each line gets a text holding just its own row, moved so that the row's top is at 0,
            // while the job stays that of the source text.
            ASSERT_EQ(shaped.row_text->rows.size(), 1u);
            EXPECT_EQ(shaped.row_text->job, text->job);
            EXPECT_EQ(shaped.row_text->rows.front().rect.min_y, 0);
        }
    }
}

TEST(ParagraphTypesetting, CutRowsRebasesEachRowAndSnapsToThePixelGrid)
{
    auto text = std::make_shared<LaidOutText>(*rows_text({ 12.3f, 12.3f }, { "a", "b" }));
    // The second row starts at 12.3, so this glyph lies 9.37 below its row's top. The row's top
    // must come off before rounding: 21.67 rounded first would give 21.5, and 9.2 after the
    // subtraction, which is off the pixel grid.
    text->rows[1].glyphs[0].y = 12.3f + 9.37f;
    std::vector<LayoutNode> lines;
    ShapedLine::cut_rows(lines, *text, LineRule::None, std::nullopt, 2, 0);
    ASSERT_EQ(lines.size(), 2u);
    auto const& second = lines[1].as_line()->row_text->rows.front();
    // 9.37 points at 2 pixels a point: 18.74 pixels, 19 whole pixels, 9.5 points.
    EXPECT_EQ(second.glyphs[0].y, 9.5f);
    for (auto const& line : lines) {
        for (auto const& glyph : line.as_line()->row_text->rows.front().glyphs)
            EXPECT_EQ(std::fmod(glyph.y * 2, 1.0f), 0.0f) << glyph.y;
    }
}

TEST(ParagraphTypesetting, SplittingFiveLinesAtThreeKeepsThreeAndReturnsTwo)
{
    ShapedParagraph paragraph = paragraph_of({ 10, 10, 10, 10, 10 });
    paragraph.set_style_id("Body");
    paragraph.space_before = 5;
    // For Overflow the last number is the index of the first item that moves: 3 keeps items 0 to 2
    // and returns items 3 and 4.
    auto rest = paragraph.split(ParagraphSplit { SplitResult::Overflow, 0, 0, 3 });
    ASSERT_TRUE(rest);
    EXPECT_EQ(paragraph.items.size(), 3u);
    // The mark goes on the part that was cut short; the remainder carries the style and spacing
    // but not the mark.
    EXPECT_TRUE(paragraph.is_split);
    EXPECT_EQ(rest->items.size(), 2u);
    EXPECT_FALSE(rest->is_split);
    EXPECT_EQ(rest->style_id(), "Body");
    EXPECT_EQ(rest->space_before, 5);

    ShapedParagraph whole = paragraph_of({ 10, 10, 10, 10, 10 });
    // An index equal to the item count leaves nothing to move, so the paragraph must come out
    // unmarked and whole.
    EXPECT_FALSE(whole.split(ParagraphSplit { SplitResult::Overflow, 0, 0, 5 }));
    EXPECT_FALSE(whole.is_split);
    EXPECT_EQ(whole.items.size(), 5u);
    // An index beyond the items keeps them all.
    EXPECT_FALSE(whole.split(ParagraphSplit { SplitResult::Overflow, 0, 0, 9 }));
    EXPECT_EQ(whole.items.size(), 5u);
}

TEST(ParagraphTypesetting, NotesThatDoNotFitMoveToTheRemaindersFirstLine)
{
    ShapedParagraph paragraph = paragraph_of({ 10, 10, 10 });
    auto& notes = paragraph.items[1].as_line()->attachments().footnotes;
    notes.push_back(note_of(1, { 5 }));
    notes.push_back(note_of(2, { 5 }));
    notes.push_back(note_of(3, { 5 }));
    notes.push_back(note_of(4, { 5 }));
    paragraph.items[2].as_line()->attachments().footnotes.push_back(note_of(9, { 5 }));
    // The second line stays with its first two notes; the second of them fits whole.
    auto rest = paragraph.split(ParagraphSplit { SplitResult::NoteTooTall, 1, 20, 1 });
    ASSERT_TRUE(rest);
    EXPECT_EQ(paragraph.items.size(), 2u);
    EXPECT_EQ(note_ids(paragraph.items[1].as_line()->footnotes()), (std::vector<int64_t> { 1, 2 }));
    ASSERT_EQ(rest->items.size(), 1u);
    EXPECT_EQ(note_ids(rest->items[0].as_line()->footnotes()), (std::vector<int64_t> { 3, 4, 9 }));
}

TEST(ParagraphTypesetting, AFootnoteThatDoesNotFitContinuesOnTheNextPage)
{
    ShapedParagraph paragraph = paragraph_of({ 10, 10 });
    paragraph.items[0].as_line()->attachments().footnotes.push_back(note_of(5, { 10, 10, 10, 10 }));
    paragraph.items[1].as_line()->attachments().footnotes.push_back(note_of(6, { 10 }));
    // Room for two and a half of the note's four paragraphs.
    auto rest = paragraph.split(ParagraphSplit { SplitResult::NoteTooTall, 0, 25, 0 });
    ASSERT_TRUE(rest);
    auto const& kept = paragraph.items[0].as_line()->footnotes();
    ASSERT_EQ(kept.size(), 1u);
    // The note's paragraphs end at 10, 20, 30 and 40. The third starts before 25 and so stays
    // whole, leaving one for a continuation that keeps the id 5 and stands ahead of note 6.
    EXPECT_EQ(kept[0].nodes.size(), 3u);
    auto const& carried = rest->items[0].as_line()->footnotes();
    ASSERT_EQ(note_ids(carried), (std::vector<int64_t> { 5, 6 }));
    EXPECT_EQ(carried[0].nodes.size(), 1u);

    // A note that fits whole is not cut and makes no continuation.
    ShapedParagraph fitting = paragraph_of({ 10, 10 });
    fitting.items[0].as_line()->attachments().footnotes.push_back(note_of(5, { 10, 10 }));
    auto rest_of_fitting = fitting.split(ParagraphSplit { SplitResult::NoteTooTall, 0, 50, 0 });
    // There is a remainder here because the second line moves, not because of the note.
    ASSERT_TRUE(rest_of_fitting);
    EXPECT_TRUE(rest_of_fitting->items[0].as_line()->footnotes().empty());
    EXPECT_EQ(fitting.items[0].as_line()->footnotes()[0].nodes.size(), 2u);
}

TEST(ParagraphTypesetting, CarriedNotesGetALineWhenTheRemainderDoesNotStartWithOne)
{
    // Nothing left after the line: the notes get an empty line of their own.
    ShapedParagraph single = paragraph_of({ 10 });
    single.items[0].as_line()->attachments().footnotes.push_back(note_of(1, { 5 }));
    single.items[0].as_line()->attachments().footnotes.push_back(note_of(2, { 5 }));
    auto rest = single.split(ParagraphSplit { SplitResult::NoteTooTall, 0, 20, 0 });
    ASSERT_TRUE(rest);
    ASSERT_EQ(rest->items.size(), 1u);
    ASSERT_TRUE(rest->items[0].as_line());
    // The line made for carried notes has no row text, so code that reads a line's rows has to
    // allow for null.
    EXPECT_FALSE(rest->items[0].as_line()->row_text);
    EXPECT_EQ(note_ids(rest->items[0].as_line()->footnotes()), (std::vector<int64_t> { 2 }));

    // An image first in the remainder: an empty line goes before it instead of stopping.
    ShapedParagraph with_image = paragraph_of({ 10 });
    with_image.items[0].as_line()->attachments().footnotes.push_back(note_of(1, { 5 }));
    with_image.items[0].as_line()->attachments().footnotes.push_back(note_of(2, { 5 }));
    with_image.items.push_back(LayoutNode(ShapedImage { "bytes://i", nullptr, Rect { 0, 0, 10, 10 } }));
    auto image_rest = with_image.split(ParagraphSplit { SplitResult::NoteTooTall, 0, 20, 0 });
    ASSERT_TRUE(image_rest);
    ASSERT_EQ(image_rest->items.size(), 2u);
    EXPECT_EQ(note_ids(image_rest->items[0].as_line()->footnotes()), (std::vector<int64_t> { 2 }));
    EXPECT_TRUE(image_rest->items[1].as_image());
}

TEST(ParagraphTypesetting, SplittingAtAHeightKeepsTheItemsThatFit)
{
    ShapedParagraph paragraph = paragraph_of({ 10, 10, 10, 10 });
    paragraph.space_before = 5;
    paragraph.set_widow_control(false);
    // Running heights 15, 25, 35: the third item passes 30, the first two stay.
    auto rest = paragraph.split_at_height(30);
    ASSERT_TRUE(rest);
    EXPECT_EQ(paragraph.items.size(), 2u);
    EXPECT_EQ(rest->items.size(), 2u);
    // An item that ends exactly at the limit fits.
    ShapedParagraph exact = paragraph_of({ 10, 10, 10 });
    // With widow control on, the single line left over would prevent this cut, as in the
    // three-line case below.
    exact.set_widow_control(false);
    auto exact_rest = exact.split_at_height(20);
    ASSERT_TRUE(exact_rest);
    EXPECT_EQ(exact.items.size(), 2u);
    EXPECT_EQ(exact_rest->items.size(), 1u);
    // Under widow control no line is left alone: one more goes with the last, and a first line
    // alone stays with the others; lines kept together are not cut.
    ShapedParagraph widowed = paragraph_of({ 10, 10, 10, 10 });
    widowed.set_widow_control(true);
    // Three lines end exactly at 30 and would leave one over, so the third moves as well.
    auto widowed_rest = widowed.split_at_height(30);
    ASSERT_TRUE(widowed_rest);
    EXPECT_EQ(widowed.items.size(), 2u);
    EXPECT_EQ(widowed_rest->items.size(), 2u);
    ShapedParagraph orphaned = paragraph_of({ 10, 10, 10 });
    orphaned.set_widow_control(true);
    EXPECT_FALSE(orphaned.split_at_height(15));
    // Two lines fit, but giving the last one company would leave the first alone, so there is no
    // cut at all.
    EXPECT_FALSE(orphaned.split_at_height(25));
    ShapedParagraph together = paragraph_of({ 10, 10, 10, 10 });
    together.set_widow_control(false);
    together.set_keep_lines(true);
    // Two lines would fit and two would move, so it is the keep-lines setting alone that prevents
    // the cut.
    EXPECT_FALSE(together.split_at_height(25));
    ShapedParagraph first_overflows = paragraph_of({ 10, 10 });
    // Nothing fits here and everything fits in the next case, yet both return empty: the result
    // alone does not tell a caller that the paragraph fits.
    EXPECT_FALSE(first_overflows.split_at_height(5));
    ShapedParagraph fits = paragraph_of({ 10, 10 });
    EXPECT_FALSE(fits.split_at_height(100));
}

TEST(ParagraphTypesetting, ArrangingTwiceGivesTheSamePlaces)
{
    ShapedParagraph paragraph = paragraph_of({ 10, 12 });
    paragraph.space_before = 3;
    paragraph.items.emplace_back(ShapedImage { "", nullptr, Rect { 0, 0, 10, 8 } });
    paragraph.arrange();
    Rect const once = paragraph.bounds();
    paragraph.arrange();
    // Places must be worked out afresh on each call; adding to the earlier ones would push the
    // items down.
    EXPECT_EQ(paragraph.bounds(), once);
    // The height is the space before plus every item, the image included: 3 + 10 + 12 + 8 = 33.
    EXPECT_EQ(once, (Rect { 0, 0, 100, 33 }));
}
