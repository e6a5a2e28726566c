/*
 * Builds small pages by hand, hands them to a Canvas and checks what it answers: cursors, caret
 * steps, clicks, selections, caret rectangles and the reuse of pages. Pages go in through
 * set_pages and become items, one for a shown line, only when rebuild_items runs, so the built
 * helpers do both in that order. A cursor names a story, a section, a path of block places and a
 * character, and the expected values are counted from the texts given to the fixture. The golden
 * tests compare a dump of the whole canvas with a stored text; the others check single answers.
 * The later tests change some pages of a built canvas and expect the same answers as from a canvas
 * built afresh.
 */
#include "CursorFixture.h"
#include "PageFixture.h"

#include "cursor/Canvas.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <fstream>

using namespace quarvel;
using namespace quarvel::cursor;
using namespace quarvel::cursor::test;

namespace {

// The items are rebuilt here because set_pages alone is not enough for the tests to read them.
Canvas built(std::vector<SharedPage> pages)
{
    Canvas canvas;
    canvas.set_pages(std::move(pages), rendering::monotonic_now());
    canvas.rebuild_items();
    return canvas;
}

// Wraps plain layouts as shared pages. Tests that hand the same pages over twice call shared
// themselves, since reuse depends on the page being the same one.
Canvas built(std::vector<PageLayout> pages)
{
    return built(shared(std::move(pages)));
}

// Compares a dump with tests/cursor/golden/<name>.txt; QUARVEL_UPDATE_GOLDEN=1 rewrites it.
void expect_golden(std::string const& name, std::string const& dump)
{
    auto path = std::filesystem::path(QUARVEL_SOURCE_DIR) / "tests/cursor/golden" / (name + ".txt");
    // In update mode the dump is written and nothing is compared, so the test passes whatever the
    // canvas gave. Only a value starting with 1 switches it on.
    if (char const* update = std::getenv("QUARVEL_UPDATE_GOLDEN"); update && *update == '1') {
        std::ofstream(path, std::ios::binary) << dump;
        return;
    }
    EXPECT_EQ(dump, quarvel::test::read_file(path)) << "golden " << path;
}

// Two paragraphs: "hello world" as two lines ("hello ", "world"), then "next".
Canvas two_paragraphs()
{
    // Paragraph {0} holds characters 0 to 10, with "world" starting at 6, and paragraph {1} holds
    // 0 to 3. The items are 0 "hello ", 1 "world" and 2 "next"; many expected values below rest on
    // these numbers.
    return built({ page(0, { paragraph(1, { line(U"hello ", 0, 0), line(U"world", 0, 20) }), paragraph(2, { line(U"next", 0, 40) }) }) });
}

}

TEST(CanvasGolden, ParagraphSplitOverTwoPages)
{
    // Block 2 stands on both pages under the same id, marked as split on the first. Its lines
    // there have 6 and 5 characters, so "pages" starts at 11, and block 3 gets path {2} because
    // the split paragraph is counted once.
    auto canvas = built({ page(0, { paragraph(1, { line(U"first", 0, 0) }), paragraph(2, { line(U"split ", 0, 860), line(U"over ", 0, 880) }, true) }),
        page(1, { paragraph(2, { line(U"pages", 0, top_of(1)) }), paragraph(3, { line(U"after", 0, top_of(1) + 20) }) }) });
    expect_golden("split_paragraph", canvas.dump());
    // The continued line goes on counting the paragraph's characters under the same path.
    EXPECT_EQ(canvas.items()[3].cursor, body_at({ 1 }, 11));
    EXPECT_EQ(canvas.items()[4].cursor, body_at({ 2 }));
}

TEST(CanvasGolden, HeaderShownOnPagesThreeAndFour)
{
    std::vector<PageLayout> pages;
    for (size_t n = 0; n < 4; ++n) {
        // Pages 1 and 2 belong to section 0, pages 3 and 4 to section 1. The loop counts pages
        // from 0 while the header cursors below count from 1, so page 3 is n = 2.
        uint64_t section = n < 2 ? 0 : 1;
        auto built_page = page(n, { paragraph(10 + static_cast<uint32_t>(n), { line(U"body", 0, top_of(n) + 100) }, false, section) }, section);
        built_page.header.push_back(paragraph(500, { line(n < 2 ? U"Title" : U"Head", 0, top_of(n) + 10) }));
        built_page.footer.push_back(paragraph(600, { line(U"^", 0, top_of(n) + 880) }));
        pages.push_back(std::move(built_page));
    }
    auto canvas = built(std::move(pages));
    expect_golden("header_pages", canvas.dump());
    // One header part shown on pages 3 and 4: cursors of each page.
    Cursor third = Cursor::start_of(Story::header(HeaderFooterRef::on_page(3)), 1);
    Cursor fourth = Cursor::start_of(Story::header(HeaderFooterRef::on_page(4)), 1);
    // Asserted first, because the next lines dereference both results.
    ASSERT_TRUE(canvas.locate(third) && canvas.locate(fourth));
    // Both pages give the header the same block id and text, so only the page in the cursor can
    // tell the two items apart.
    EXPECT_NE(canvas.locate(third)->item, canvas.locate(fourth)->item);
    EXPECT_EQ(canvas.items()[canvas.locate(third)->item].cursor, third);
}

