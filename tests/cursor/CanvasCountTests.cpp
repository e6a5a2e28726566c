// A canvas counts the pages it does not keep rendered from their paginated nodes: each page's
// items, glyph entries and the stories they show, and the items built from that count, are those
// a count of the pages' rendered blocks gives, item for item.

#include "CursorFixture.h"

#include "cursor/Canvas.h"
#include "docx/core/PartReader.h"
#include "docx/parts/NewDocument.h"
#include "rendering/DocumentLayout.h"
#include "rendering/DormantPages.h"
#include "rendering/LayoutContext.h"
#include "rendering/typesetting/LayoutNode.h"

#include <gtest/gtest.h>

#include <span>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

using namespace quarvel;
using namespace quarvel::cursor;
using namespace quarvel::cursor::test;

// Named apart: a unity build joins this file with others that have helpers of these names.
namespace node_count {

std::string const drawing_namespaces = namespaces + " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\""
    + " xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\""
    + " xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\""
    + " xmlns:wps=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\"" + " xmlns:v=\"urn:schemas-microsoft-com:vml\"";

// A new package of the given body, its drawings' namespaces declared.
docx::Docx document_of(std::string const& body, std::string const& comments = {})
{
    docx::Docx document = docx::new_package();
    docx::ReadContext context;
    auto root = docx::read_part_element("<w:document " + drawing_namespaces + "><w:body>" + body + "</w:body></w:document>", context);
    EXPECT_TRUE(root && root->is(docx::Kind::Document));
    auto relationships = std::move(document.document.relationships);
    document.document = std::move(*root->as<docx::Document>());
    document.document.relationships = std::move(relationships);
    if (!comments.empty())
        set_comments(document, comments);
    return document;
}

std::string run(std::string const& text, std::string const& properties = {})
{
    return "<w:r><w:rPr>" + properties + "</w:rPr><w:t xml:space=\"preserve\">" + text + "</w:t></w:r>";
}

std::string paragraph(std::string const& content)
{
    return "<w:p>" + content + "</w:p>";
}

std::string filler(int k)
{
    return run("Clause " + std::to_string(k) + " binds the parties to the terms set out below, as amended from time to time by their written agreement. ");
}

// Paragraphs with objects standing in their lines: text boxes of several lines, shapes and
// pictures without bytes, each an inline drawing, and a text box of the older kind.
docx::Docx objects_in_lines()
{
    auto inline_drawing = [](std::string const& graphic) {
        return "<w:r><w:drawing><wp:inline><wp:extent cx=\"1828800\" cy=\"457200\"/><wp:docPr id=\"1\" name=\"d\"/>" + graphic + "</wp:inline></w:drawing></w:r>";
    };
    auto text_box = [&](std::string const& text) {
        return inline_drawing("<a:graphic><a:graphicData uri=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\"><wps:wsp><wps:cNvSpPr/><wps:spPr/>"
                              "<wps:txbx><w:txbxContent>"
            + paragraph(run(text)) + paragraph(run("second line of " + text)) + "</w:txbxContent></wps:txbx><wps:bodyPr/></wps:wsp></a:graphicData></a:graphic>");
    };
    std::string const shape = inline_drawing("<a:graphic><a:graphicData uri=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\"><wps:wsp><wps:cNvSpPr/>"
                                             "<wps:spPr><a:prstGeom prst=\"rect\"/></wps:spPr><wps:bodyPr/></wps:wsp></a:graphicData></a:graphic>");
    std::string const picture = inline_drawing("<a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"><pic:pic><pic:blipFill>"
                                               "<a:blip r:embed=\"rIdMissing\"/></pic:blipFill></pic:pic></a:graphicData></a:graphic>");
    std::string body;
    for (int k = 0; k < 120; ++k) {
        std::string content = filler(k);
        if (k % 3 == 0)
            content += text_box("boxed " + std::to_string(k)) + run(" between ") + text_box("another box");
        if (k % 4 == 1)
            content += picture + run(" after a picture ") + shape;
        if (k % 5 == 2)
            content += "<w:r><w:pict><v:shape><v:textbox><w:txbxContent>" + paragraph(run("old box " + std::to_string(k))) + "</w:txbxContent></v:textbox></v:shape></w:pict></w:r>";
        body += paragraph(content + filler(k + 1000));
    }
    return document_of(body);
}

// Characters shaped as several glyphs and several as one: ligatures, combining marks, Arabic,
// Devanagari, and capitals that write one letter as two.
docx::Docx clusters()
{
    std::string body;
    for (int k = 0; k < 150; ++k) {
        std::string content = filler(k);
        content += run("office affinity efficient flow ");
        content += run("cafe\xCC\x81 na\xC3\xAFve e\xCC\x81\xCC\x82 a\xCC\x8A ");
        if (k % 2 == 0)
            content += run("\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7 \xD8\xA8\xD8\xA7\xD9\x84\xD8\xB9\xD8\xA7\xD9\x84\xD9\x85 \xD9\x84\xD8\xA7 ");
        if (k % 2 == 1)
            content += run("\xE0\xA4\xA8\xE0\xA4\xAE\xE0\xA4\xB8\xE0\xA5\x8D\xE0\xA4\xA4\xE0\xA5\x87 \xE0\xA4\x95\xE0\xA5\x8D\xE0\xA4\xB7 ");
        if (k % 3 == 1)
            content += run("Gro\xC3\x9F" "e Stra\xC3\x9F" "e ", "<w:caps/>");
        body += paragraph(content + filler(k + 1000));
    }
    return document_of(body);
}

// Comments whose ranges start and end in the paragraph of their reference, start before it,
// end after it, and hold no range at all; bookmarks between.
docx::Docx comment_ranges()
{
    auto reference = [](int id) { return "<w:r><w:commentReference w:id=\"" + std::to_string(id) + "\"/></w:r>"; };
    auto start = [](int id) { return "<w:commentRangeStart w:id=\"" + std::to_string(id) + "\"/>"; };
    auto end = [](int id) { return "<w:commentRangeEnd w:id=\"" + std::to_string(id) + "\"/>"; };
    std::string body;
    std::string comments;
    int id = 0;
    for (int k = 0; k < 80; ++k) {
        int const a = id++;
        int const b = id++;
        int const c = id++;
        int const d = id++;
        body += paragraph(filler(k) + start(a) + run("ranged ") + end(a) + reference(a) + "<w:bookmarkStart w:id=\"" + std::to_string(k) + "\" w:name=\"b" + std::to_string(k)
            + "\"/>" + run("marked") + "<w:bookmarkEnd w:id=\"" + std::to_string(k) + "\"/>" + start(b) + run(" from here on"));
        body += paragraph(filler(k + 100) + run("to here") + end(b) + reference(b) + start(c) + reference(c) + run(" and past it"));
        body += paragraph(filler(k + 200) + end(c) + run(" no range ") + reference(d) + filler(k + 300));
        for (int n : { a, b, c, d }) {
            comments += "<w:comment w:id=\"" + std::to_string(n) + "\" w:author=\"x\">" + paragraph(run("comment " + std::to_string(n)))
                + paragraph(run("its second paragraph")) + "</w:comment>";
        }
    }
    return document_of(body, comments);
}

// A table over many pages, its header row repeated on each, tall rows cut at pages' feet.
docx::Docx long_table()
{
    auto cell = [](std::string const& text) { return "<w:tc><w:tcPr><w:tcW w:w=\"3000\" w:type=\"dxa\"/></w:tcPr>" + text + "</w:tc>"; };
    std::string table = "<w:tbl><w:tblPr><w:tblW w:w=\"6000\" w:type=\"dxa\"/></w:tblPr><w:tblGrid><w:gridCol w:w=\"3000\"/><w:gridCol w:w=\"3000\"/></w:tblGrid>";
    table += "<w:tr><w:trPr><w:tblHeader/></w:trPr>" + cell(paragraph(run("Item"))) + cell(paragraph(run("Amount")) + paragraph(run("in euros"))) + "</w:tr>";
    for (int r = 0; r < 300; ++r) {
        std::string amount = paragraph(run(std::to_string(r * 7) + ",19"));
        if (r % 7 == 3) {
            for (int n = 0; n < 6; ++n)
                amount += paragraph(run(std::string(30, 'a') + " " + std::string(30, 'b') + " " + std::string(30, 'c')));
        }
        table += "<w:tr>" + cell(paragraph(run("Row " + std::to_string(r)))) + cell(amount) + "</w:tr>";
    }
    table += "</w:tbl>";
    return document_of(paragraph(run("Before")) + table + paragraph(run("After")));
}

struct LaidOut {
    docx::Docx document;
    rendering::LayoutContext context = rendering::LayoutContext::with_builtin_fonts();
    rendering::DocumentLayout layout;
    Canvas canvas;
};

std::unique_ptr<LaidOut> lay_out(docx::Docx document)
{
    auto laid = std::make_unique<LaidOut>();
    laid->document = std::move(document);
    rendering::LayoutPackage::update_until_paginated(laid->context, laid->layout, laid->document, laid->canvas, 2048);
    return laid;
}

Canvas counted(std::vector<SharedPage> const& pages)
{
    Canvas canvas;
    canvas.set_pages(pages, rendering::monotonic_now());
    canvas.rebuild_items();
    return canvas;
}

void release_all(std::vector<SharedPage> const& pages)
{
    for (auto const& page : pages)
        page->release();
}

// The pages let go of their rendered blocks and put to sleep, as the window puts those away
// from its view; how many paragraphs went dormant.
size_t sleep_all(LaidOut& laid, std::vector<SharedPage> const& pages)
{
    release_all(pages);
    size_t slept = 0;
    for (size_t p = 0; p < pages.size(); ++p)
        slept += rendering::DormantPages::sleep(laid.layout, p, laid.context, 1.0f);
    return slept;
}

size_t rendered_count(std::vector<SharedPage> const& pages)
{
    return static_cast<size_t>(std::count_if(pages.begin(), pages.end(), [](SharedPage const& page) { return page->is_rendered(); }));
}

// Per page, its items, its glyph entries and the stories it shows, as counted.
std::vector<std::string> page_counts(Canvas const& canvas)
{
    std::vector<size_t> items(canvas.counted_pages(), 0);
    for (size_t i = 0; i < canvas.item_count(); ++i)
        ++items[canvas.page_of_item(i)];
    std::vector<std::string> out;
    for (size_t p = 0; p < canvas.counted_pages(); ++p)
        out.push_back("page " + std::to_string(p) + ": " + std::to_string(items[p]) + " items, " + std::to_string(canvas.page_glyphs(p)) + " glyphs");
    return out;
}

// What the walks and queries read of every item: its cursor, glyphs, rectangle and text (the
// dump), where each item's cursor and each story's first item are found.
std::vector<std::string> answers(Canvas const& canvas)
{
    std::vector<std::string> out { canvas.dump() };
    std::vector<Story> stories;
    for (size_t i = 0; i < canvas.item_count(); ++i) {
        CanvasItem const& item = canvas.item(i);
        auto const at = canvas.locate(item.glyph_cursor(item.glyphs.size() / 2));
        out.push_back(at ? std::to_string(at->item) + "/" + std::to_string(at->glyph) : "none");
        if (std::find(stories.begin(), stories.end(), item.cursor.container) == stories.end())
            stories.push_back(item.cursor.container);
    }
    for (auto const& story : stories) {
        auto const first = canvas.first_item_of_story(story);
        out.push_back(first ? std::to_string(*first) : "none");
    }
    return out;
}

// What the fixture's pages hold that a count must take as their rendering does.
struct Held {
    size_t boxes_in_lines { 0 };
    size_t objects_in_lines { 0 };
    size_t ranges_started { 0 };
    size_t ranges_started_with_text { 0 };
    size_t repeated_rows { 0 };
    size_t split_containers { 0 };
    size_t continued_glyphs { 0 };
    size_t shed_lines { 0 };
};

void find_held(std::span<rendering::LayoutNode const> nodes, Held& held, bool in_line = false)
{
    for (auto const& node : nodes) {
        if (auto const* paragraph = node.as_paragraph()) {
            find_held(paragraph->items, held, in_line);
        } else if (auto const* line = node.as_line()) {
            held.objects_in_lines += line->objects().size();
            for (auto const& object : line->objects()) {
                if (auto const* box = object.as_container())
                    find_held(box->children, held, true);
            }
            if (line->row_text && line->row_text->glyphs_shed)
                ++held.shed_lines;
            if (in_line)
                ++held.boxes_in_lines;
        } else if (auto const* comment = node.as_comment()) {
            if (comment->range_start && !comment->range_end) {
                ++held.ranges_started;
                held.ranges_started_with_text += comment->blocks.empty() ? 0 : 1;
            }
            find_held(comment->blocks, held, in_line);
        } else if (auto const* container = node.as_container()) {
            held.repeated_rows += container->repeated ? 1 : 0;
            held.split_containers += container->is_split ? 1 : 0;
            find_held(container->children, held, in_line);
        }
    }
}

void find_glyphs(std::vector<LayoutBlock> const& blocks, Held& held)
{
    for (auto const& block : blocks) {
        for (size_t g = 0; g < block.glyphs.size(); ++g)
            held.continued_glyphs += block.glyphs[g].continues_character ? 1 : 0;
        find_glyphs(block.children, held);
    }
}

Held held_by(std::vector<SharedPage> const& pages)
{
    Held held;
    for (auto const& page : pages) {
        auto const* source = page->source();
        if (!source)
            continue;
        find_held(source->body, held);
        for (auto const* notes : { &source->footnotes, &source->endnotes }) {
            for (auto const& note : *notes)
                find_held(note.nodes, held);
        }
        if (source->header)
            find_held(*source->header, held);
        if (source->footer)
            find_held(*source->footer, held);
    }
    for (auto const& page : pages)
        find_glyphs(page->transient_layout()->body, held);
    return held;
}

// What a count from the pages' nodes is done within: `begin` before it, `end` once it is read
// (before its items are built from the pages rendered).
struct Counting {
    std::function<void()> begin = [] { };
    std::function<void()> end = [] { };
};

// The pages of `laid` counted from their nodes (none rendered when counted, none rendered by the
// count) and from their rendered blocks give the same counts, the same items and answers; so do
// pages replaced by copies of the same paginated pages and counted again where they stand.
void expect_counted_from_nodes_as_rendered(std::vector<SharedPage> const& pages, std::string const& what, Counting const& counting = {})
{
    ASSERT_GE(pages.size(), 10u) << what << ": more pages than a count keeps rendered";
    std::vector<SharedPage> copies;
    for (auto const& page : pages)
        copies.push_back(std::make_shared<rendering::RenderedPage const>(PageLayout(*page->layout())));
    Canvas const rendered = counted(copies);

    release_all(pages);
    ASSERT_EQ(rendered_count(pages), 0u) << what;
    counting.begin();
    Canvas const from_nodes = counted(pages);
    EXPECT_EQ(rendered_count(pages), 0u) << what << ": counted without rendering";
    ASSERT_EQ(from_nodes.counted_pages(), rendered.counted_pages()) << what;
    auto const counts = page_counts(from_nodes);
    counting.end();
    // Items are read only once their counts agree: a count off by one builds past its page.
    ASSERT_EQ(counts, page_counts(rendered)) << what;
    for (size_t p = 0; p < from_nodes.counted_pages(); ++p) {
        std::vector<std::string> built;
        std::vector<std::string> expected;
        auto describe = [](std::vector<std::string>& out) {
            return [&out](CanvasItem const& item) {
                Cursor const& c = item.cursor;
                std::string text = std::to_string(static_cast<int>(c.container.kind)) + ":" + std::to_string(c.container.id) + " s" + std::to_string(c.section_i) + " p";
                for (auto offset : c.path.used())
                    text += std::to_string(offset) + ".";
                out.push_back(text + " c" + std::to_string(c.char_i) + " g" + std::to_string(item.glyphs.size()));
            };
        };
        from_nodes.for_each_item_of_page(p, describe(built), Canvas::ItemGlyphs::TextOnly);
        rendered.for_each_item_of_page(p, describe(expected));
        ASSERT_EQ(built, expected) << what << ", page " << p;
    }
    EXPECT_EQ(answers(from_nodes), answers(rendered)) << what;

    // Counted again where they stand: more pages than a count keeps rendered, after the first,
    // each a new page over the same paginated page.
    release_all(pages);
    counting.begin();
    Canvas recounted = counted(pages);
    size_t replaced = 0;
    for (size_t p = 1; p < std::min<size_t>(pages.size(), 41); ++p) {
        auto const& page = *pages[p];
        Vec2 const offset { page.page_rect.min_x - page.source()->page_rect.min_x, page.page_rect.min_y - page.source()->page_rect.min_y };
        recounted.replace_page(p, std::make_shared<rendering::RenderedPage const>(page.shared_source(), offset), rendering::monotonic_now());
        ++replaced;
    }
    release_all(std::vector<SharedPage>(recounted.pages().begin(), recounted.pages().end()));
    recounted.rebuild_changed_items();
    EXPECT_EQ(recounted.reused_pages(), pages.size() - replaced) << what;
    EXPECT_EQ(rendered_count(std::vector<SharedPage>(recounted.pages().begin(), recounted.pages().end())), 0u) << what << ": counted again without rendering";
    auto const recounts = page_counts(recounted);
    counting.end();
    ASSERT_EQ(recounts, page_counts(rendered)) << what << ", counted again";
    EXPECT_EQ(answers(recounted), answers(rendered)) << what << ", counted again";
}

}

