// A canvas builds a page's items when a query or a painter first needs them. Every query over
// pages not built yet answers as on a canvas whose every page is built, and builds only the
// pages it reads.

#include "CursorFixture.h"
#include "PageFixture.h"
#include "SyntheticPages.h"

#include "cursor/Canvas.h"
#include "cursor/PageQueries.h"
#include "docx/core/PartReader.h"
#include "docx/elements/run/T.h"
#include "docx/parts/NewDocument.h"
#include "rendering/DocumentLayout.h"
#include "rendering/LayoutContext.h"
#include "rendering/LayoutDump.h"
#include "support/FirstText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <tuple>
#include <thread>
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

namespace {

// Each page's count (its items, glyph entries and the stories it shows) is what building its
// items gives, and the same as a count of its blocks where they lie (pages replaced one by one
// are counted again so).
void expect_counts_as_built(std::vector<SharedPage> const& pages, std::string const& what)
{
    Canvas canvas = counted(pages);
    size_t const count = canvas.counted_pages();
    ASSERT_EQ(count, pages.size()) << what;
    std::vector<size_t> items(count, 0);
    std::vector<size_t> glyphs(count, 0);
    std::vector<Story> stories;
    std::vector<size_t> first_of_story;
    size_t index = 0;
    for (size_t p = 0; p < count; ++p) {
        canvas.for_each_item_of_page(p, [&](CanvasItem const& item) {
            ++items[p];
            glyphs[p] += item.glyphs.size();
            if (std::find(stories.begin(), stories.end(), item.cursor.container) == stories.end()) {
                stories.push_back(item.cursor.container);
                first_of_story.push_back(index);
            }
            ++index;
        });
    }
    std::vector<size_t> counted_items(count, 0);
    for (size_t i = 0; i < canvas.item_count(); ++i)
        ++counted_items[canvas.page_of_item(i)];
    EXPECT_EQ(counted_items, items) << what;
    std::vector<size_t> counted_glyphs;
    for (size_t p = 0; p < count; ++p)
        counted_glyphs.push_back(canvas.page_glyphs(p));
    EXPECT_EQ(counted_glyphs, glyphs) << what;
    for (size_t k = 0; k < stories.size(); ++k)
        EXPECT_EQ(describe(canvas.first_item_of_story(stories[k])), describe(std::optional<size_t>(first_of_story[k]))) << what << ", story " << k;

    // A few pages at a time, so that they are counted again where they stand.
    Canvas recounted = counted(pages);
    constexpr size_t few = 40;
    for (size_t from = 0; from < count; from += few) {
        size_t const to = std::min(count, from + few);
        for (size_t p = from; p < to; ++p)
            recounted.replace_page(p, std::make_shared<rendering::RenderedPage const>(PageLayout(*pages[p]->layout())), rendering::monotonic_now());
        recounted.rebuild_changed_items();
        EXPECT_EQ(recounted.reused_pages(), count - (to - from)) << what << ": pages " << from << " to " << to << " counted again where they stand";
    }
    ASSERT_EQ(recounted.item_count(), canvas.item_count()) << what;
    for (size_t p = 0; p < count; ++p)
        EXPECT_EQ(recounted.page_glyphs(p), canvas.page_glyphs(p)) << what << ", page " << p;
    EXPECT_EQ(recounted.dump(), canvas.dump()) << what;
}

// A page whose blocks nest deeper than a count copies them: comments, which start their own
// paths, let its deepest line be reached.
std::vector<SharedPage> deeply_nested_pages()
{
    LayoutBlock inner = paragraph(900, { line(U"deep down", 0, 100) });
    uint32_t id = 1000;
    for (size_t level = 0; level < 70; ++level) {
        if (level % 18 == 17)
            inner = comment(static_cast<int64_t>(level), { std::move(inner) });
        else
            inner = container(id++, { std::move(inner) });
    }
    std::vector<PageLayout> pages;
    pages.push_back(page(0, { paragraph(1, { line(U"on top", 0, 40) }), std::move(inner), paragraph(2, { line(U"after it", 0, 200) }) }));
    pages.push_back(page(1, { paragraph(3, { line(U"next page", 0, top_of(1) + 40) }) }));
    return shared(std::move(pages));
}

}