TEST(CanvasGolden, CommentBlocksAreNamedByTheirIds)
{
    auto canvas = built({ page(0, { paragraph(1, { line(U"one", 0, 0) }), comment(5, { paragraph(70, { line(U"five", 400, 0) }) }),
                              comment(std::nullopt, { paragraph(71, { line(U"third", 400, 40) }) }), paragraph(2, { line(U"two", 0, 20) }) }),
        page(1, { comment(2, { paragraph(72, { line(U"late", 400, top_of(1)) }), paragraph(73, { line(U"more", 400, top_of(1) + 20) }) }) }) });
    expect_golden("comment_blocks", canvas.dump());
    EXPECT_TRUE(canvas.locate(Cursor::start_of(Story::comment(5))));
    // The comment's first paragraph is "late", with 4 glyphs. Had the cursor named nothing, locate
    // would have fallen back to the first item, "one", with 3.
    EXPECT_EQ(canvas.items()[canvas.locate(Cursor::start_of(Story::comment(2)))->item].glyphs.size(), 4u);
}

TEST(CanvasGolden, TableCells)
{
    // A row split over two pages: its cells and their paragraphs continue on the next.
    auto cell = [](uint32_t id, char32_t const* text, float x, float y, bool split = false) {
        // The paragraph's id follows from the cell's, so a cell given the same id on the next page
        // continues both the cell and its paragraph.
        return container(id, { paragraph(id + 1, { line(text, x, y) }, split) }, split);
    };
    auto canvas = built({ page(0, { paragraph(1, { line(U"above", 0, 0) }),
                              container(10, { empty_block(), empty_block(), container(20, { cell(30, U"a1", 0, 20), cell(40, U"b1", 100, 20) }),
                                                container(50, { cell(60, U"a2", 0, 40, true), cell(70, U"b2", 100, 40, true) }, true) },
                                  true) }),
        page(1, { container(10, { container(50, { cell(60, U" more", 0, top_of(1)), cell(70, U" more", 100, top_of(1)) }), container(80, { cell(90, U"a3", 0, top_of(1) + 20) }) }),
            paragraph(2, { line(U"below", 0, top_of(1) + 40) }) }) });
    expect_golden("table_cells", canvas.dump());
    // The table is block 1. Its two empty blocks take places 0 and 1, so the split row is 3; the
    // text goes on at character 2, after "a2".
    EXPECT_EQ(canvas.items()[5].cursor, body_at({ 1, 3, 0, 0 }, 2)) << "a cell continued on the next page";
    // The continued row keeps place 3 on the second page and is not counted again, which leaves 4
    // for the row after it.
    EXPECT_EQ(canvas.items()[7].cursor, body_at({ 1, 4, 0, 0 })) << "the row after the continued one";
    EXPECT_EQ(canvas.items()[8].cursor, body_at({ 2 }));
}

TEST(CanvasGolden, NoteAreas)
{
    PageLayout first = page(0, { paragraph(1, { line(U"text1", 0, 0) }) });
    // An area without a note number, standing before the one that shows note 1.
    first.footnotes.push_back(rendering::NoteLayout { { paragraph(80, { line(U"----", 0, 800) }) }, std::nullopt, Rect {} });
    first.footnotes.push_back(rendering::NoteLayout { { paragraph(81, { line(U"1 note", 0, 820) }) }, 1, Rect {} });
    // The only endnote area of the page shows a note: it gives items too.
    first.endnotes.push_back(rendering::NoteLayout { { paragraph(90, { line(U"i end", 0, 850) }) }, 3, Rect {} });
    PageLayout second = page(1, { paragraph(2, { line(U"text2", 0, top_of(1)) }) });
    second.endnotes.push_back(rendering::NoteLayout { { paragraph(91, { line(U"ii", 0, top_of(1) + 800) }) }, 4, Rect {} });
    second.endnotes.push_back(rendering::NoteLayout { { paragraph(92, { line(U"iii", 0, top_of(1) + 820) }) }, 5, Rect {} });
    auto canvas = built({ std::move(first), std::move(second) });
    expect_golden("note_areas", canvas.dump());
    EXPECT_TRUE(canvas.locate(Cursor::start_of(Story::endnote(3))));
}

TEST(Canvas, ABlockInsideAParagraphLeavesItsCount)
{
    // A paragraph with a group between its lines: the group's paragraphs one level deeper, the
    // second line going on from the first.
    auto canvas = built({ page(0, { paragraph(1, { line(U"ab", 0, 0), container(5, { paragraph(6, { line(U"box", 50, 20) }) }), line(U"cd", 0, 40) }) }) });
    ASSERT_EQ(canvas.items().size(), 3u);
    EXPECT_EQ(canvas.items()[1].cursor, body_at({ 0, 0 }));
    // "ab" gave two characters and "box" none, since the group's text counts from 0 under its own
    // path. The group also takes no place among the body's paragraphs.
    EXPECT_EQ(canvas.items()[2].cursor, body_at({ 0 }, 2));
}

TEST(Canvas, LocateIgnoresTheAfterFormAndTheBorder)
{
    auto canvas = two_paragraphs();
    auto at = canvas.locate(body_at({ 0 }, 7, true));
    ASSERT_TRUE(at);
    // Character 7 is the second glyph of "world", which starts at 6: item 1, glyph 1. The after
    // form names the same glyph, only its other side.
    EXPECT_EQ(*at, (CanvasLocation { 1, 1 }));
    Cursor bordered = body_at({ 0 }, 7);
    bordered.border = BorderSide::Left;
    EXPECT_EQ(canvas.locate(bordered), at);
    EXPECT_EQ(canvas.locate(body_at({ 0 }, 6)), (CanvasLocation { 1, 0 }));
    EXPECT_EQ(canvas.locate(body_at({ 1 }, 3)), (CanvasLocation { 2, 3 }));
    // On a built canvas a cursor that matches no line gets the very first place, not an empty
    // result, so a caller can't tell from locate alone that the name was wrong. A character far
    // past its paragraph's end is treated the same way.
    EXPECT_EQ(canvas.locate(body_at({ 9 }, 0)), (CanvasLocation { 0, 0 })) << "a cursor that names nothing";
    EXPECT_EQ(canvas.locate(body_at({ 1 }, 40)), (CanvasLocation { 0, 0 }));
}

