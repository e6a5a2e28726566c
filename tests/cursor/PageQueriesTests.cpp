/*
 * Checks the queries over laid-out pages: finding blocks by path, story, page and point, stepping
 * between paragraphs, reading text, and moving or scaling layouts. Tests build pages with the
 * fixture and ask story_blocks for the blocks of a story; block_at_path and the paragraph steps
 * then work on that list, while layout_block goes the whole way from a cursor. The blocks found
 * lie in the shared pages, so the pages must outlive them. Paragraph pieces with the same id on
 * successive pages count as one index.
 */
#include "CursorFixture.h"
#include "PageFixture.h"

#include "cursor/Canvas.h"
#include "cursor/PageQueries.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace quarvel;
using namespace quarvel::cursor;
using namespace quarvel::cursor::test;

namespace {

// Five pages: a paragraph (id 7) split over pages 3 and 4, a header on every page, a comment
// block between two paragraphs on page 1, a table with one cell on page 2.
std::vector<SharedPage> five_pages()
{
    std::vector<PageLayout> pages;
    pages.push_back(page(0, { paragraph(1, { line(U"first", 0, top_of(0)) }), comment(0, { paragraph(90, { line(U"note", 400, top_of(0)) }) }),
                                paragraph(2, { line(U"second", 0, top_of(0) + 20) }) }));
    pages.push_back(page(1, { container(10, { empty_block(), container(11, { container(12, { paragraph(3, { line(U"cell", 20, top_of(1) + 40) }) }) }) }) }));
    // The piece at the foot carries the split flag; its rest opens the next page under the same id
    // 7, without the flag. The line reaches from 860 to 880 of the page's 900 units.
    pages.push_back(page(2, { paragraph(4, { line(U"before", 0, top_of(2)) }), paragraph(7, { line(U"split ", 0, top_of(2) + 860) }, true) }));
    pages.push_back(page(3, { paragraph(7, { line(U"end", 0, top_of(3)) }), paragraph(8, { line(U"after", 0, top_of(3) + 20) }) }));
    pages.push_back(page(4, { paragraph(9, { line(U"last", 0, top_of(4)) }) }));
    for (size_t n = 0; n < pages.size(); ++n)
        pages[n].header.push_back(paragraph(100 + static_cast<uint32_t>(n), { line(U"head", 0, top_of(n) + 5) }));
    return shared(std::move(pages));
}

}

TEST(PageQueries, BlockAtPathJoinsTheLinesOfASplitParagraph)
{
    auto pages = five_pages();
    // Body indices: 0 first, 1 second, 2 the table, 3 before, 4 the split paragraph, 5 after.
    auto const* split = layout_block(body_at({ 4 }), pages);
    ASSERT_NE(split, nullptr);
    EXPECT_EQ(split, &pages[2]->layout()->body[1]) << "the first piece";
    EXPECT_EQ(block_text(*split), "split ");
    auto blocks = story_blocks(body_at({ 0 }), pages);
    ASSERT_TRUE(blocks);
    // The last argument is the path's depth, counted from 0: 1 for two steps here, 4 for the five
    // steps in the cut row's test. Step 1 of the split paragraph is a line of its second piece,
    // since the lines of both pieces are numbered through.
    auto const* first_line = block_at_path(*blocks, body_at({ 4, 0 }).path, 0, 1);
    auto const* second_line = block_at_path(*blocks, body_at({ 4, 1 }).path, 0, 1);
    ASSERT_TRUE(first_line && second_line);
    EXPECT_EQ(lines_text(std::span(first_line, 1)) + lines_text(std::span(second_line, 1)), "split \nend\n");
    EXPECT_EQ(block_text(*layout_block(body_at({ 5 }), pages)), "after");
    EXPECT_EQ(block_text(*layout_block(body_at({ 1 }), pages)), "second") << "comment blocks take no index";
    // The empty block holds index 0 in the table's container, so the next one is at 1, unlike a
    // comment block in the body, which takes no index.
    EXPECT_EQ(block_text(*layout_block(body_at({ 2, 1, 0, 0 }), pages)), "cell");
    // The nine body blocks less the comment, with the two pieces of paragraph 7 as one, take the
    // indices 0 to 6.
    EXPECT_EQ(layout_block(body_at({ 7 }), pages), nullptr);
}

