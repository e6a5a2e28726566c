// A canvas builds a page's items when a query or a painter first needs them. Every query over
// pages not built yet answers as on a canvas whose every page is built, and builds only the
// pages it reads.

#include "CursorFixture.h"
#include "PageFixture.h"

#include "cursor/Canvas.h"
#include "rendering/DocumentLayout.h"
#include "rendering/LayoutContext.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace quarvel;
using namespace quarvel::cursor;
using namespace quarvel::cursor::test;

namespace {

Canvas counted(std::vector<SharedPage> const& pages)
{
    Canvas canvas;
    canvas.set_pages(pages, rendering::monotonic_now());
    canvas.rebuild_items();
    return canvas;
}

std::string describe(Cursor const& cursor)
{
    std::string text = std::to_string(static_cast<int>(cursor.container.kind)) + ":" + std::to_string(cursor.container.id) + ":"
        + std::to_string(cursor.container.header_footer.page) + " s" + std::to_string(cursor.section_i) + " p";
    for (auto offset : cursor.path.used())
        text += std::to_string(offset) + ".";
    text += " c" + std::to_string(cursor.char_i) + (cursor.is_after_character ? " after" : "");
    if (cursor.border)
        text += " border" + std::to_string(static_cast<int>(*cursor.border));
    return text;
}

std::string describe(std::optional<Cursor> const& cursor)
{
    return cursor ? describe(*cursor) : "none";
}

std::string describe(std::optional<Rect> const& rect)
{
    if (!rect)
        return "none";
    return std::to_string(rect->min_x) + "," + std::to_string(rect->min_y) + "," + std::to_string(rect->max_x) + "," + std::to_string(rect->max_y);
}

std::string describe(std::optional<size_t> const& index)
{
    return index ? std::to_string(*index) : "none";
}

std::string describe(Selection const& selection)
{
    return describe(selection.primary) + " / " + describe(selection.secondary) + (selection.active ? " active" : "");
}

// The cursors a query is asked about: before and after every glyph entry of every item, from
// a canvas whose pages are all built.
std::vector<Cursor> every_cursor(Canvas const& built)
{
    std::vector<Cursor> cursors;
    for (auto const& item : built.items()) {
        for (size_t g = 0; g <= item.glyphs.size(); ++g) {
            cursors.push_back(item.glyph_cursor(g));
            Cursor after = item.glyph_cursor(g);
            after.is_after_character = true;
            cursors.push_back(after);
        }
    }
    return cursors;
}

std::vector<Story> every_story(Canvas const& built)
{
    std::vector<Story> stories;
    for (auto const& item : built.items()) {
        if (std::find(stories.begin(), stories.end(), item.cursor.container) == stories.end())
            stories.push_back(item.cursor.container);
    }
    return stories;
}

struct Query {
    char const* what;
    // The answers of the canvas to the query over every cursor (or point) of the document.
    std::function<std::vector<std::string>(Canvas const&, std::vector<Cursor> const&, std::vector<Story> const&)> answers;
};

std::vector<Query> const& queries()
{
    static std::vector<Query> const table = {
        { "items", [](Canvas const& canvas, auto const&, auto const&) { return std::vector<std::string> { canvas.dump() }; } },
        { "locate",
            [](Canvas const& canvas, std::vector<Cursor> const& cursors, auto const&) {
                std::vector<std::string> out;
                for (auto const& cursor : cursors) {
                    auto at = canvas.locate(cursor);
                    out.push_back(at ? std::to_string(at->item) + "/" + std::to_string(at->glyph) : "none");
                }
                return out;
            } },
        { "caret rectangle",
            [](Canvas const& canvas, std::vector<Cursor> const& cursors, auto const&) {
                std::vector<std::string> out;
                for (auto const& cursor : cursors)
                    out.push_back(describe(canvas.caret_rect(cursor)));
                return out;
            } },
        { "steps back and forward",
            [](Canvas const& canvas, std::vector<Cursor> const& cursors, auto const&) {
                std::vector<std::string> out;
                for (auto const& cursor : cursors) {
                    Cursor back = cursor;
                    Cursor forward = cursor;
                    canvas.step_back(back);
                    canvas.step_forward(forward);
                    out.push_back(describe(back) + " | " + describe(forward));
                }
                return out;
            } },
        { "words",
            [](Canvas const& canvas, std::vector<Cursor> const& cursors, auto const&) {
                std::vector<std::string> out;
                for (auto const& cursor : cursors) {
                    Selection word { cursor, cursor };
                    canvas.select_word_at(word);
                    out.push_back(describe(canvas.next_word_boundary(cursor)) + " | " + describe(word));
                }
                return out;
            } },
        { "paragraph selection",
            [](Canvas const& canvas, std::vector<Cursor> const& cursors, auto const&) {
                std::vector<std::string> out;
                for (auto const& cursor : cursors) {
                    Selection paragraph { cursor, cursor };
                    canvas.select_paragraph_at(paragraph);
                    out.push_back(describe(paragraph) + " \"" + canvas.selected_text(paragraph) + "\"");
                }
                return out;
            } },
        { "selected text across pages",
            [](Canvas const& canvas, std::vector<Cursor> const& cursors, auto const&) {
                std::vector<std::string> out;
                // From a few cursors to every tenth one after them.
                for (size_t a = 0; a < cursors.size(); a += std::max<size_t>(1, cursors.size() / 5)) {
                    for (size_t b = a; b < cursors.size(); b += 10) {
                        if (cursors[a].container == cursors[b].container)
                            out.push_back(canvas.selected_text(Selection { cursors[b], cursors[a], false, false, true }));
                    }
                }
                return out;
            } },
        { "stories: ends, first, previous and next items",
            [](Canvas const& canvas, auto const&, std::vector<Story> const& stories) {
                std::vector<std::string> out;
                for (auto const& story : stories) {
                    out.push_back(describe(canvas.story_end(Cursor::start_of(story))) + " first " + describe(canvas.first_item_of_story(story)));
                    for (size_t i = 0; i <= canvas.item_count(); ++i)
                        out.push_back(describe(canvas.previous_item_of_story(i, story)) + " " + describe(canvas.next_item_of_story(i, story)));
                }
                return out;
            } },
        { "points",
            [](Canvas const& canvas, auto const&, auto const&) {
                std::vector<std::string> out;
                float const bottom = canvas.pages().back()->page_rect.max_y;
                for (float y = -30; y < bottom + 30; y += 23) {
                    for (float x = -20; x < 640; x += 47) {
                        Rect const clip { x - 100, y - 100, x + 100, y + 100 };
                        out.push_back(describe(canvas.pointer_at_point(x, y)) + " | " + describe(canvas.position_at_point(clip, x, y)));
                    }
                }
                return out;
            } },
        { "glyph numbers and pages in view",
            [](Canvas const& canvas, auto const&, auto const&) {
                std::vector<std::string> out;
                for (size_t i = 0; i <= canvas.item_count(); ++i)
                    out.push_back(std::to_string(canvas.glyphs_before(i)));
                float const bottom = canvas.pages().back()->page_rect.max_y;
                for (float y = -500; y < bottom + 500; y += 311) {
                    auto range = canvas.items_of_pages_in_view(Rect { 0, y, 600, y + 700 });
                    out.push_back(std::to_string(range.first) + "-" + std::to_string(range.end));
                }
                return out;
            } },
    };
    return table;
}

void expect_lazy_answers_as_built(std::vector<SharedPage> const& pages, std::string const& document)
{
    ASSERT_FALSE(pages.empty()) << document;
    Canvas built = counted(pages);
    (void)built.dump();
    ASSERT_EQ(built.built_pages(), pages.size()) << document;
    auto const cursors = every_cursor(built);
    auto const stories = every_story(built);
    for (auto const& [what, answers] : queries()) {
        Canvas lazy = counted(pages);
        ASSERT_EQ(lazy.built_pages(), 0u) << document << ": counted, nothing built";
        EXPECT_EQ(lazy.item_count(), built.item_count()) << document;
        EXPECT_EQ(answers(lazy, cursors, stories), answers(built, cursors, stories)) << document << ", " << what;
    }
}

// Four pages with a header and a footer each, a paragraph and a table row split over pages, a
// comment and a footnote area.
std::vector<SharedPage> hand_made_pages()
{
    std::vector<PageLayout> pages;
    auto with_parts = [](PageLayout page, size_t n) {
        float const top = top_of(n);
        page.header = { paragraph(100, { line(U"Header " + std::u32string(1, U'0' + static_cast<char32_t>(n)), 0, top + 10) }) };
        page.header_rect = union_of(page.header);
        page.footer = { paragraph(101, { line(U"Footer", 0, top + 870) }) };
        page.footer_rect = union_of(page.footer);
        return page;
    };
    pages.push_back(with_parts(page(0, { paragraph(1, { line(U"first words", 0, 40), line(U"of a clause", 0, 60) }), paragraph(2, { line(U"split, ", 0, 840) }, true) }), 0));
    PageLayout second = page(1, { paragraph(2, { line(U"over pages.", 0, top_of(1) + 40) }), comment(7, { paragraph(3, { line(U"a comment", 300, top_of(1) + 40) }) }),
                                    container(4, { container(5, { paragraph(6, { line(U"cell one", 0, top_of(1) + 80) }), paragraph(7, { line(U"cell, split ", 0, top_of(1) + 840) }, true) }, true) }, true) });
    rendering::NoteLayout note;
    note.note_id = 3;
    note.blocks = { paragraph(8, { line(U"A footnote.", 0, top_of(1) + 800) }) };
    note.rect = union_of(note.blocks);
    second.footnotes.push_back(std::move(note));
    pages.push_back(with_parts(std::move(second), 1));
    pages.push_back(with_parts(page(2, { container(4, { container(5, { paragraph(7, { line(U"goes on", 0, top_of(2) + 40) }) }) }), paragraph(9, { line(U"after the table", 0, top_of(2) + 80) }) }), 2));
    pages.push_back(with_parts(page(3, { empty_block(), paragraph(10, { line(U"last page", 0, top_of(3) + 40), line(U"ends here", 0, top_of(3) + 60) }) }), 3));
    return shared(std::move(pages));
}

std::vector<SharedPage> laid_out(char const* corpus_file)
{
    auto document = open_corpus_document(corpus_file);
    if (!document)
        return {};
    Canvas canvas;
    rendering::LayoutContext context = rendering::LayoutContext::with_builtin_fonts();
    rendering::DocumentLayout layout;
    rendering::LayoutPackage::update_until_paginated(context, layout, *document, canvas, 2048);
    return std::vector<SharedPage>(canvas.pages().begin(), canvas.pages().end());
}

}