TEST(Canvas, StepsAcrossLinesAndParagraphs)
{
    auto canvas = two_paragraphs();
    Cursor cursor = body_at({ 0 }, 4);
    canvas.step_forward(cursor);
    EXPECT_EQ(cursor, body_at({ 0 }, 5));
    canvas.step_forward(cursor);
    // A line break inside a paragraph adds no stop: 5 goes straight to 6. Only the paragraph's
    // last character has a position behind it.
    EXPECT_EQ(cursor, body_at({ 0 }, 6)) << "the paragraph goes on below: the next line's first glyph";
    cursor = body_at({ 0 }, 10);
    canvas.step_forward(cursor);
    EXPECT_EQ(cursor, body_at({ 0 }, 10, true)) << "behind the paragraph's last character";
    canvas.step_forward(cursor);
    EXPECT_EQ(cursor, body_at({ 1 }, 0));
    canvas.step_back(cursor);
    EXPECT_EQ(cursor, body_at({ 0 }, 10, true)) << "back across a paragraph boundary";
    canvas.step_back(cursor);
    // From the after form a step back only drops the flag and keeps the character, so crossing
    // back into a paragraph takes two steps to get before its last character.
    EXPECT_EQ(cursor, body_at({ 0 }, 10)) << "after k becomes before k without the canvas";
    cursor = body_at({ 0 }, 6);
    canvas.step_back(cursor);
    EXPECT_EQ(cursor, body_at({ 0 }, 5)) << "back across a soft line break lands before the last character";
    cursor = body_at({ 0 }, 0);
    canvas.step_back(cursor);
    // At the story's start the step leaves the cursor as it is, just as a step forward does at the
    // story's end below.
    EXPECT_EQ(cursor, body_at({ 0 }, 0));
    cursor = body_at({ 1 }, 3, true);
    canvas.step_forward(cursor);
    EXPECT_EQ(cursor, body_at({ 1 }, 3, true)) << "the story's end";
}

// A letter and its combining mark, an emoji and its modifier, a joined emoji: the caret steps
// over each whole and a click never puts it between the parts.
TEST(Canvas, StepsAndClicksKeepACharacterWithItsMarks)
{
    // The code points count as n 0, o 1, e 2, diaeresis 3, l 4, space 5, thumb 6, skin tone 7, man
    // 8, joiner 9, woman 10, full stop 11. The caret may therefore stand at 2, 4, 6, 8 and 11 but
    // not at 3, 7, 9 or 10.
    auto canvas = built({ page(0, { paragraph(1, { line(U"noe\u0308l \U0001F44D\U0001F3FD\U0001F468\u200D\U0001F469.", 0, 0) }) }) });
    Cursor cursor = body_at({ 0 }, 2);
    canvas.step_forward(cursor);
    EXPECT_EQ(cursor, body_at({ 0 }, 4)) << "over e and its diaeresis";
    canvas.step_back(cursor);
    EXPECT_EQ(cursor, body_at({ 0 }, 2));
    cursor = body_at({ 0 }, 6);
    canvas.step_forward(cursor);
    EXPECT_EQ(cursor, body_at({ 0 }, 8)) << "over the thumb and its skin tone";
    canvas.step_forward(cursor);
    EXPECT_EQ(cursor, body_at({ 0 }, 11)) << "over the joined pair";
    canvas.step_back(cursor);
    EXPECT_EQ(cursor, body_at({ 0 }, 8));
    canvas.step_back(cursor);
    EXPECT_EQ(cursor, body_at({ 0 }, 6));
    cursor = body_at({ 0 }, 11, true);
    canvas.step_back(cursor);
    EXPECT_EQ(cursor, body_at({ 0 }, 11)) << "the full stop stands alone";
    // Glyphs are 10 wide: the diaeresis's left edge is at 30, the modifier's at 70.
    EXPECT_EQ(canvas.pointer_at_point(31, 10), body_at({ 0 }, 2));
    // The nearest left edge to 72 is the modifier's at 70, character 7, which lies inside a joined
    // character; the cursor moves back to its start at 6.
    EXPECT_EQ(canvas.pointer_at_point(72, 10), body_at({ 0 }, 6));
    // The nearest edge to 99 is that of the woman at 100, character 10, so the cursor goes back
    // two places to 8, the start of the joined pair.
    EXPECT_EQ(canvas.pointer_at_point(99, 10), body_at({ 0 }, 8));
    // Here the nearest edge, at 40, is that of the l, which starts a character of its own, so
    // nothing is moved.
    EXPECT_EQ(canvas.pointer_at_point(41, 10), body_at({ 0 }, 4));
}

TEST(Canvas, CaretWalkReachesTheStoryEndAndComesBack)
{
    auto canvas = built({ page(0, { paragraph(1, { line(U"ab ", 0, 0), line(U"cd", 0, 20) }), paragraph(2, { line(U"", 0, 40) }), paragraph(3, { line(U"e^f", 0, 60) }, true) }),
        page(1, { paragraph(3, { line(U"gh", 0, top_of(1)) }) }) });
    Cursor cursor = body_at({ 0 });
    auto end = canvas.story_end(cursor);
    ASSERT_TRUE(end);
    // The last paragraph has "e^f" on one page and "gh" on the next, five characters in all, so
    // the story ends behind character 4.
    EXPECT_EQ(*end, body_at({ 2 }, 4, true));
    std::vector<Cursor> visited { cursor };
    // The step limit ends the loop if the caret stops moving before the end; the assertion after
    // it then fails instead of the test hanging.
    for (int steps = 0; steps < 100 && cursor != *end; ++steps) {
        canvas.step_forward(cursor);
        visited.push_back(cursor);
    }
    ASSERT_EQ(cursor, *end);
    // Five characters give six positions, one before each and one behind the last; an empty
    // paragraph gives one. That makes 6 + 1 + 6 = 13.
    EXPECT_EQ(visited.size(), 13u) << "every character position of three paragraphs";
    for (size_t i = visited.size() - 1; i > 0; --i) {
        Cursor back = visited[i];
        canvas.step_back(back);
        // Each step starts from a visited position rather than from the last result, and must not
        // move the caret forward.
        EXPECT_LE(back, visited[i]);
    }
}