TEST(CanvasCount, PagesCountedFromTheirNodesCountAsTheirRenderedBlocks)
{
    struct Case {
        char const* what;
        std::function<std::optional<docx::Docx>()> document;
        // What its pages must hold for the case to show anything.
        std::function<void(node_count::Held const&)> holds;
    };
    Case const cases[] = {
        { "objects in lines", [] { return node_count::objects_in_lines(); },
            [](node_count::Held const& held) {
                EXPECT_GT(held.objects_in_lines, 100u);
                EXPECT_GT(held.boxes_in_lines, 40u) << "lines of text boxes in lines";
            } },
        { "clusters", [] { return node_count::clusters(); },
            [](node_count::Held const& held) {
                EXPECT_GT(held.continued_glyphs, 20u) << "characters laid out as several glyphs";
                EXPECT_GT(held.shed_lines, 20u) << "lines counted from their characters";
            } },
        { "comment ranges", [] { return node_count::comment_ranges(); },
            [](node_count::Held const& held) {
                EXPECT_GT(held.ranges_started, 20u);
                EXPECT_GT(held.ranges_started_with_text, 10u) << "ranges started in the paragraph of their reference";
            } },
        { "long table", [] { return node_count::long_table(); },
            [](node_count::Held const& held) {
                EXPECT_GT(held.repeated_rows, 6u);
                EXPECT_GT(held.split_containers, 6u);
            } },
        { "bug65649", [] { return open_corpus_document("poi/bug65649.docx"); }, [](node_count::Held const&) {} },
        { "design partner agreement", [] { return repeated_corpus_document("legal/common-paper-design-partner-agreement.docx", 3); }, [](node_count::Held const&) {} },
        { "mutual NDA", [] { return repeated_corpus_document("legal/common-paper-mutual-nda.docx", 12); }, [](node_count::Held const&) {} },
        { "footnotes", [] { return repeated_corpus_document("poi/form_footnotes.docx", 12); }, [](node_count::Held const&) {} },
        { "endnotes", [] { return repeated_corpus_document("pandoc/notes.docx", 80); }, [](node_count::Held const&) {} },
        { "comments", [] { return repeated_corpus_document("poi/bug57031.docx", 6); }, [](node_count::Held const&) {} },
    };
    for (auto const& c : cases) {
        auto document = c.document();
        ASSERT_TRUE(document) << c.what;
        auto laid = node_count::lay_out(std::move(*document));
        std::vector<SharedPage> const pages(laid->canvas.pages().begin(), laid->canvas.pages().end());
        c.holds(node_count::held_by(pages));
        node_count::expect_counted_from_nodes_as_rendered(pages, c.what);
    }
}