TEST(LazyCanvas, EveryPageCountsWhatItsItemsHold)
{
    expect_counts_as_built(hand_made_pages(), "hand-made pages");
    auto const deep = deeply_nested_pages();
    expect_counts_as_built(deep, "deeply nested blocks");
    EXPECT_NE(counted(deep).dump().find("deep down"), std::string::npos) << "the deepest line is an item";
    // Enough pages to be copied on several threads: tables of a long document.
    auto document = open_corpus_document("poi/bug65649.docx");
    ASSERT_TRUE(document);
    auto pages = synthetic_pages(*document, 80, 91);
    ASSERT_GE(pages.size(), 100u);
    expect_counts_as_built(pages, "bug65649");
    // After edits: a line added to a page in a table's rows, and a page's blocks dropped.
    PageLayout changed = *pages[40]->layout();
    changed.body.push_back(paragraph(77777, { line(U"added", 0, changed.page_rect.min_y + 880) }));
    pages[40] = std::make_shared<rendering::RenderedPage const>(std::move(changed));
    PageLayout emptied = *pages[90]->layout();
    emptied.body.clear();
    pages[90] = std::make_shared<rendering::RenderedPage const>(std::move(emptied));
    expect_counts_as_built(pages, "bug65649 edited");
    for (char const* file : { "poi/form_footnotes.docx", "mammoth/endnotes.docx", "pandoc/notes.docx", "poi/bug57031.docx" })
        expect_counts_as_built(laid_out(file), file);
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
        // Its second page goes on with it from before the character: the first is not built.
        { "the caret in a paragraph over two pages", [](Canvas const& canvas) { (void)canvas.caret_rect(body_at({ 1 }, 9)); }, 1 },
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

// One paragraph over a hundred pages: the caret at any of its characters builds the page that
// shows it (and the one before, when the character starts a page), never the pages before,
// and stands where it stands on a canvas built whole, wherever it was found last.
TEST(LazyCanvas, TheCaretInAParagraphOfAHundredPagesBuildsOnlyItsPage)
{
    constexpr size_t line_length = 40;
    constexpr size_t lines_per_page = 3;
    constexpr size_t characters = line_length * lines_per_page * 100;
    auto const pages = synthetic_pages(make_document("<w:p><w:r><w:t>" + std::string(characters, 'a') + "</w:t></w:r></w:p>"), line_length, lines_per_page);
    ASSERT_EQ(pages.size(), 100u);
    Canvas built = counted(pages);
    (void)built.dump();
    struct Case {
        uint64_t character;
        size_t built;
    };
    size_t constexpr per_page = line_length * lines_per_page;
    Case const cases[] = { { characters - 1, 1 }, { per_page * 50 + 7, 1 }, { per_page * 50, 2 }, { 3, 1 }, { per_page - 1, 1 }, { per_page * 99 + 1, 1 } };
    Canvas walked = counted(pages);
    for (auto const [character, pages_built] : cases) {
        Cursor const caret = body_at({ 0 }, character);
        Canvas lazy = counted(pages);
        EXPECT_EQ(lazy.locate(caret), built.locate(caret)) << character;
        EXPECT_EQ(lazy.built_pages(), pages_built) << character;
        // From where the last caret was found, as the frames ask.
        EXPECT_EQ(walked.locate(caret), built.locate(caret)) << character << ", after the others";
        EXPECT_EQ(walked.caret_rect(caret), built.caret_rect(caret)) << character;
    }
}

TEST(LazyCanvas, PagesTakenOverKeepTheirItemsAndChangedOnesAreBuiltWhenRead)
{
    auto const pages = hand_made_pages();
    Canvas canvas = counted(pages);
    (void)canvas.caret_rect(body_at({ 0 }));
    (void)canvas.caret_rect(body_at({ 5 }));
    ASSERT_EQ(canvas.built_pages(), 2u);
    std::vector<uint64_t> ids;
    for (size_t p = 0; p < canvas.counted_pages(); ++p)
        ids.push_back(canvas.page_items_id(p));
    // The third page laid out again: the first and the last are taken over as built.
    auto changed = pages;
    PageLayout third = *pages[2]->layout();
    third.body[1] = paragraph(9, { line(U"after the tables", 0, top_of(2) + 80) });
    changed[2] = std::make_shared<rendering::RenderedPage const>(std::move(third));
    canvas.set_pages(changed, rendering::monotonic_now());
    canvas.rebuild_items();
    EXPECT_EQ(canvas.reused_pages(), 3u);
    EXPECT_EQ(canvas.built_pages(), 2u);
    // Walks know the pages taken over by their names; the page counted again has a new one.
    ASSERT_EQ(canvas.counted_pages(), ids.size());
    for (size_t p = 0; p < ids.size(); ++p) {
        if (p == 2)
            EXPECT_NE(canvas.page_items_id(p), ids[p]);
        else
            EXPECT_EQ(canvas.page_items_id(p), ids[p]) << "page " << p;
    }
    expect_lazy_answers_as_built(changed, "the third page changed");
    Canvas fresh = counted(changed);
    EXPECT_EQ(canvas.dump(), fresh.dump());
    for (size_t p = 0; p < ids.size(); ++p)
        EXPECT_NE(fresh.page_items_id(p), canvas.page_items_id(p)) << "another canvas, page " << p;
}

namespace {

// A corpus document laid out as the application does it, and edited as its editor does.
struct LaidOutDocument {
    docx::Docx document;
    rendering::LayoutContext context = rendering::LayoutContext::with_builtin_fonts();
    rendering::DocumentLayout layout;
    Canvas canvas;

    void update() { rendering::LayoutPackage::update_until_paginated(context, layout, document, canvas, 2048); }

    // Types over the first text of a top-level block; false when it holds none.
    bool type_in(size_t index)
    {
        auto& body = document.document.body.children;
        if (index >= body.size())
            return false;
        auto* text = first_text(body[index]);
        if (!text)
            return false;
        text->text = "Typed " + text->text.str();
        uint64_t section = 0;
        for (size_t i = 0; i < index; ++i)
            section += docx::ends_section(body[i]) ? 1 : 0;
        layout.edit_summary = rendering::EditSummary { {}, {}, { rendering::BlockLocation { StoryKind::Body, {}, section, index } } };
        update();
        return true;
    }

    static docx::T* first_text(docx::Element& element) { return quarvel::test::first_text(element); }
};

std::unique_ptr<LaidOutDocument> lay_out(char const* corpus_file)
{
    auto document = open_corpus_document(corpus_file);
    if (!document)
        return nullptr;
    auto laid = std::make_unique<LaidOutDocument>();
    laid->document = std::move(*document);
    laid->update();
    return laid;
}

// The pages with every one's blocks given, rendered from the pages as they are.
std::vector<SharedPage> rendered_copies(std::span<SharedPage const> pages)
{
    std::vector<SharedPage> copies;
    for (auto const& page : pages)
        copies.push_back(std::make_shared<rendering::RenderedPage const>(PageLayout(*page->layout())));
    return copies;
}

size_t rendered_count(std::span<SharedPage const> pages)
{
    return static_cast<size_t>(std::count_if(pages.begin(), pages.end(), [](SharedPage const& page) { return page->is_rendered(); }));
}

rendering::MonotonicTime after_lifetime(rendering::MonotonicTime from)
{
    return from + Canvas::rendered_page_lifetime;
}

// Lets every page's blocks go: the pages read last are seen read first.
void release_every_page(Canvas& canvas)
{
    auto const now = rendering::monotonic_now();
    (void)canvas.release_unused(now);
    (void)canvas.release_unused(after_lifetime(now));
}

std::string pages_dump(std::span<SharedPage const> pages)
{
    std::vector<PageLayout> layouts;
    for (auto const& page : pages)
        layouts.push_back(*page->transient_layout());
    return rendering::LayoutDump::dump(layouts);
}

// Every query of the table over a canvas of the laid-out pages, none of them rendered when it
// starts, against a canvas of pages whose blocks are all given.
void expect_rendered_when_read_answers_as_rendered(std::span<SharedPage const> pages, std::string const& what)
{
    ASSERT_FALSE(pages.empty()) << what;
    std::vector<SharedPage> const lazy_pages(pages.begin(), pages.end());
    Canvas rendered = counted(rendered_copies(pages));
    auto const cursors = every_cursor(rendered);
    auto const stories = every_story(rendered);
    for (auto const& [query, answers] : queries()) {
        Canvas lazy = counted(lazy_pages);
        release_every_page(lazy);
        ASSERT_EQ(rendered_count(lazy_pages), 0u) << what << ": released before " << query;
        EXPECT_EQ(answers(lazy, cursors, stories), answers(rendered, cursors, stories)) << what << ", " << query;
    }
}

}

TEST(RenderedPages, PagesRenderedWhenReadAnswerAsPagesRenderedInAdvance)
{
    // Footnotes, endnotes, tables over pages, comments; a legal agreement edited near its
    // start and far from it.
    struct Case {
        char const* file;
        // Top-level blocks typed in, in order: from the start, and from the end when negative.
        std::vector<int> edits;
    };
    Case const cases[] = {
        { "poi/form_footnotes.docx", {} },
        { "mammoth/endnotes.docx", {} },
        { "python-docx/features_steps_test_files_tbl-props.docx", { 1 } },
        { "pandoc/notes.docx", {} },
        { "legal/common-paper-design-partner-agreement.docx", { 2, -3 } },
    };
    for (auto const& c : cases) {
        auto laid = lay_out(c.file);
        ASSERT_TRUE(laid) << c.file;
        expect_rendered_when_read_answers_as_rendered(laid->canvas.pages(), c.file);
        for (int edit : c.edits) {
            size_t const blocks = laid->document.document.body.children.size();
            size_t index = edit >= 0 ? static_cast<size_t>(edit) : blocks - static_cast<size_t>(-edit);
            while (index < blocks && !LaidOutDocument::first_text(laid->document.document.body.children[index]))
                ++index;
            ASSERT_TRUE(laid->type_in(index)) << c.file << " block " << index;
            std::string const what = std::string(c.file) + " typed in block " + std::to_string(index);
            expect_rendered_when_read_answers_as_rendered(laid->canvas.pages(), what);
            // As a whole layout of the edited document.
            LaidOutDocument whole;
            whole.document = laid->document.clone();
            whole.update();
            EXPECT_EQ(pages_dump(laid->canvas.pages()), pages_dump(whole.canvas.pages())) << what;
        }
    }
}

// A table over many pages, its header row repeated on each, rows split over page feet: the
// block of each line's paragraph, in a cut row's cells on both of its pages too, is the one a
// walk over every page finds, holds the line (its first piece, for a paragraph that goes on
// from the page before), and is found from the pages of its row alone; a click on a cut row's
// line finds that line, and paragraph navigation meets every paragraph in order.
TEST(RenderedPages, ABlockInALongTableIsFoundOnThePagesOfItsRowAlone)
{
    auto cell = [](std::string const& text) { return "<w:tc><w:tcPr><w:tcW w:w=\"3000\" w:type=\"dxa\"/></w:tcPr>" + text + "</w:tc>"; };
    auto paragraph = [](std::string const& text) { return "<w:p><w:r><w:t xml:space=\"preserve\">" + text + "</w:t></w:r></w:p>"; };
    std::string table = "<w:tbl><w:tblPr><w:tblW w:w=\"6000\" w:type=\"dxa\"/></w:tblPr><w:tblGrid><w:gridCol w:w=\"3000\"/><w:gridCol w:w=\"3000\"/></w:tblGrid>";
    table += "<w:tr><w:trPr><w:tblHeader/></w:trPr>" + cell(paragraph("Item")) + cell(paragraph("Amount")) + "</w:tr>";
    for (int r = 0; r < 300; ++r) {
        std::string amount = paragraph(std::to_string(r * 7) + ",19");
        // Every seventh row is taller: several wrapped paragraphs, which a page's foot may cut.
        if (r % 7 == 3)
            amount += paragraph(std::string(30, 'a') + " " + std::string(30, 'b') + " " + std::string(30, 'c')) + paragraph("Total");
        table += "<w:tr>" + cell(paragraph("Row " + std::to_string(r))) + cell(amount) + "</w:tr>";
    }
    table += "</w:tbl>";
    LaidOutDocument laid;
    laid.document = docx::new_package();
    auto& body = laid.document.document.body.children;
    body.clear();
    body.push_back(docx::parse_fixed_element(paragraph("Before")));
    body.push_back(docx::parse_fixed_element(table));
    body.push_back(docx::parse_fixed_element(paragraph("After")));
    laid.update();
    Canvas& canvas = laid.canvas;
    ASSERT_GE(canvas.pages().size(), 8u);

    // The rows whose lines stand on two pages: cut at a page's foot.
    std::map<uint32_t, std::set<size_t>> pages_of_row;
    for (size_t i = 0; i < canvas.item_count(); ++i) {
        if (canvas.item(i).cursor.path.depth > 0)
            pages_of_row[canvas.item(i).cursor.path.offsets[1]].insert(canvas.page_of_item(i));
    }
    // Per page and line, the paragraph piece that holds it; per paragraph, its first piece.
    std::map<std::tuple<size_t, float, float>, LayoutBlock const*> paragraph_of_line;
    std::map<docx::BlockId, LayoutBlock const*> first_piece;
    for (size_t p = 0; p < canvas.pages().size(); ++p) {
        std::function<void(std::vector<LayoutBlock> const&)> walk = [&](std::vector<LayoutBlock> const& blocks) {
            for (auto const& block : blocks) {
                if (block.kind == LayoutBlockKind::Container && block.repeated)
                    continue;
                if (block.kind == LayoutBlockKind::Paragraph) {
                    first_piece.try_emplace(block.block_id, &block);
                    for (auto const& line : block.children)
                        paragraph_of_line[{ p, line.rect.min_x, line.rect.min_y }] = &block;
                }
                walk(block.children);
            }
        };
        walk(canvas.pages()[p]->layout()->body);
    }
    size_t checked = 0;
    std::vector<size_t> cut_row_lines;
    size_t lines_going_on = 0;
    std::optional<Cursor> last_row;
    for (size_t i = 0; i < canvas.item_count(); ++i) {
        CanvasItem const item = canvas.item(i);
        if (item.cursor.container.kind != StoryKind::Body || item.cursor.path.depth == 0)
            continue;
        size_t const page = canvas.page_of_item(i);
        auto const own = paragraph_of_line.find({ page, item.rect.min_x, item.rect.min_y });
        ASSERT_NE(own, paragraph_of_line.end()) << describe(item.cursor);
        // The line's paragraph: its first piece when it goes on from an earlier page.
        auto const* block = canvas.layout_block(item.cursor);
        EXPECT_EQ(block, cursor::layout_block(item.cursor, canvas.pages())) << describe(item.cursor);
        ASSERT_NE(block, nullptr) << describe(item.cursor);
        EXPECT_EQ(block, first_piece[own->second->block_id]) << describe(item.cursor) << " " << describe(item.rect) << " in " << describe(block->rect);
        if (block == own->second) {
            float const middle = (item.rect.min_y + item.rect.max_y) / 2;
            EXPECT_TRUE(block->rect.min_y <= middle && middle <= block->rect.max_y) << describe(item.cursor) << " " << describe(item.rect) << " in " << describe(block->rect);
        }
        last_row = item.cursor;
        ++checked;
        auto const& row_pages = pages_of_row[item.cursor.path.offsets[1]];
        if (row_pages.size() < 2)
            continue;
        cut_row_lines.push_back(i);
        lines_going_on += page != *row_pages.begin() ? 1 : 0;
    }
    EXPECT_GT(lines_going_on, 0u) << "no row is cut at a page's foot";
    EXPECT_GT(cut_row_lines.size(), lines_going_on);
    // A click on the first letter of a cut row's line, on either page of the row, finds that
    // letter, the pages rendered as the clicks read them.
    release_every_page(canvas);
    ASSERT_EQ(rendered_count(canvas.pages()), 0u);
    for (size_t i : cut_row_lines) {
        CanvasItem const item = canvas.item(i);
        ASSERT_FALSE(item.glyphs.empty()) << describe(item.cursor);
        Rect const letter = canvas.to_view(item.glyphs.front().rect);
        auto const clicked = canvas.pointer_at_point((3 * letter.min_x + letter.max_x) / 4, (letter.min_y + letter.max_y) / 2);
        ASSERT_TRUE(clicked) << describe(item.cursor);
        EXPECT_EQ(clicked->path, item.cursor.path) << describe(item.cursor) << " clicked at " << describe(*clicked);
        EXPECT_EQ(clicked->char_i, item.cursor.char_i) << describe(item.cursor) << " clicked at " << describe(*clicked);
    }
    // Paragraph navigation meets every paragraph's start in order, over the pages' feet too.
    std::vector<Cursor> starts;
    for (size_t i = 0; i < canvas.item_count(); ++i) {
        if (canvas.item(i).cursor.container.kind == StoryKind::Body && canvas.item(i).cursor.char_i == 0)
            starts.push_back(canvas.item(i).cursor);
    }
    std::sort(starts.begin(), starts.end());
    starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
    ASSERT_GT(starts.size(), 600u);
    auto const blocks = story_blocks(starts.front(), canvas.pages());
    ASSERT_TRUE(blocks);
    for (size_t k = 0; k + 1 < starts.size(); ++k) {
        Cursor running = Cursor::start_of(Story::body());
        std::optional<Cursor> next;
        next_block_start(running, *blocks, starts[k], next);
        EXPECT_EQ(next, starts[k + 1]) << "after " << describe(starts[k]);
        running = Cursor::start_of(Story::body());
        std::optional<Cursor> previous;
        previous_block_start(running, *blocks, starts[k + 1], previous);
        EXPECT_EQ(previous, starts[k]) << "before " << describe(starts[k + 1]);
    }
    EXPECT_GT(checked, 300u);
    ASSERT_TRUE(last_row);
    auto const* before = canvas.layout_block(*last_row);
    ASSERT_NE(before, nullptr);
    // The block goes with its page: its rectangle is kept.
    Rect const before_rect = before->rect;
    release_every_page(canvas);
    ASSERT_EQ(rendered_count(canvas.pages()), 0u);
    auto const* found = canvas.layout_block(*last_row);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->rect, before_rect);
    EXPECT_LE(rendered_count(canvas.pages()), 2u);
}