TEST(Canvas, WordBoundaries)
{
    auto canvas = built({ page(0, { paragraph(1, { line(U"foo, bar", 0, 0) }) }) });
    auto boundaries = canvas.items()[0].word_boundaries();
    // The comma and the space after it form one piece, so there is a boundary at 3 and the next at
    // 5, with none at 4. The end is the after form of the last character, 7.
    std::vector<Cursor> expected { body_at({ 0 }, 0), body_at({ 0 }, 3), body_at({ 0 }, 5), body_at({ 0 }, 7, true) };
    EXPECT_EQ(boundaries, expected);
    EXPECT_EQ(canvas.next_word_boundary(body_at({ 0 }, 1)), body_at({ 0 }, 3));
    EXPECT_EQ(canvas.next_word_boundary(body_at({ 0 }, 7, true)), std::nullopt);

    Selection selection;
    selection.primary = body_at({ 0 }, 6);
    canvas.select_word_at(selection);
    EXPECT_TRUE(selection.active);
    // The word's start goes to the primary cursor and its end to the secondary one, wherever in
    // the word the primary stood.
    EXPECT_EQ(selection.primary, body_at({ 0 }, 5));
    EXPECT_EQ(selection.secondary, body_at({ 0 }, 7, true));
}

TEST(Canvas, SelectedTextSeparatesParagraphsAndCells)
{
    auto canvas = two_paragraphs();
    Selection selection;
    selection.primary = body_at({ 1 }, 2);
    selection.secondary = body_at({ 0 }, 3);
    // The range runs from character 3 of the first paragraph up to, but not including, character 2
    // of the second. The soft break between "hello " and "world" adds nothing; the paragraph
    // boundary adds one newline.
    EXPECT_EQ(canvas.selected_text(selection), "lo world\nne");
    selection.primary = body_at({ 1 }, 3, true);
    selection.secondary = body_at({ 0 }, 0);
    EXPECT_EQ(canvas.selected_text(selection), "hello world\nnext");

    auto cell = [](uint32_t id, char32_t const* text, float x) { return container(id, { paragraph(id + 1, { line(text, x, 0) }) }); };
    auto table = built({ page(0, { container(10, { container(20, { cell(30, U"a", 0), cell(40, U"b", 100) }) }), paragraph(2, { line(U"c", 0, 20) }) }) });
    selection.secondary = body_at({ 0, 0, 0, 0 });
    selection.primary = body_at({ 1 }, 0, true);
    // Cells of one row are parted by a newline too, like paragraphs, not by a tab.
    EXPECT_EQ(table.selected_text(selection), "a\nb\nc");
}

// A search match that ends its paragraph ends at the paragraph's end position (its character
// count, not after a character): its range takes the paragraph's last characters, on its last
// line as on a paragraph of one line.
TEST(Canvas, ARangeEndingAtAParagraphsEndTakesItsLastCharacters)
{
    auto canvas = two_paragraphs();
    // Character 11 is the paragraph's count and names no glyph, unlike the after form of character
    // 10. The range must still take 6 to 10, where "world" stands on the second line.
    EXPECT_EQ(canvas.selected_text(Selection { body_at({ 0 }, 11), body_at({ 0 }, 6), false, false, true }), "world");
    EXPECT_EQ(canvas.selected_text(Selection { body_at({ 1 }, 4), body_at({ 1 }, 0), false, false, true }), "next");
    EXPECT_EQ(canvas.selected_text(Selection { body_at({ 1 }, 4), body_at({ 0 }, 6), false, false, true }), "world\nnext");
    // Before a character it still ends before that character.
    EXPECT_EQ(canvas.selected_text(Selection { body_at({ 0 }, 10), body_at({ 0 }, 6), false, false, true }), "worl");
}

TEST(Canvas, CaretRectangle)
{
    auto canvas = two_paragraphs();
    EXPECT_EQ(canvas.caret_rect(body_at({ 0 }, 1)), (Rect { 10, 0, 10, 20 }));
    // Behind the d, the fifth glyph of the second line: its right edge at 50, on the line from 20
    // to 40. The caret has no width, so both x values are the same.
    EXPECT_EQ(canvas.caret_rect(body_at({ 0 }, 10, true)), (Rect { 50, 20, 50, 40 }));
    auto empty = built({ page(0, { paragraph(1, { line(U"", 30, 0) }) }) });
    // An empty line has no glyph to take an edge from, so the caret stands at the line's own
    // place.
    EXPECT_EQ(empty.caret_rect(body_at({ 0 })), (Rect { 30, 0, 30, 20 }));
    canvas.transform(Vec2 { 10, 0 }, 2);
    // The left edge at 10 is doubled and then moved by 10, giving 30, and the height of 20 becomes
    // 40.
    EXPECT_EQ(canvas.caret_rect(body_at({ 0 }, 1)), (Rect { 30, 0, 30, 40 }));
    canvas.transform(Vec2 { 0, 0 }, 1);
    // A move of nothing at scale 1 changes nothing: a transform adds to those before it and does
    // not replace them.
    EXPECT_EQ(canvas.caret_rect(body_at({ 0 }, 1)), (Rect { 30, 0, 30, 40 }));
}