TEST(LazyCanvas, QueriesOverPagesNotBuiltAnswerAsOverPagesBuilt)
{
    expect_lazy_answers_as_built(hand_made_pages(), "hand-made pages");
}

TEST(LazyCanvas, QueriesOverLaidOutDocumentsAnswerAsOverPagesBuilt)
{
    // Footnotes, endnotes, tables over pages, comments.
    size_t pages = 0;
    for (char const* file : { "poi/form_footnotes.docx", "mammoth/endnotes.docx", "python-docx/features_steps_test_files_tbl-props.docx", "pandoc/notes.docx", "poi/bug57031.docx" }) {
        auto const laid = laid_out(file);
        pages += laid.size();
        expect_lazy_answers_as_built(laid, file);
    }
    EXPECT_GE(pages, 10u) << "documents over several pages";
}

TEST(LazyCanvas, AQueryBuildsOnlyThePagesItReads)
{
    auto const pages = hand_made_pages();
    struct Case {
        char const* what;
        std::function<void(Canvas const&)> query;
        size_t built;
    };
    Case const cases[] = {
        { "counting", [](Canvas const&) {}, 0 },
        { "the total of glyph entries", [](Canvas const& canvas) { (void)canvas.glyphs_before(canvas.item_count()); }, 0 },
        { "the items of the pages in view", [](Canvas const& canvas) { (void)canvas.items_of_pages_in_view(Rect { 0, top_of(2), 600, top_of(2) + 100 }); }, 0 },
        { "reading the items in view", [](Canvas const& canvas) {
             auto range = canvas.items_of_pages_in_view(Rect { 0, top_of(2), 600, top_of(2) + 100 });
             for (size_t i = range.first; i < range.end; ++i)
                 (void)canvas.item(i);
         },
            1 },
        { "the caret on the last page", [](Canvas const& canvas) { (void)canvas.caret_rect(body_at({ 5 }, 3)); }, 1 },
        // The empty block before it shows no line: the first item answers, as on a built canvas.
        { "the caret in an element without lines", [](Canvas const& canvas) { EXPECT_EQ(canvas.locate(body_at({ 4 })), CanvasLocation {}); }, 0 },
        { "the caret in a paragraph over two pages", [](Canvas const& canvas) { (void)canvas.caret_rect(body_at({ 1 }, 9)); }, 2 },
        { "the caret in the continued cell", [](Canvas const& canvas) { (void)canvas.caret_rect(body_at({ 2, 0, 1 }, 13)); }, 2 },
        { "the caret in the footnote", [](Canvas const& canvas) { (void)canvas.caret_rect(Cursor::start_of(Story::footnote(3))); }, 1 },
        { "the caret in the third page's header", [](Canvas const& canvas) { (void)canvas.caret_rect(Cursor::start_of(Story::header(HeaderFooterRef::on_page(3, docx::PageInSection::Later)))); }, 1 },
        { "the end of the body", [](Canvas const& canvas) { (void)canvas.story_end(Cursor::start_of(Story::body())); }, 1 },
        { "the line above the last page's first", [](Canvas const& canvas) { (void)canvas.previous_item_of_story(canvas.locate(body_at({ 5 }))->item, Story::body()); }, 2 },
        { "a click on the second page", [](Canvas const& canvas) { (void)canvas.pointer_at_point(20, top_of(1) + 50); }, 1 },
    };
    for (auto const& [what, query, built] : cases) {
        Canvas canvas = counted(pages);
        query(canvas);
        EXPECT_EQ(canvas.built_pages(), built) << what;
    }
}

TEST(LazyCanvas, PagesTakenOverKeepTheirItemsAndChangedOnesAreBuiltWhenRead)
{
    auto const pages = hand_made_pages();
    Canvas canvas = counted(pages);
    (void)canvas.caret_rect(body_at({ 0 }));
    (void)canvas.caret_rect(body_at({ 5 }));
    ASSERT_EQ(canvas.built_pages(), 2u);
    // The third page laid out again: the first and the last are taken over as built.
    auto changed = pages;
    PageLayout third = *pages[2];
    third.body[1] = paragraph(9, { line(U"after the tables", 0, top_of(2) + 80) });
    changed[2] = std::make_shared<PageLayout const>(std::move(third));
    canvas.set_pages(changed, rendering::monotonic_now());
    canvas.rebuild_items();
    EXPECT_EQ(canvas.reused_pages(), 3u);
    EXPECT_EQ(canvas.built_pages(), 2u);
    expect_lazy_answers_as_built(changed, "the third page changed");
    Canvas fresh = counted(changed);
    EXPECT_EQ(canvas.dump(), fresh.dump());
}