// A page's items are built from what its count found of each line: counted from the text of
// lines whose glyphs were shed, built from the glyphs laid out again, a character laid out as
// several glyphs among them, they answer as items built from the glyphs themselves.
TEST(RenderedPages, ItemsBuiltAfterACountOfShedLinesAnswerAsItemsReadFromTheirGlyphs)
{
    auto paragraph = [](std::string const& runs) { return "<w:p>" + runs + "</w:p>"; };
    auto run = [](std::string const& text, std::string const& properties = {}) { return "<w:r><w:rPr>" + properties + "</w:rPr><w:t xml:space=\"preserve\">" + text + "</w:t></w:r>"; };
    LaidOutDocument laid;
    laid.document = docx::new_package();
    auto& body = laid.document.document.body.children;
    body.clear();
    for (int k = 0; k < 90; ++k) {
        std::string runs = run("Clause " + std::to_string(k) + " binds the parties to the terms set out below, as amended from time to time. ");
        // Capitals: each ß laid out as two glyphs, the second of them no character of its own.
        if (k % 3 == 1)
            runs += run("Große Straße ", "<w:caps/>") + run("and the rest of the sentence.");
        body.push_back(docx::parse_fixed_element(paragraph(runs)));
    }
    laid.update();
    auto const pages = std::vector<SharedPage>(laid.canvas.pages().begin(), laid.canvas.pages().end());
    ASSERT_GE(pages.size(), 3u);
    Canvas rendered = counted(rendered_copies(pages));
    release_every_page(laid.canvas);
    ASSERT_EQ(rendered_count(pages), 0u);

    // Lines whose glyphs were shed: their text alone has no glyph places.
    size_t shed = 0;
    size_t continued = 0;
    for (auto const& page : pages) {
        auto const text = page->text_layout();
        auto const placed = page->transient_layout();
        std::function<void(std::vector<LayoutBlock> const&, std::vector<LayoutBlock> const&)> compare = [&](auto const& a, auto const& b) {
            ASSERT_EQ(a.size(), b.size());
            for (size_t k = 0; k < a.size(); ++k) {
                ASSERT_EQ(a[k].glyphs.size(), b[k].glyphs.size());
                for (size_t g = 0; g < a[k].glyphs.size(); ++g) {
                    EXPECT_EQ(a[k].glyphs[g].kind, b[k].glyphs[g].kind);
                    EXPECT_EQ(a[k].glyphs[g].continues_character, b[k].glyphs[g].continues_character);
                    continued += b[k].glyphs[g].continues_character ? 1 : 0;
                }
                shed += !a[k].glyphs.empty() && !(a[k].glyphs.back().rect == b[k].glyphs.back().rect) ? 1 : 0;
                compare(a[k].children, b[k].children);
            }
        };
        compare(text->body, placed->body);
    }
    ASSERT_EQ(rendered_count(pages), 0u);
    EXPECT_GT(shed, 20u) << "lines counted from their text alone";
    EXPECT_GT(continued, 20u) << "characters laid out as several glyphs";

    auto const cursors = every_cursor(rendered);
    auto const stories = every_story(rendered);
    for (auto const& [query, answers] : queries()) {
        // Counted from the pages' text, built from their glyphs laid out again; then built
        // once more after the pages went again.
        Canvas lazy = counted(pages);
        EXPECT_EQ(answers(lazy, cursors, stories), answers(rendered, cursors, stories)) << query;
        release_every_page(lazy);
        ASSERT_EQ(rendered_count(pages), 0u) << query;
        EXPECT_EQ(answers(lazy, cursors, stories), answers(rendered, cursors, stories)) << query << ", rendered again";
        release_every_page(lazy);
    }
}