TEST(Canvas, PointToCursor)
{
    auto flush = [](uint32_t id, char32_t const* text, float x, float y) { return container(id, { paragraph(id + 1, { line(text, x, y) }) }); };
    // The text of these cells sits 6 points inside their edges.
    auto cell = [&](uint32_t id, char32_t const* text, float x, float y) {
        auto block = flush(id, text, x, y);
        // Widens only the block's rectangle and leaves the text where it is, so there is room
        // between edge and text for a border press. The first cell's text starts at 100 and its
        // edge is at 94.
        block.rect = Rect { block.rect.min_x - 6, block.rect.min_y - 6, block.rect.max_x + 6, block.rect.max_y + 6 };
        return block;
    };
    auto canvas = built({ page(0,
        { paragraph(1, { line(U"hello", 0, 0) }), container(10, { container(20, { cell(30, U"ab", 100, 100), cell(40, U"cd", 200, 100), flush(50, U"ef", 300, 100) }) }) }) });
    EXPECT_EQ(canvas.pointer_at_point(12, 10), body_at({ 0 }, 1));
    EXPECT_EQ(canvas.pointer_at_point(16, 10), body_at({ 0 }, 2)) << "the nearest left edge";
    EXPECT_EQ(canvas.pointer_at_point(400, 10), body_at({ 0 }, 4, true)) << "far right of the line's end";

    Cursor left = body_at({ 1, 0, 0, 0 }, 0);
    left.border = BorderSide::Left;
    // 95.5 lies 1.5 inside the cell's left edge at 94 and outside its text, so the press names the
    // border. The cursor still carries the nearest character.
    EXPECT_EQ(canvas.pointer_at_point(95.5f, 110), left);
    EXPECT_EQ(canvas.pointer_at_point(95.5f, 95), left) << "left wins over top";
    Cursor right = body_at({ 1, 0, 0, 0 }, 1, true);
    right.border = BorderSide::Right;
    // The right edge is at 126, so the same 1.5 applies there; the cursor takes the position
    // behind the cell's last character.
    EXPECT_EQ(canvas.pointer_at_point(124.5f, 110), right);
    Cursor top = body_at({ 1, 0, 1, 0 }, 1);
    top.border = BorderSide::Top;
    EXPECT_EQ(canvas.pointer_at_point(206, 96), top);
    EXPECT_EQ(canvas.pointer_at_point(212, 110), body_at({ 1, 0, 1, 0 }, 1));
    // Text within a few points of an edge is text: a press on it selects.
    EXPECT_EQ(canvas.pointer_at_point(301.5f, 110), body_at({ 1, 0, 2, 0 }, 0));
    // 2 below the cell's top, but this cell's text reaches its edges, so no border is set; 306 is
    // nearest to the left edge at 310.
    EXPECT_EQ(canvas.pointer_at_point(306, 102), body_at({ 1, 0, 2, 0 }, 1));

    canvas.transform(Vec2 { 0, 100 }, 2);
    // The view point is taken back through the transform first: 24 / 2 = 12 and (120 - 100) / 2 =
    // 10, the same point as in the first check.
    EXPECT_EQ(canvas.pointer_at_point(24, 120), body_at({ 0 }, 1)) << "points in view coordinates";
}

// A click in a cell names a place among the cell's own lines, even where the only line is an
// empty one at the very edge of its block (a content control's empty paragraph); where the
// cell holds no line at all it names nothing, never some other place of the document.
TEST(Canvas, AClickInACellNamesItsOwnParagraphOrNothing)
{
    // Sets the block's rectangle apart from its children, so that a cell or control can be wider
    // than the text in it.
    auto cell = [](uint32_t id, std::vector<LayoutBlock> children, Rect rect) {
        auto block = container(id, std::move(children));
        block.rect = rect;
        return block;
    };
    // The control spans the cell's width; its empty line has none, at the control's left edge.
    auto control = cell(41, { paragraph(42, { line(U"", 200, 100) }) }, Rect { 200, 100, 290, 120 });
    LayoutBlock picture;
    picture.kind = LayoutBlockKind::Image;
    picture.rect = Rect { 300, 100, 380, 120 };
    auto canvas = built({ page(0,
        { paragraph(1, { line(U"title", 0, 0) }),
            container(10, { container(20, { cell(30, { paragraph(31, { line(U"ab", 100, 100) }) }, Rect { 94, 94, 190, 126 }),
                                cell(40, { std::move(control) }, Rect { 194, 94, 296, 126 }), cell(50, { std::move(picture) }, Rect { 296, 94, 386, 126 }) }) }) }) });
    // The point is 40 to the right of the empty line but inside the control's rectangle. The path
    // goes table 1, row 0, cell 1, control 0, paragraph 0: the control takes a level of its own.
    EXPECT_EQ(canvas.pointer_at_point(240, 110), body_at({ 1, 0, 1, 0, 0 }));
    // Lines stand in the cells beside, yet none of them is taken: the cell under the point limits
    // the search even when that leaves nothing.
    EXPECT_EQ(canvas.pointer_at_point(340, 110), std::nullopt) << "a cell without lines";
    EXPECT_EQ(canvas.pointer_at_point(120, 110), body_at({ 1, 0, 0, 0 }, 1, true)) << "the cell beside";
}

TEST(Canvas, SelectParagraph)
{
    // The list label and the paragraph mark take no positions, so the characters run from a at 0
    // to f at 6 over three lines and two pages.
    auto canvas = built({ page(0, { paragraph(1, { line(U"#ab ", 0, 0), line(U"cd$", 0, 20) }, true) }), page(1, { paragraph(1, { line(U"ef", 0, top_of(1)) }) }) });
    Selection selection;
    selection.primary = body_at({ 0 }, 2);
    canvas.select_paragraph_at(selection);
    EXPECT_TRUE(selection.active);
    EXPECT_EQ(selection.primary, body_at({ 0 }, 0));
    EXPECT_EQ(selection.secondary, body_at({ 0 }, 6, true)) << "every piece, list labels and marks left out";
}