// Pages far from the view let go of their one-line paragraphs' shaped records: a count reads
// those paragraphs from their records, without shaping them again (what would shape them is
// detached while it counts), and counts as the pages rendered awake count.
TEST(CanvasCount, PagesOfDormantParagraphsCountFromTheirRecordsAsRendered)
{
    struct Case {
        char const* what;
        std::function<std::optional<docx::Docx>()> document;
    };
    Case const cases[] = {
        { "design partner agreement", [] { return repeated_corpus_document("legal/common-paper-design-partner-agreement.docx", 3); } },
        { "mutual NDA", [] { return repeated_corpus_document("legal/common-paper-mutual-nda.docx", 12); } },
        { "footnotes", [] { return repeated_corpus_document("poi/form_footnotes.docx", 12); } },
        { "endnotes", [] { return repeated_corpus_document("pandoc/notes.docx", 80); } },
    };
    for (auto const& c : cases) {
        auto document = c.document();
        ASSERT_TRUE(document) << c.what;
        auto laid = node_count::lay_out(std::move(*document));
        std::vector<SharedPage> const pages(laid->canvas.pages().begin(), laid->canvas.pages().end());
        size_t const slept = node_count::sleep_all(*laid, pages);
        size_t dormant = 0;
        for (auto const& page : pages)
            dormant += page->source()->dormant;
        ASSERT_GT(slept, 20u) << c.what;
        ASSERT_EQ(dormant, slept) << c.what;
        auto& layout = laid->layout;
        node_count::Counting const counting {
            [&] { layout.waker.get()->detach(); },
            [&] { rendering::DormantPages::adopt(layout); },
        };
        node_count::expect_counted_from_nodes_as_rendered(pages, c.what, counting);
    }
}