TEST(RenderedPages, PagesUnreadForTheirLifetimeAreReleasedAndRenderedAgainAlike)
{
    auto laid = lay_out("legal/common-paper-design-partner-agreement.docx");
    ASSERT_TRUE(laid);
    Canvas& canvas = laid->canvas;
    auto const pages = std::vector<SharedPage>(canvas.pages().begin(), canvas.pages().end());
    ASSERT_GE(pages.size(), 3u);
    std::string const dump = canvas.dump();
    std::string const rendered = pages_dump(pages);
    release_every_page(canvas);
    auto const start = after_lifetime(rendering::monotonic_now());
    ASSERT_EQ(rendered_count(pages), 0u);
    ASSERT_EQ(canvas.built_pages(), 0u);

    // A caret on the last page renders it alone; it stays while read, and goes a lifetime
    // after the last read.
    auto const last = canvas.first_item_of_story(Story::body());
    ASSERT_TRUE(last);
    auto const end = canvas.story_end(Cursor::start_of(Story::body()));
    ASSERT_TRUE(end);
    EXPECT_TRUE(canvas.caret_rect(*end));
    EXPECT_TRUE(pages.back()->is_rendered());
    EXPECT_EQ(canvas.built_pages(), 2u) << "the first and the last page";
    auto const read_at = start + std::chrono::seconds(10);
    auto due = canvas.release_unused(read_at);
    ASSERT_TRUE(due);
    EXPECT_EQ(*due, after_lifetime(read_at));
    EXPECT_EQ(canvas.release_unused(read_at + std::chrono::seconds(1)), due) << "not read since";
    EXPECT_TRUE(pages.back()->is_rendered());
    EXPECT_EQ(canvas.release_unused(*due), std::nullopt);
    EXPECT_EQ(rendered_count(pages), 0u);
    EXPECT_EQ(canvas.built_pages(), 0u);

    // Pages near the view stay however long they go unread; those away from it go.
    Rect const second = pages[1]->page_rect;
    canvas.shown_in(Rect { second.min_x, second.min_y + 10, second.max_x, second.min_y + 20 });
    (void)canvas.item(0);
    (void)canvas.caret_rect(*end);
    auto range = canvas.items_of_pages_in_view(canvas.to_view(second));
    for (size_t i = range.first; i < range.end; ++i)
        (void)canvas.item(i);
    EXPECT_EQ(canvas.built_pages(), 3u);
    auto const later = *due + std::chrono::hours(1);
    (void)canvas.release_unused(later);
    auto const kept = canvas.release_unused(after_lifetime(later));
    EXPECT_EQ(canvas.built_pages(), 1u) << "the first and the last page lie away from the view";
    EXPECT_TRUE(pages[1]->is_rendered());
    EXPECT_FALSE(pages.front()->is_rendered());
    EXPECT_FALSE(pages.back()->is_rendered());
    EXPECT_EQ(kept, std::nullopt) << "the page in view waits for the view to move";

    // Rendered again, every page is as it was.
    EXPECT_EQ(canvas.dump(), dump);
    EXPECT_EQ(pages_dump(pages), rendered);
}