TEST(Canvas, OneCharacterLaidOutAsSeveralGlyphs)
{
    auto upper = line(U"SSx", 0, 0);
    // The second S belongs to the same character as the first, so the line has three glyphs but
    // only two character positions.
    upper.glyphs[1].continues_character = true;
    auto canvas = built({ page(0, { paragraph(1, { std::move(upper) }) }) });
    ASSERT_EQ(canvas.items()[0].glyphs.size(), 2u);
    // The entry covers both glyphs, each 10 wide, so the caret behind character 0 stands at 20 and
    // not between them.
    EXPECT_EQ(canvas.items()[0].glyphs[0].rect, (Rect { 0, 0, 20, 20 }));
    EXPECT_EQ(canvas.locate(body_at({ 0 }, 1)), (CanvasLocation { 0, 1 }));
    EXPECT_EQ(canvas.caret_rect(body_at({ 0 }, 0, true)), (Rect { 20, 0, 20, 20 }));
}

TEST(Canvas, UnbuiltCanvasAnswersNothing)
{
    Canvas canvas;
    Cursor cursor = body_at({ 0 }, 3);
    // Without items locate gives no result at all, unlike the fallback to the first place on a
    // built canvas.
    EXPECT_FALSE(canvas.locate(cursor));
    canvas.step_forward(cursor);
    canvas.step_back(cursor);
    // Both steps leave the cursor alone, since there is no line to move along.
    EXPECT_EQ(cursor, body_at({ 0 }, 3));
    EXPECT_FALSE(canvas.caret_rect(cursor));
    EXPECT_FALSE(canvas.story_end(cursor));
    EXPECT_FALSE(canvas.next_word_boundary(cursor));
    EXPECT_FALSE(canvas.pointer_at_point(1, 1));
    Selection selection;
    canvas.select_paragraph_at(selection);
    canvas.select_word_at(selection);
    // Selecting a word or a paragraph must not turn the selection active when there is nothing to
    // select.
    EXPECT_EQ(selection, Selection {});
    EXPECT_EQ(canvas.selected_text(selection), "");
}

TEST(Canvas, OnlyChangedPagesAreBuiltAgain)
{
    auto pages = shared({ page(0, { paragraph(1, { line(U"one", 0, 0) }), paragraph(2, { line(U"two ", 0, 860) }, true) }),
        page(1, { paragraph(2, { line(U"more", 0, top_of(1)) }), paragraph(3, { line(U"three", 0, top_of(1) + 20) }) }),
        page(2, { paragraph(4, { line(U"four", 0, top_of(2)) }) }) });
    Canvas canvas;
    canvas.set_pages(pages, rendering::monotonic_now());
    canvas.rebuild_items();
    // The first build has no earlier items to take over.
    EXPECT_EQ(canvas.reused_pages(), 0u);

    // The second page relaid out: the first and third are handed over as they were.
    auto changed = pages;
    // The copied list still holds the same first and third pages; only this entry is a new one.
    // The paragraph keeps its place, so paths on the third page stay valid and its items can be
    // kept.
    changed[1] = shared({ page(1, { paragraph(2, { line(U"more!", 0, top_of(1)) }), paragraph(3, { line(U"three", 0, top_of(1) + 20) }) }) })[0];
    canvas.set_pages(changed, rendering::monotonic_now());
    canvas.rebuild_items();
    EXPECT_EQ(canvas.reused_pages(), 2u);
    auto fresh = built(changed);
    EXPECT_EQ(canvas.dump(), fresh.dump());
    EXPECT_EQ(canvas.locate(body_at({ 3 })), fresh.locate(body_at({ 3 })));

    // A paragraph more on the first page moves every later path: nothing is taken over.
    auto grown = changed;
    grown[0] = shared({ page(0, { paragraph(9, { line(U"new", 0, 0) }), paragraph(1, { line(U"one", 0, 20) }), paragraph(2, { line(U"two ", 0, 860) }, true) }) })[0];
    canvas.set_pages(grown, rendering::monotonic_now());
    canvas.rebuild_items();
    // The second and third pages are the very ones handed over before, but their items hold paths
    // that are now one too low, so keeping them would give wrong cursors.
    EXPECT_EQ(canvas.reused_pages(), 0u);
    EXPECT_EQ(canvas.dump(), built(grown).dump());
}

// A canvas built again after pages changed answers as one built from those pages at once:
// items, where each line's cursor stands, glyph numbers, steps across the pages.
void expect_as_built_at_once(Canvas const& canvas, std::vector<SharedPage> const& pages, std::string const& what)
{
    // The reference canvas has seen no other pages, so nothing left from an earlier build can
    // reach its answers.
    auto const fresh = built(pages);
    EXPECT_EQ(canvas.dump(), fresh.dump()) << what;
    // Asserted, since the loops below read both canvases by the same item numbers.
    ASSERT_EQ(canvas.items().size(), fresh.items().size()) << what;
    // Runs one past the last item, where the answer is the number of all glyphs; a wrong total
    // after a partial rebuild shows up there.
    for (size_t i = 0; i <= fresh.items().size(); ++i)
        EXPECT_EQ(canvas.glyphs_before(i), fresh.glyphs_before(i)) << what << ", item " << i;
    for (auto const& item : fresh.items()) {
        // One past the last glyph is included too, so the position at the line's end is checked
        // along with those before its characters.
        for (size_t g = 0; g <= item.glyphs.size(); ++g) {
            Cursor const at = item.glyph_cursor(g);
            EXPECT_EQ(canvas.locate(at), fresh.locate(at)) << what;
            Cursor stepped = at;
            Cursor expected = at;
            canvas.step_forward(stepped);
            fresh.step_forward(expected);
            EXPECT_EQ(stepped, expected) << what;
        }
    }
}