// Pages still shown after their layout went (a zoom lays the document out anew, the pages of
// before stay until the new ones come): a dormant paragraph nothing can shape again any more
// is built into the items its record counted, a line of that many unknown characters.
TEST(CanvasCount, DormantParagraphsNothingCanWakeAreBuiltAsTheyWereCounted)
{
    auto document = repeated_corpus_document("legal/common-paper-mutual-nda.docx", 12);
    ASSERT_TRUE(document);
    auto laid = node_count::lay_out(std::move(*document));
    std::vector<SharedPage> const pages(laid->canvas.pages().begin(), laid->canvas.pages().end());
    size_t const slept = node_count::sleep_all(*laid, pages);
    ASSERT_GT(slept, 50u);
    Canvas const canvas = node_count::counted(pages);
    auto const counts = node_count::page_counts(canvas);
    // As a zoom leaves the layout.
    laid->layout.package.invalidate_framed();
    laid->layout.package.invalidate_shaped();
    laid->layout.package.invalidate_paginated();
    size_t built = 0;
    size_t glyphs = 0;
    size_t unknown = 0;
    canvas.for_each_item([&](CanvasItem const& item) {
        ++built;
        glyphs += item.glyphs.size();
        for (auto const& glyph : item.glyphs)
            unknown += glyph.code_point == 0xFFFD ? 1 : 0;
    });
    EXPECT_EQ(built, canvas.item_count());
    EXPECT_EQ(glyphs, canvas.glyphs_before(canvas.item_count()));
    EXPECT_GT(unknown, slept) << "the dormant paragraphs' characters";
    for (size_t p = 0; p < canvas.counted_pages(); ++p) {
        size_t page_glyphs = 0;
        canvas.for_each_item_of_page(p, [&](CanvasItem const& item) { page_glyphs += item.glyphs.size(); });
        EXPECT_EQ(page_glyphs, canvas.page_glyphs(p)) << "page " << p;
    }
    EXPECT_EQ(node_count::page_counts(canvas), counts);
}