// Paging through a long document: past the pages read last, a page the view moved away from
// lets its items go at once; the pages read last keep theirs for their lifetime, and a page read
// again is among them.
TEST(RenderedPages, PagesThePagingPassedGoAsTheViewMoves)
{
    std::string body;
    for (int i = 0; i < 30; ++i)
        body += "<w:p><w:r><w:t>Paragraph " + std::to_string(i) + "</w:t></w:r></w:p>";
    Canvas canvas = counted(synthetic_pages(make_document(body), 40, 1));
    auto const pages = std::vector<SharedPage>(canvas.pages().begin(), canvas.pages().end());
    ASSERT_EQ(pages.size(), 30u);
    std::string const dump = canvas.dump();
    release_every_page(canvas);
    ASSERT_EQ(canvas.built_pages(), 0u);
    auto read = [&](size_t p) {
        auto const range = canvas.items_of_pages_in_view(canvas.to_view(pages[p]->page_rect));
        ASSERT_LT(range.first, range.end) << "page " << p;
        (void)canvas.item(range.first);
    };
    auto const kept = Canvas::kept_away_from_view;
    ASSERT_EQ(kept, 8u);
    // Ten pages a second, each read once, released after each as the frames do: the pages
    // built never pass the pages read last and the one just read.
    auto const start = after_lifetime(rendering::monotonic_now());
    constexpr auto step = std::chrono::milliseconds(100);
    std::optional<rendering::MonotonicTime> due;
    uint64_t const released_before = canvas.released_pages();
    for (size_t p = 0; p < pages.size(); ++p) {
        read(p);
        EXPECT_LE(canvas.built_pages(), kept + 1) << "page " << p;
        due = canvas.release_unused(start + static_cast<int>(p) * step);
        EXPECT_EQ(canvas.built_pages(), std::min(p + 1, kept)) << "page " << p;
    }
    EXPECT_EQ(canvas.released_pages() - released_before, pages.size() - kept);
    // Pages 22-29 are the pages read last: they keep their items for the lifetime.
    ASSERT_TRUE(due);
    EXPECT_EQ(*due, after_lifetime(start + 22 * step));
    // A page read again (scrolled back to) is among the pages read last; page 22 is no more.
    read(5);
    due = canvas.release_unused(start + 30 * step);
    EXPECT_EQ(canvas.built_pages(), kept);
    ASSERT_TRUE(due);
    EXPECT_EQ(*due, after_lifetime(start + 23 * step)) << "page 22 went";
    (void)canvas.release_unused(after_lifetime(start + 30 * step));
    EXPECT_EQ(canvas.built_pages(), 0u);
    // Rendered again, every page is as it was.
    EXPECT_EQ(canvas.dump(), dump);
}