// A table over two pages whose second row is cut at the first page's foot: each of its cells
// split, the second cell's last paragraph on the first page too, the rest of each cell on the
// next page. Each paragraph is found at the path the canvas gives it, and paragraph navigation
// meets them in order.
TEST(PageQueries, TheCellsOfARowCutAtAPagesFootAreFoundOnBothPages)
{
    float const foot = top_of(0) + 860;
    float const top = top_of(1);
    std::vector<PageLayout> built;
    built.push_back(page(0, { container(10, {
        container(20, { container(21, { paragraph(1, { line(U"one", 0, foot - 40) }) }), container(22, { paragraph(2, { line(U"uno", 300, foot - 40) }) }) }),
        container(30, { container(31, { paragraph(3, { line(U"left", 0, foot - 20) }) }, true),
            container(32, { paragraph(4, { line(U"top", 300, foot - 20) }), paragraph(5, { line(U"tail", 300, foot) }, true) }, true) }, true),
    }, true) }));
    // The left cell has no text left over, yet its empty piece is there and keeps the second cell
    // at index 1 of the row. Ids 10, 30, 31, 32 and 5 come again and join the pieces above, so row
    // 40 is at index 2, not 3.
    built.push_back(page(1, { container(10, {
        container(30, { container(31, {}), container(32, { paragraph(5, { line(U"more", 300, top) }), paragraph(6, { line(U"end", 300, top + 20) }) }) }),
        container(40, { container(41, { paragraph(7, { line(U"last", 0, top + 40) }) }), container(42, { paragraph(8, { line(U"fin", 300, top + 40) }) }) }),
    }) }));
    auto pages = shared(std::move(built));
    struct Case {
        Cursor at;
        // The text of the paragraph's first piece: "tail" without the "more" of the next page.
        char const* text;
    };
    // Every paragraph, in order.
    Case const cases[] = {
        { body_at({ 0, 0, 0, 0 }), "one" },
        { body_at({ 0, 0, 1, 0 }), "uno" },
        { body_at({ 0, 1, 0, 0 }), "left" },
        { body_at({ 0, 1, 1, 0 }), "top" },
        { body_at({ 0, 1, 1, 1 }), "tail" },
        { body_at({ 0, 1, 1, 2 }), "end" },
        { body_at({ 0, 2, 0, 0 }), "last" },
        { body_at({ 0, 2, 1, 0 }), "fin" },
    };
    // Paragraph navigation goes from each paragraph to the next and back, through the cut row.
    auto const blocks = story_blocks(body_at({ 0 }), pages);
    ASSERT_TRUE(blocks);
    for (size_t k = 0; k + 1 < std::size(cases); ++k) {
        Cursor running = body_at({ 0 });
        std::optional<Cursor> next;
        next_block_start(running, *blocks, cases[k].at, next);
        EXPECT_EQ(next, cases[k + 1].at) << "after " << cases[k].text;
        running = body_at({ 0 });
        std::optional<Cursor> previous;
        previous_block_start(running, *blocks, cases[k + 1].at, previous);
        EXPECT_EQ(previous, cases[k].at) << "before " << cases[k + 1].text;
    }
    // The paths are the ones the canvas gives the lines it builds.
    Canvas canvas;
    canvas.set_pages(pages, rendering::monotonic_now());
    canvas.rebuild_items();
    for (auto const& c : cases) {
        auto const* block = layout_block(c.at, pages);
        ASSERT_NE(block, nullptr) << c.text;
        EXPECT_EQ(block_text(*block), c.text);
        EXPECT_EQ(canvas.layout_block(c.at), block) << c.text;
        auto const items = canvas.items();
        // Matching by text works because no two lines of these pages read the same; with a
        // repeated text the first of them would be found.
        auto const line = std::find_if(items.begin(), items.end(), [&](CanvasItem const& item) { return line_glyphs_text(item.glyphs) == c.text; });
        ASSERT_NE(line, items.end()) << c.text;
        EXPECT_EQ(line->cursor.path, c.at.path) << c.text;
    }
    // The left cell has one paragraph, its empty piece adding none; the second has three, at 0 to
    // 2: top, tail and end.
    EXPECT_EQ(layout_block(body_at({ 0, 1, 0, 1 }), pages), nullptr);
    EXPECT_EQ(layout_block(body_at({ 0, 1, 1, 3 }), pages), nullptr);
    // The paragraph over both pages joins its lines; the cut cell, its paragraphs.
    EXPECT_EQ(lines_text(std::span(block_at_path(*story_blocks(body_at({ 0 }), pages), body_at({ 0, 1, 1, 1, 1 }).path, 0, 4), 1)), "more\n");
    auto const* cell = layout_block(body_at({ 0, 1, 1 }), pages);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->block_id, 32u);
    EXPECT_EQ(cell, &pages[0]->layout()->body[0].children[1].children[1]) << "the first piece";
}