// The canvas lets go of its pages and of its items' hold on them at once: a page that nothing
// else holds goes then, not once the next pages are counted (the pages of before and those laid
// out anew are not held together), while the items of the pages that come back are taken over
// as they were, and the items are those a count of the new pages gives.
TEST(CanvasCount, PagesLetGoAreNotHeldUntilTheNextCount)
{
    std::string body;
    for (int k = 0; k < 120; ++k)
        body += node_count::paragraph(node_count::filler(k));
    auto laid = node_count::lay_out(node_count::document_of(body));
    std::vector<SharedPage> before(laid->canvas.pages().begin(), laid->canvas.pages().end());
    ASSERT_GE(before.size(), 4u);
    ASSERT_EQ(laid->canvas.counted_pages(), before.size());
    // The layout hands the first and the last page over; the others are laid out anew over the
    // same paginated pages, which the test keeps.
    SharedPage const first = before.front();
    SharedPage const last = before.back();
    std::vector<std::shared_ptr<rendering::PaginatedPage const>> sources;
    std::vector<Vec2> offsets;
    std::vector<std::weak_ptr<rendering::RenderedPage const>> named;
    for (auto const& page : before) {
        sources.push_back(page->shared_source());
        offsets.push_back({ page->page_rect.min_x - page->source()->page_rect.min_x, page->page_rect.min_y - page->source()->page_rect.min_y });
        named.push_back(page);
    }
    before.clear();
    laid->layout.rendered_pages.clear();
    laid->canvas.let_pages_go();
    for (size_t p = 1; p + 1 < named.size(); ++p)
        EXPECT_TRUE(named[p].expired()) << "page " << p << " is still held";
    EXPECT_FALSE(named.front().expired());
    EXPECT_EQ(laid->canvas.counted_pages(), 0u);
    EXPECT_EQ(laid->canvas.item_count(), 0u);

    std::vector<SharedPage> after { first };
    for (size_t p = 1; p + 1 < sources.size(); ++p)
        after.push_back(std::make_shared<rendering::RenderedPage const>(sources[p], offsets[p]));
    after.push_back(last);
    laid->canvas.set_pages(after, rendering::monotonic_now());
    laid->canvas.rebuild_items();
    EXPECT_EQ(laid->canvas.reused_pages(), 2u);
    EXPECT_EQ(node_count::answers(laid->canvas), node_count::answers(node_count::counted(after)));
}