TEST(RenderedPages, AnEditKeepsThePagesItDoesNotChangeWithoutRenderingThem)
{
    auto laid = lay_out("legal/common-paper-design-partner-agreement.docx");
    ASSERT_TRUE(laid);
    auto const before = std::vector<SharedPage>(laid->canvas.pages().begin(), laid->canvas.pages().end());
    ASSERT_GE(before.size(), 3u);
    release_every_page(laid->canvas);
    ASSERT_EQ(rendered_count(before), 0u);
    size_t index = 2;
    while (!LaidOutDocument::first_text(laid->document.document.body.children[index]))
        ++index;
    ASSERT_TRUE(laid->type_in(index));
    auto const& after = laid->canvas.pages();
    ASSERT_EQ(after.size(), before.size());
    size_t kept = 0;
    for (size_t p = 0; p < after.size(); ++p) {
        if (after[p] != before[p])
            continue;
        ++kept;
        EXPECT_FALSE(after[p]->is_rendered()) << "page " << p << " taken over as it was";
    }
    EXPECT_GE(kept, after.size() - 2) << "the page typed on and the next at most are new";
    EXPECT_NE(after.front(), before.front()) << "the first page holds the block typed in";
}

TEST(RenderedPages, PagesShareTheirPaginatedPagesAndOldOnesStayAsTheyWereWhileEditsGoOn)
{
    auto laid = lay_out("legal/common-paper-design-partner-agreement.docx");
    ASSERT_TRUE(laid);
    auto expect_shared = [&](std::string const& what) {
        auto const* paginated = laid->layout.package.paginated();
        ASSERT_TRUE(paginated) << what;
        auto const& pages = laid->canvas.pages();
        ASSERT_EQ(pages.size(), paginated->pages.size()) << what;
        for (size_t p = 0; p < pages.size(); ++p)
            EXPECT_EQ(pages[p]->source(), paginated->pages.shared(p).get()) << what << ", page " << p;
    };
    expect_shared("laid out");
    auto const before = std::vector<SharedPage>(laid->canvas.pages().begin(), laid->canvas.pages().end());
    ASSERT_GE(before.size(), 3u);
    std::string const dump = pages_dump(before);
    release_every_page(laid->canvas);

    // A reader renders the pages of before while edits lay the document out anew.
    std::vector<std::string> read;
    std::thread reader([&] {
        for (int round = 0; round < 4; ++round)
            read.push_back(pages_dump(before));
    });
    size_t const blocks = laid->document.document.body.children.size();
    std::vector<size_t> typed;
    for (size_t index : { size_t { 2 }, blocks - 3 }) {
        while (index < blocks && !LaidOutDocument::first_text(laid->document.document.body.children[index]))
            ++index;
        if (laid->type_in(index))
            typed.push_back(index);
    }
    reader.join();
    ASSERT_EQ(typed.size(), 2u);
    for (size_t round = 0; round < read.size(); ++round)
        EXPECT_EQ(read[round], dump) << "round " << round;
    EXPECT_EQ(pages_dump(before), dump);
    expect_shared("typed in");
    // A page taken over is the page of before, read from the same paginated page.
    auto const& after = laid->canvas.pages();
    size_t kept = 0;
    for (size_t p = 0; p < after.size() && p < before.size(); ++p) {
        if (after[p] == before[p])
            ++kept;
    }
    EXPECT_GE(kept, 1u);
    EXPECT_LT(kept, before.size());
}