TEST(Canvas, PagesBuiltAgainBetweenPagesKeptAnswerAsABuildOfAll)
{
    // Paragraph 2 runs from the first page into the second, so the second page's items count on
    // from characters of the first. The other pages begin paragraphs of their own.
    auto const base = shared({ page(0, { paragraph(1, { line(U"one", 0, 0) }), paragraph(2, { line(U"two ", 0, 860) }, true) }),
        page(1, { paragraph(2, { line(U"more", 0, top_of(1)) }), paragraph(3, { line(U"three", 0, top_of(1) + 20) }) }),
        page(2, { paragraph(4, { line(U"four", 0, top_of(2)) }) }), page(3, { paragraph(5, { line(U"five", 0, top_of(3)) }) }) });
    struct Case {
        char const* what;
        std::function<std::vector<SharedPage>(std::vector<SharedPage>)> change;
        // How many pages the first rebuild must take over, so that a canvas which simply builds
        // everything again fails as well.
        size_t reused;
    };
    Case const cases[] = {
        { "a character more on the second page",
            [](std::vector<SharedPage> pages) {
                // The longer line ends its paragraph, so the glyph numbers of later pages move by
                // one while their paths stay: their items can be kept, but the numbers must be
                // brought up to date.
                pages[1] = shared({ page(1, { paragraph(2, { line(U"more!", 0, top_of(1)) }), paragraph(3, { line(U"three", 0, top_of(1) + 20) }) }) })[0];
                return pages;
            },
            3 },
        { "a line more on the second page",
            [](std::vector<SharedPage> pages) {
                // One more item on this page moves the item numbers of the pages after it, which
                // locate must take into account for items it kept.
                pages[1] = shared({ page(1, { paragraph(2, { line(U"more", 0, top_of(1)) }), paragraph(3, { line(U"three ", 0, top_of(1) + 20), line(U"and more", 0, top_of(1) + 40) }) }) })[0];
                return pages;
            },
            3 },
        { "a line less on the third page",
            [](std::vector<SharedPage> pages) {
                // The paragraph stays as a block without lines, so it still holds its place and
                // the path on the fourth page does not change.
                pages[2] = shared({ page(2, { paragraph(4, {}) }) })[0];
                return pages;
            },
            3 },
        { "the last page changed",
            [](std::vector<SharedPage> pages) {
                pages[3] = shared({ page(3, { paragraph(5, { line(U"fives", 0, top_of(3)) }) }) })[0];
                return pages;
            },
            3 },
        { "the last page gone",
            [](std::vector<SharedPage> pages) {
                // The three pages left are all unchanged; the items of the removed one must go.
                pages.pop_back();
                return pages;
            },
            3 },
        { "a page more at the end",
            [](std::vector<SharedPage> pages) {
                pages.push_back(shared({ page(4, { paragraph(6, { line(U"six", 0, top_of(4)) }) }) })[0]);
                return pages;
            },
            4 },
        // The page between two built again is built again too.
        { "the first and the third page changed",
            [](std::vector<SharedPage> pages) {
                pages[0] = shared({ page(0, { paragraph(1, { line(U"once", 0, 0) }), paragraph(2, { line(U"two ", 0, 860) }, true) }) })[0];
                // Of four pages only the last is kept: the first and third are new, and the
                // second, though unchanged, lies between them.
                pages[2] = shared({ page(2, { paragraph(4, { line(U"fours", 0, top_of(2)) }) }) })[0];
                return pages;
            },
            1 },
    };
    for (auto const& [what, change, reused] : cases) {
        Canvas canvas;
        canvas.set_pages(base, rendering::monotonic_now());
        canvas.rebuild_items();
        auto const changed = change(base);
        canvas.set_pages(changed, rendering::monotonic_now());
        canvas.rebuild_items();
        EXPECT_EQ(canvas.reused_pages(), reused) << what;
        expect_as_built_at_once(canvas, changed, what);
        // A second change on top of the first.
        auto again = changed;
        // Even the shortest list has three pages, so there is a second one to replace in each
        // case. The canvas now starts from items that are partly kept and partly rebuilt, where a
        // number left out of date by the first change would show.
        again[1] = shared({ page(1, { paragraph(2, { line(U"more?", 0, top_of(1)) }), paragraph(3, { line(U"three", 0, top_of(1) + 20) }) }) })[0];
        canvas.set_pages(again, rendering::monotonic_now());
        canvas.rebuild_items();
        expect_as_built_at_once(canvas, again, std::string(what) + ", then the second page");
    }
}

