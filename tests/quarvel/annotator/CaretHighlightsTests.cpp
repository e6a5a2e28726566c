#include "AnnotatorFixture.h"

#include "document/Editor.h"
#include "quarvel/annotator/CaretHighlights.h"
#include "quarvel/annotator/DocumentCanvas.h"
#include "quarvel/annotator/TracePainter.h"

#include <gtest/gtest.h>

namespace quarvel::annotator {

using cursor::test::body_at;
using cursor::test::make_document;
using test::laid_out;
using test::paragraphs_xml;

namespace {

// Places the pages at (0, 0) as the canvas does each frame.
void place(document::OpenDocument& record)
{
    Tessellator tessellator;
    tessellator.font_texture_size = std::pair<uint32_t, uint32_t> { 1024, 1024 };
    TracePainter painter;
    CanvasRegion region;
    region.clip = Rect { 0, 0, 2000, 2000 };
    place_and_paint_pages(record, tessellator, painter, region);
}

size_t count_starting(TracePainter const& painter, std::string_view prefix)
{
    size_t count = 0;
    for (auto const& line : painter.lines())
        count += line.starts_with(prefix) ? 1 : 0;
    return count;
}

}

TEST(Caret, BlinksOnceASecond)
{
    struct Case {
        double seconds;
        bool shown;
    };
    for (auto [seconds, shown] : { Case { 0.3, true }, Case { 0.7, false }, Case { 1.2, true }, Case { 1.6, false }, Case { 0.5, true }, Case { -3, true },
             Case { 9.7, false } })
        EXPECT_EQ(caret_shown(seconds), shown) << seconds;
}

// Once the blink stops (no frames come for it any more) the caret stands shown, whatever the
// phase it stopped in.
TEST(Caret, StandsShownOnceTheBlinkStops)
{
    for (double seconds : { caret_blink_seconds, caret_blink_seconds + 0.7, caret_blink_seconds + 0.99, caret_blink_seconds + 3600.6 })
        EXPECT_TRUE(caret_shown(seconds)) << seconds;
}

TEST(Caret, SnappedToDevicePixels)
{
    EXPECT_FLOAT_EQ(caret_x(100.3f, 2), 101.0f);
    EXPECT_FLOAT_EQ(caret_x(100.3f, 1), 100.5f);
}

TEST(Highlights, MatchColour)
{
    EXPECT_EQ(match_color({ 0, 92, 128, 255 }), (Color { 0, 32, 45, 89 }));
}

TEST(Caret, DrawnAtItsPlaceWhileShown)
{
    auto record = laid_out(make_document(paragraphs_xml(3)));
    place(record);
    record.cursor = body_at({ 1 }, 4);
    auto rect = record.canvas.caret_rect(record.cursor);
    ASSERT_TRUE(rect.has_value());
    TracePainter painter;
    CaretFrame frame;
    frame.visible = Rect { 0, 0, 1000, 1000 };
    frame.seconds_since_epoch = 0.3;
    auto outcome = caret_step(record, painter, frame);
    EXPECT_TRUE(outcome.drawn);
    EXPECT_EQ(outcome.text_input_area, frame.visible);
    EXPECT_EQ(count_starting(painter, "line"), 1u);
    // Hidden half of the second, another widget typing, or an unfocused window: no line, but
    // the text input area follows the caret while it has a place.
    for (auto change : { +[](CaretFrame& f) { f.seconds_since_epoch = 0.7; }, +[](CaretFrame& f) { f.window_focused = false; } }) {
        CaretFrame other = frame;
        change(other);
        TracePainter hidden;
        auto result = caret_step(record, hidden, other);
        EXPECT_FALSE(result.drawn);
        EXPECT_TRUE(result.text_input_area.has_value());
        EXPECT_EQ(count_starting(hidden, "line"), 0u);
    }
    CaretFrame typing_elsewhere = frame;
    typing_elsewhere.canvas_may_type = false;
    TracePainter none;
    EXPECT_FALSE(caret_step(record, none, typing_elsewhere).text_input_area.has_value());
    // A selection shows no caret unless its ends meet at the caret.
    record.selection = cursor::Selection { body_at({ 1 }, 4), body_at({ 1 }, 4), false, false, true };
    EXPECT_TRUE(caret_step(record, none, frame).drawn);
    record.selection.secondary = body_at({ 1 }, 6);
    EXPECT_FALSE(caret_step(record, none, frame).drawn);
}

TEST(Caret, OutsideTheLaidOutTextIsRepaired)
{
    auto record = laid_out(make_document(paragraphs_xml(3)));
    place(record);
    CaretFrame frame;
    frame.visible = Rect { 0, 0, 1000, 1000 };
    // A paragraph that is not laid out: the caret goes to its story's first position.
    record.cursor = body_at({ 40 }, 2);
    TracePainter painter;
    auto outcome = caret_step(record, painter, frame);
    EXPECT_TRUE(outcome.repaired);
    EXPECT_FALSE(outcome.drawn);
    EXPECT_EQ(record.cursor, body_at({ 0 }, 0));
    EXPECT_TRUE(caret_step(record, painter, frame).drawn);
    // A story with nothing laid out: the caret stays and none is drawn.
    cursor::Cursor in_note = cursor::Cursor::start_of(cursor::Story::footnote(9));
    record.cursor = in_note;
    EXPECT_FALSE(caret_step(record, painter, frame).drawn);
    EXPECT_EQ(record.cursor, in_note);
}

// Pages from before an edit do not show where it left the caret (Enter at the end of the
// last paragraph, whose new paragraph they lack): the caret waits there for the new pages
// rather than going to the start of the story.
TEST(Caret, PagesFromBeforeAnEditLeaveTheCaretWhereTheEditPutIt)
{
    auto record = laid_out(make_document(paragraphs_xml(3)));
    place(record);
    record.cursor = body_at({ 2 }, 4);
    document::Editor editor;
    ASSERT_EQ(document::apply_locked(editor, record, cursor::EditRequest(cursor::EditTarget::caret(record.cursor), cursor::EditOp(cursor::edit::SplitParagraph {}))),
        document::ApplyOutcome::Applied);
    auto const split = record.cursor;
    ASSERT_EQ(split, body_at({ 3 }, 0));
    TracePainter painter;
    CaretFrame frame;
    frame.visible = Rect { 0, 0, 1000, 1000 };
    auto outcome = caret_step(record, painter, frame);
    EXPECT_FALSE(outcome.repaired);
    EXPECT_EQ(record.cursor, split);
    // Once laid out again, the caret has its place there.
    static rendering::LayoutContext context = rendering::LayoutContext::with_builtin_fonts();
    rendering::LayoutPackage::update_until_paginated(context, *record.layout, record.docx, record.canvas, 2048);
    ASSERT_TRUE(record.laid_out());
    place(record);
    EXPECT_TRUE(caret_step(record, painter, frame).text_input_area);
    EXPECT_EQ(record.cursor, split);
}

TEST(Caret, UnflattenedCanvasSkipsTheStep)
{
    auto record = document::OpenDocument::blank();
    TracePainter painter;
    CaretFrame frame;
    auto outcome = caret_step(record, painter, frame);
    EXPECT_FALSE(outcome.drawn);
    record.selection = cursor::Selection { body_at({ 0 }, 0), body_at({ 0 }, 2), false, false, true };
    HighlightFrame highlights;
    highlights.selection = Color { 0, 92, 128, 255 };
    highlight_step(record, painter, highlights);
    EXPECT_TRUE(painter.lines().empty());
}

// Between paragraphs the range yields a line feed without a place; the highlight stays one
// rectangle per line instead of reaching up to the page's corner.
TEST(Highlights, SelectionAcrossParagraphsOneRectanglePerLine)
{
    auto record = laid_out(make_document(paragraphs_xml(3)));
    place(record);
    record.selection = cursor::Selection { body_at({ 0 }, 3), body_at({ 2 }, 5), false, false, true };
    TracePainter painter;
    HighlightFrame frame;
    frame.selection = Color { 0, 92, 128, 255 };
    frame.visible = Rect { 0, 0, 2000, 2000 };
    highlight_step(record, painter, frame);
    ASSERT_GE(painter.lines().size(), 3u);
    float previous_bottom = 0;
    for (auto const& line : painter.lines()) {
        float x0, y0, x1, y1;
        ASSERT_EQ(std::sscanf(line.c_str(), "fill %f,%f %f,%f", &x0, &y0, &x1, &y1), 4) << line;
        EXPECT_LT(y1 - y0, 40.0f) << line;
        EXPECT_GE(y0, previous_bottom - 0.01f) << line;
        previous_bottom = y1;
        EXPECT_TRUE(line.ends_with(" 0,92,128,255")) << line;
    }
    // No colour, no highlight.
    TracePainter plain;
    frame.selection.reset();
    highlight_step(record, plain, frame);
    EXPECT_TRUE(plain.lines().empty());
}

// With 1,000 matches of which 10 end before the view and 5 lie in it, the walk looks at 16 and
// paints 5.
TEST(Highlights, SearchWalkStopsAtTheFirstMatchPastTheView)
{
    auto record = laid_out(make_document(paragraphs_xml(80)));
    place(record);
    Rect visible { 0, 500, 2000, 620 };
    std::vector<SearchMatch> before;
    std::vector<SearchMatch> inside;
    std::vector<SearchMatch> after;
    for (auto const& item : record.canvas.items()) {
        if (item.glyphs.size() < 3 || !(item.cursor.container.kind == cursor::StoryKind::Body))
            continue;
        Rect rect = record.canvas.to_view(item.rect);
        SearchMatch match { item.glyph_cursor(0), item.glyph_cursor(2) };
        if (rect.max_y < visible.min_y)
            before.push_back(match);
        else if (rect.min_y > visible.max_y)
            after.push_back(match);
        else
            inside.push_back(match);
    }
    ASSERT_GE(before.size(), 10u);
    ASSERT_GE(inside.size(), 5u);
    ASSERT_FALSE(after.empty());
    std::vector<SearchMatch> matches(before.begin(), before.begin() + 10);
    matches.insert(matches.end(), inside.begin(), inside.begin() + 5);
    while (matches.size() < 1000)
        matches.push_back(after.back());
    TracePainter painter;
    HighlightFrame frame;
    frame.selection = Color { 0, 92, 128, 255 };
    frame.matches = matches;
    frame.visible = visible;
    auto outcome = highlight_step(record, painter, frame);
    EXPECT_EQ(outcome.matches_examined, 16u);
    EXPECT_EQ(outcome.matches_painted, 5u);
    EXPECT_EQ(count_starting(painter, "fill"), 5u);
    for (auto const& line : painter.lines())
        EXPECT_TRUE(line.ends_with(" 0,32,45,89")) << line;
}

TEST(Highlights, HeaderAndFooterOutlinedWhileEditingThem)
{
    auto model = make_document(paragraphs_xml(60) + "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"rIdHeader\"/><w:footerReference w:type=\"default\" r:id=\"rIdFooter\"/></w:sectPr>");
    cursor::test::add_header_footer(model, "rIdHeader", true, "<w:p><w:r><w:t>Header text</w:t></w:r></w:p>");
    cursor::test::add_header_footer(model, "rIdFooter", false, "<w:p><w:r><w:t>Footer text</w:t></w:r></w:p>");
    auto record = laid_out(std::move(model));
    place(record);
    ASSERT_GE(record.canvas.pages().size(), 2u);
    std::optional<cursor::Cursor> in_header;
    for (auto const& item : record.canvas.items()) {
        if (item.cursor.container.kind == cursor::StoryKind::Header) {
            in_header = item.cursor;
            break;
        }
    }
    ASSERT_TRUE(in_header.has_value());
    HighlightFrame frame;
    frame.visible = Rect { 0, 0, 5000, 1e6f };
    TracePainter body;
    highlight_step(record, body, frame);
    EXPECT_EQ(count_starting(body, "outline"), 0u);
    record.cursor = *in_header;
    TracePainter header;
    highlight_step(record, header, frame);
    EXPECT_EQ(count_starting(header, "outline"), 2 * record.canvas.pages().size());
    record.read_only = true;
    TracePainter read_only;
    highlight_step(record, read_only, frame);
    EXPECT_EQ(count_starting(read_only, "outline"), 0u);
}

}