TEST(PageQueries, PageOfPointer)
{
    auto pages = five_pages();
    // Pages count from 1 here, and a split paragraph answers with its first piece: it starts on
    // pages[2], so 3.
    EXPECT_EQ(page_of_pointer(pages, body_at({ 4 })), 3u);
    EXPECT_EQ(page_of_pointer(pages, body_at({ 5 })), 4u);
    EXPECT_EQ(page_of_pointer(pages, body_at({ 2, 1, 0, 0 })), 2u);
    EXPECT_EQ(page_of_pointer(pages, body_at({ 2 })), std::nullopt) << "a table is no element block";
    EXPECT_EQ(page_of_pointer(pages, Cursor::start_of(Story::header(HeaderFooterRef::on_page(2)))), std::nullopt);
}

TEST(PageQueries, StoryBlocks)
{
    auto pages = five_pages();
    auto header = [&](uint64_t page) { return story_blocks(Cursor::start_of(Story::header(HeaderFooterRef::on_page(page))), pages); };
    ASSERT_TRUE(header(0));
    // Page 0 is answered like page 1; page 5 is pages[4], and page 9 lies past the five pages.
    EXPECT_EQ(*header(0), *header(1));
    EXPECT_EQ(header(1)->front(), &pages[0]->layout()->header[0]);
    EXPECT_EQ(header(5)->front(), &pages[4]->layout()->header[0]);
    EXPECT_FALSE(header(9));
    EXPECT_FALSE(story_blocks(Cursor::start_of(Story::header(HeaderFooterRef::from_id("rId1"))), pages));
    auto comment_blocks = story_blocks(Cursor::start_of(Story::comment(0)), pages);
    ASSERT_TRUE(comment_blocks);
    EXPECT_EQ(block_text(*comment_blocks->front()), "note");
    EXPECT_FALSE(story_blocks(Cursor::start_of(Story::comment(1)), pages));
    // Pieces are counted here, not indices: nine body blocks less the comment, with paragraph 7
    // twice.
    EXPECT_EQ(story_blocks(body_at({ 0 }), pages)->size(), 8u);
}

TEST(PageQueries, NoteAreasShowTheirNotes)
{
    PageLayout first = page(0, {});
    // An area without an id, like the separator here, belongs to no note; the areas of note 1 are
    // matched by id over both pages.
    first.footnotes.push_back(rendering::NoteLayout { { paragraph(50, { line(U"sep", 0, 800) }) }, std::nullopt, Rect {} });
    first.footnotes.push_back(rendering::NoteLayout { { paragraph(51, { line(U"one", 0, 820) }, true) }, 1, Rect {} });
    PageLayout second = page(1, {});
    second.footnotes.push_back(rendering::NoteLayout { { paragraph(51, { line(U"more", 0, 1720) }) }, 1, Rect {} });
    second.endnotes.push_back(rendering::NoteLayout { { paragraph(60, { line(U"end", 0, 1760) }) }, 4, Rect {} });
    auto pages = shared({ std::move(first), std::move(second) });
    auto note = story_blocks(Cursor::start_of(Story::footnote(1)), pages);
    ASSERT_TRUE(note);
    EXPECT_EQ(note->size(), 2u) << "the areas of both pages";
    EXPECT_EQ(block_text(*layout_block(Cursor::start_of(Story::footnote(1)), pages)), "one");
    EXPECT_EQ(block_text(*layout_block(Cursor::start_of(Story::endnote(4)), pages)), "end");
    // Footnote and endnote ids are kept apart: 1 exists as a footnote and gives nothing as an
    // endnote.
    EXPECT_FALSE(story_blocks(Cursor::start_of(Story::endnote(1)), pages));
}

TEST(PageQueries, HitTestFindsTheDeepestContainer)
{
    auto pages = five_pages();
    auto const& table = pages[1]->layout()->body[0];
    // The line covers x 20 to 60 and y 40 to 60 of its page, and the containers around it have the
    // same rect. The point (25, 45) lies in 10, 11 and 12, and the innermost answers; x 500 is
    // outside the outermost.
    auto const* cell = hit_test(table, 25, top_of(1) + 45);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->block_id, 12u);
    EXPECT_EQ(hit_test(table, 500, top_of(1) + 45), nullptr);
    // A paragraph inside a container is not entered: the container answers.
    auto group = container(20, { paragraph(21, { line(U"text", 0, 0) }) });
    EXPECT_EQ(hit_test(group, 5, 5), &group);
}