TEST(Canvas, ItemsOfThePagesInViewAndTheirGlyphNumbers)
{
    auto canvas = built({ page(0, { paragraph(1, { line(U"one", 0, 0), line(U"two", 0, 20) }) }), page(1, { paragraph(2, { line(U"three", 0, top_of(1)) }) }),
        page(2, { paragraph(3, { line(U"four", 0, top_of(2)) }) }) });
    ASSERT_EQ(canvas.items().size(), 4u);
    EXPECT_EQ(canvas.glyphs_before(0), 0u);
    // Two lines of 3 glyphs come before item 2; then "three" adds 5 and "four" adds 4, giving 11
    // and 15. The last call passes the number of items and gets the total.
    EXPECT_EQ(canvas.glyphs_before(2), 6u);
    EXPECT_EQ(canvas.glyphs_before(3), 11u);
    EXPECT_EQ(canvas.glyphs_before(4), 15u);

    struct Case {
        char const* what;
        Rect view;
        size_t first;
        size_t end;
    };
    // The range is half open and chosen by page, not by line: a view 10 high over the first page
    // still gives both its lines, items 0 and 1. A view that meets no page gives the empty range 0
    // to 0.
    Case const cases[] = {
        { "the first page", { 0, 0, 600, 10 }, 0, 2 },
        { "the second page alone", { 0, top_of(1) + 5, 600, top_of(1) + 10 }, 2, 3 },
        { "the last two pages", { 0, top_of(1) + 5, 600, top_of(2) + 10 }, 2, 4 },
        { "below every page", { 0, top_of(2) + 5000, 600, top_of(2) + 6000 }, 0, 0 },
    };
    for (auto const& [what, view, first, end] : cases) {
        auto const range = canvas.items_of_pages_in_view(view);
        EXPECT_EQ(range.first, first) << what;
        EXPECT_EQ(range.end, end) << what;
    }
    // The view moved down by a page: the second page is at the top.
    canvas.transform({ 0, -top_of(1) }, 1);
    // With the view moved, the rectangle that showed the first page now lies over the second, so
    // it is read in view coordinates.
    auto const moved = canvas.items_of_pages_in_view({ 0, 0, 600, 10 });
    EXPECT_EQ(moved.first, 2u);
    EXPECT_EQ(moved.end, 3u);
}

// The nearest line to a point, wherever it is: on the point's page, or on a page beside it
// when the point's page holds no nearer one.
TEST(Canvas, APointFindsTheNearestLineOnAnyPage)
{
    auto canvas = built({ page(0, { paragraph(1, { line(U"one", 0, 0) }) }), page(1, { paragraph(2, { line(U"three", 0, top_of(1) + 860) }) }),
        page(2, { paragraph(3, { line(U"four", 0, top_of(2)) }) }) });
    struct Case {
        char const* what;
        float y;
        Cursor expected;
    };
    // In the second case the line stands at the foot of its own page, 760 below the point, and is
    // still the nearest. In the third the point is 10 above "four", so the line of the following
    // page wins.
    Case const cases[] = {
        { "above every page", -500, body_at({ 0 }, 0) },
        { "near the top of a page whose line is at its foot", top_of(1) + 100, body_at({ 1 }, 0) },
        { "in the gap below that page", top_of(2) - 10, body_at({ 2 }, 0) },
        { "far below every page", top_of(2) + 5000, body_at({ 2 }, 0) },
    };
    // Large enough to hold every line, so that distance alone decides.
    Rect const everywhere { -1e6f, -1e6f, 1e6f, 1e6f };
    // At x = 1 the nearest left edge is that of the line's first glyph, so character 0 is expected
    // throughout.
    for (auto const& [what, y, expected] : cases)
        EXPECT_EQ(canvas.position_at_point(everywhere, 1, y), expected) << what;
}

TEST(Canvas, ItemsShowThePagesOwnGlyphs)
{
    // A list label before the text and a paragraph mark after it take no entries; a glyph
    // that goes on with the character before it widens that character's entry.
    LayoutBlock labelled = line(U"##ab$", 0, 0);
    LayoutBlock capitals = line(U"SSx", 0, 20);
    capitals.glyphs[1].continues_character = true;
    auto canvas = built({ page(0, { paragraph(1, { line(U"plain", 0, 0) }), paragraph(2, { labelled }), paragraph(3, { capitals }) }) });
    // Read through the canvas, since the checks below compare addresses with the glyph arrays of
    // the pages it holds.
    auto const& body = canvas.pages()[0]->layout()->body;
    auto const items = canvas.items();
    ASSERT_EQ(items.size(), 3u);
    // Shown where the page holds them, not copied.
    EXPECT_EQ(items[0].glyphs.data(), body[0].children[0].glyphs.data());
    ASSERT_EQ(items[1].glyphs.size(), 2u);
    // The two label glyphs are skipped by starting at the third glyph of the page's own array, and
    // the mark by ending before it; neither needs a copy.
    EXPECT_EQ(items[1].glyphs.data(), body[1].children[0].glyphs.data() + 2);
    EXPECT_EQ(items[1].glyphs[0].code_point, U'a');
    // One entry for the two glyphs of the first character, spanning both.
    ASSERT_EQ(items[2].glyphs.size(), 2u);
    // Two glyphs joined into one entry can't be shown from the page's array, so this line has
    // entries of its own.
    EXPECT_NE(items[2].glyphs.data(), body[2].children[0].glyphs.data());
    Rect both = body[2].children[0].glyphs[0].rect;
    both.unite(body[2].children[0].glyphs[1].rect);
    EXPECT_EQ(items[2].glyphs[0].rect, both);
    EXPECT_EQ(items[2].glyphs[1].code_point, U'x');
    // The joined character gives its S once, and the label and mark give nothing, so the text is
    // "Sx" and "ab" for those lines.
    EXPECT_EQ(canvas.selected_text(Selection { body_at({ 0 }), body_at({ 2 }, 1, true), false, false, true }), "plain\nab\nSx");
}

TEST(Canvas, MovedWhole)
{
    auto canvas = two_paragraphs();
    // Replaces a canvas that already has items, so its old pages and items are given up together.
    canvas = two_paragraphs();
    Canvas moved = std::move(canvas);
    // The canvas moved from takes a new value here and must work again afterwards.
    canvas = std::move(moved);
    // Reads through all three lines, so items that did not follow their pages through the moves
    // would give wrong text.
    EXPECT_EQ(canvas.selected_text(Selection { body_at({ 0 }), body_at({ 1 }, 3, true), false, false, true }), "hello world\nnext");
}