TEST(RenderedPages, AWalkOverEveryItemKeepsNoPageRendered)
{
    auto laid = lay_out("legal/common-paper-design-partner-agreement.docx");
    ASSERT_TRUE(laid);
    Canvas& canvas = laid->canvas;
    release_every_page(canvas);
    (void)canvas.caret_rect(Cursor::start_of(Story::body()));
    ASSERT_EQ(canvas.built_pages(), 1u);
    std::string walked;
    canvas.for_each_item([&](CanvasItem const& item) { walked += std::to_string(item.cursor.char_i) + ":" + std::to_string(item.glyphs.size()) + " "; });
    EXPECT_EQ(canvas.built_pages(), 1u) << "the page built before";
    EXPECT_EQ(rendered_count(canvas.pages()), 1u);
    std::string listed;
    for (auto const& item : canvas.items())
        listed += std::to_string(item.cursor.char_i) + ":" + std::to_string(item.glyphs.size()) + " ";
    EXPECT_EQ(walked, listed);
}

TEST(RenderedPages, ReadersOnSeveralThreadsRenderEachPageOnceAndAnswerAsOne)
{
    auto laid = lay_out("legal/common-paper-design-partner-agreement.docx");
    ASSERT_TRUE(laid);
    Canvas& canvas = laid->canvas;
    auto const pages = std::vector<SharedPage>(canvas.pages().begin(), canvas.pages().end());
    Canvas rendered = counted(rendered_copies(pages));
    auto const cursors = every_cursor(rendered);
    std::vector<std::string> expected;
    for (auto const& cursor : cursors)
        expected.push_back(describe(rendered.caret_rect(cursor)));
    for (int round = 0; round < 3; ++round) {
        release_every_page(canvas);
        ASSERT_EQ(rendered_count(pages), 0u);
        constexpr size_t threads = 4;
        std::vector<std::vector<std::string>> answers(threads);
        std::vector<std::vector<PageLayout const*>> layouts(threads);
        std::vector<std::thread> readers;
        for (size_t t = 0; t < threads; ++t) {
            readers.emplace_back([&, t] {
                // Each thread from another page on, round the document.
                for (size_t k = 0; k < pages.size(); ++k)
                    layouts[t].push_back(pages[(k + t) % pages.size()]->layout().get());
                for (auto const& cursor : cursors)
                    answers[t].push_back(describe(canvas.caret_rect(cursor)));
            });
        }
        for (auto& reader : readers)
            reader.join();
        for (size_t t = 0; t < threads; ++t) {
            EXPECT_EQ(answers[t], expected) << "thread " << t;
            for (size_t k = 0; k < pages.size(); ++k)
                EXPECT_EQ(layouts[t][k], pages[(k + t) % pages.size()]->layout().get()) << "one rendering of page " << (k + t) % pages.size();
        }
    }
}