TEST(PageQueries, BlockStartsForParagraphNavigation)
{
    std::vector<PageLayout> built;
    built.push_back(page(0, { paragraph(1, { line(U"a", 0, 0), line(U"b", 0, 20) }, true) }));
    built.push_back(page(1, { paragraph(1, { line(U"c", 0, 920) }), paragraph(3, { line(U"x", 0, 940) }), paragraph(2, { line(U"d", 0, 960) }, true) }));
    built.push_back(page(2, { paragraph(2, { line(U"e", 0, 1840) }), paragraph(5, { line(U"f", 0, 1860) }) }));
    auto pages = shared(std::move(built));
    auto blocks = *story_blocks(body_at({ 0 }), pages);

    // Indices: 0 (split over pages 1 and 2), 1, 2 (split over pages 2 and 3), 3.
    auto next = [&](Cursor target) {
        Cursor running = body_at({ 0 });
        std::optional<Cursor> result;
        next_block_start(running, blocks, target, result);
        return result;
    };
    auto previous = [&](Cursor target) {
        Cursor running = body_at({ 0 });
        std::optional<Cursor> result;
        previous_block_start(running, blocks, target, result);
        return result;
    };
    // The step forward goes to the start of the following paragraph, whether the caret is at the
    // start of its own or inside it, and passes over the second piece of a split one.
    EXPECT_EQ(next(body_at({ 0 }, 1)), body_at({ 1 }));
    EXPECT_EQ(next(body_at({ 1 }, 0)), body_at({ 2 }));
    EXPECT_EQ(next(body_at({ 2 }, 0)), body_at({ 3 }));
    EXPECT_EQ(next(body_at({ 3 }, 0)), std::nullopt);
    // Inside a paragraph the step back goes to its start; at the start it goes to the paragraph
    // before, and from the first there is nowhere to go.
    EXPECT_EQ(previous(body_at({ 2 }, 1)), body_at({ 2 }));
    EXPECT_EQ(previous(body_at({ 2 }, 0)), body_at({ 1 }));
    EXPECT_EQ(previous(body_at({ 0 }, 0)), std::nullopt);
}

TEST(PageQueries, TextOfLinesAndBlocks)
{
    auto block = paragraph(1, { line(U"ab#", 0, 0), line(U"cd$", 0, 20) });
    // The paragraph mark is left out of the text, the list label is kept. A block's lines are
    // joined without a break, while lines_text ends each with a newline.
    EXPECT_EQ(block_text(block), "ab#cd");
    EXPECT_EQ(lines_text(block.children), "ab#\ncd\n");
    EXPECT_EQ(line_glyphs_text(block.children[0].glyphs), "ab#");
    auto pages = five_pages();
    EXPECT_EQ(page_line_count(*pages[0]->layout()), page_lines(*pages[0]->layout()).size());
    // Nine body lines, the comment's among them, and five headers make 14. Their glyphs are 15, 4,
    // 12, 8 and 4 by page, 43 in all, and 20 more in the headers.
    EXPECT_EQ(pages_lines(pages).size(), 14u);
    EXPECT_EQ(pages_glyphs(pages).size(), 63u);
}

TEST(PageQueries, TransformMovesAndScales)
{
    // Scaled first, then moved: 1 * 2 + 10 = 12, where moving first would give 22.
    EXPECT_EQ(transformed(Rect { 1, 1, 2, 2 }, Vec2 { 10, 0 }, 2), (Rect { 12, 2, 14, 4 }));
    auto block = paragraph(1, { line(U"ab", 1, 1) });
    transform(block, Vec2 { 10, 0 }, 2);
    EXPECT_EQ(block.rect, (Rect { 12, 2, 52, 42 }));
    EXPECT_EQ(block.children[0].glyphs[1].rect, (Rect { 32, 2, 52, 42 }));

    PageLayout moved = page(0, { paragraph(1, { line(U"x", 0, 0) }) });
    moved.header.push_back(paragraph(2, { line(U"h", 0, 0) }));
    transform(moved, Vec2 { 0, 5 }, 1);
    EXPECT_EQ(moved.body[0].rect.min_y, 5);
    EXPECT_EQ(moved.header[0].rect.min_y, 0) << "header blocks keep their coordinates";
    EXPECT_EQ(moved.page_rect, (Rect { 0, 5, 600, 905 }));
}

TEST(PageQueries, ParagraphRecordsBecomeElementBlocks)
{
    ParagraphRecord record;
    push_line(record, line(U"ab", 0, 0));
    LayoutBlock odd = line(U"c", 5, 20);
    // A NaN edge must not spoil the record: max_x stays 20 from the first line, while the line's
    // bottom edge still takes max_y to 40.
    odd.rect.max_x = std::numeric_limits<float>::quiet_NaN();
    push_line(record, std::move(odd));
    EXPECT_EQ(record.rect, (Rect { 0, 0, 20, 40 }));
    std::vector<LayoutBlock> blocks;
    std::vector<ParagraphRecord> records;
    records.push_back(std::move(record));
    extend_items(blocks, std::move(records));
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0].kind, LayoutBlockKind::Paragraph);
    EXPECT_EQ(block_text(blocks[0]), "abc");
}
