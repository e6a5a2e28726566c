#include "docx/parts/Docx.h"
#include "rendering/DocumentLayout.h"
#include "rendering/LayoutDump.h"
#include "rendering/PageFields.h"
#include "rendering/RenderingFixtures.h"
#include "rendering/framing/FramingFixture.h"
#include "rendering/shaping/ShapingFixture.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace quarvel;
using namespace quarvel::rendering;
using namespace quarvel::rendering::test;

namespace {

// A corpus document taken through every stage with the built-in fonts.
struct LaidOut {
    docx::Docx document;
    LayoutContext context;
    DocumentLayout layout;
    PageCollector canvas;

    explicit LaidOut(docx::Docx opened)
        : document(std::move(opened))
        , context(builtin_font_context())
    {
        LayoutPackage::update_until_paginated(context, layout, document, canvas, 2048);
        if (!layout.package.paginated())
            ADD_FAILURE() << "not paginated";
    }

    PageList const& pages() const
    {
        static PageList const none;
        auto const* paginated = layout.package.paginated();
        return paginated ? paginated->pages : none;
    }
};

std::string area_text(std::optional<std::vector<LayoutNode>> const& area)
{
    std::string text;
    if (!area)
        return text;
    for (auto const& node : *area)
        node.for_each_line([&](ShapedLine const& line) { text += line_text(line); });
    return text;
}

size_t text_lines(LayoutNode const& node)
{
    // The copies of a table's header rows on later pages are no lines of the body's own.
    if (auto const* container = node.as_container(); container && container->repeated)
        return 0;
    if (auto const* container = node.as_container()) {
        size_t lines = 0;
        for (auto const& child : container->children)
            lines += text_lines(child);
        return lines;
    }
    size_t lines = 0;
    node.for_each_line([&](ShapedLine const& line) {
        if (line.row_text)
            ++lines;
    });
    return lines;
}

size_t text_lines(std::vector<LayoutNode> const& nodes)
{
    size_t lines = 0;
    for (auto const& node : nodes)
        lines += text_lines(node);
    return lines;
}

}

TEST(CorpusPages, PageCountsAndHeaders)
{
    struct Case {
        char const* path;
        size_t pages;
        // The start of each page's header text ("-" for no header); fewer than pages when the
        // rest does not matter.
        std::vector<std::string> headers;
    };
    Case const cases[] = {
        { "poi/DiffFirstPageHeadFoot.docx", 2, { "I am the header on the first page", "First header column!" } },
        { "poi/PageSpecificHeadFoot.docx", 2, { "August 20, 2008", "[THIS IS AN EVEN PAGE, WITH A HEADER]" } },
        { "python-docx/features_steps_test_files_sct-first-page-hdrftr.docx", 6,
            { "Default (odd, primary) Header", "Default (odd, primary) Header", "Default (odd, primary) Header", "First Page Header (section 2)",
                "Default (odd, primary) Header" } },
        { "python-docx/features_steps_test_files_sct-section-props.docx", 5, { "-", "-", "-", "-", "-" } },
        { "mammoth/footnotes.docx", 1, { "-" } },
        { "poi/table_footnotes.docx", 1, { "-" } },
        { "mammoth/endnotes.docx", 1, { "-" } },
        { "mammoth/text-box.docx", 1, {} },
        { "poi/headerPic.docx", 1, {} },
    };
    for (auto const& c : cases) {
        LaidOut laid_out(open_corpus_document(c.path));
        auto const& pages = laid_out.pages();
        EXPECT_EQ(pages.size(), c.pages) << c.path;
        for (size_t p = 0; p < c.headers.size() && p < pages.size(); ++p) {
            if (c.headers[p] == "-")
                EXPECT_FALSE(pages[p].header && !area_text(pages[p].header).empty()) << c.path << " page " << p + 1;
            else
                EXPECT_TRUE(area_text(pages[p].header).starts_with(c.headers[p])) << c.path << " page " << p + 1 << ": " << area_text(pages[p].header);
        }
    }
}

TEST(CorpusPages, FootnotesAndEndnotesAreOnTheirPages)
{
    LaidOut footnotes(open_corpus_document("mammoth/footnotes.docx"));
    auto const& notes = footnotes.pages().front().footnotes;
    ASSERT_GE(notes.size(), 2u);
    EXPECT_TRUE(notes.front().separator);
    for (size_t i = 1; i < notes.size(); ++i)
        EXPECT_FALSE(notes[i].separator);

    LaidOut table(open_corpus_document("poi/table_footnotes.docx"));
    size_t table_notes = 0;
    for (auto const& note : table.pages().front().footnotes)
        table_notes += note.separator ? 0 : 1;
    EXPECT_GE(table_notes, 1u);

    LaidOut endnotes(open_corpus_document("mammoth/endnotes.docx"));
    EXPECT_FALSE(endnotes.pages().back().endnotes.empty());
}

TEST(CorpusPages, PicturesAndTextBoxesReachThePages)
{
    LaidOut pictures(open_corpus_document("poi/VariousPictures.docx"));
    size_t images = 0;
    for (auto const& shared : pictures.canvas.pages) {
        std::function<void(std::vector<LayoutBlock> const&)> visit = [&](std::vector<LayoutBlock> const& blocks) {
            for (auto const& block : blocks) {
                if (block.kind == LayoutBlockKind::Image) {
                    ++images;
                    EXPECT_TRUE(block.source.starts_with("bytes://word/media/")) << block.source;
                }
                visit(block.children);
            }
        };
        visit(shared->layout()->body);
    }
    EXPECT_GE(images, 3u);
}

TEST(CorpusPages, PageCountFieldsHoldThePageCountInTheModel)
{
    for (char const* path : { "poi/60329.docx", "poi/MultipleBodyBug.docx", "poi/Bug60341.docx" }) {
        LaidOut laid_out(open_corpus_document(path));
        ASSERT_TRUE(laid_out.layout.page_fields) << path;
        size_t counts = 0;
        for (auto const& field : *laid_out.layout.page_fields) {
            if (field.kind != PageFieldKind::PageCount)
                continue;
            ++counts;
            EXPECT_EQ(PageFields::text_at(field.path, laid_out.document), std::to_string(laid_out.pages().size())) << path;
            EXPECT_EQ(PageFields::text_at(field.path, *laid_out.layout.package.styled_document()), std::to_string(laid_out.pages().size())) << path;
        }
        EXPECT_GE(counts, 1u) << path;
    }
}

TEST(CorpusPages, EveryBodyLineIsOnExactlyOnePage)
{
    auto files = quarvel::test::files_with_extension(quarvel::test::corpus_dir() / "docx", ".docx");
    ASSERT_FALSE(files.empty());
    size_t checked = 0;
    for (auto const& path : files) {
        auto opened = docx::Docx::open(quarvel::test::read_file(path));
        if (opened.is_error())
            continue;
        LaidOut laid_out(opened.release_value());
        auto const* paginated = laid_out.layout.package.paginated();
        ASSERT_NE(paginated, nullptr) << path;
        size_t shaped = 0;
        for (auto const& section : paginated->shaped.sections)
            shaped += text_lines(section.body);
        size_t placed = 0;
        for (auto const& page : paginated->pages) {
            for (auto const& node : page.body) {
                if (!node.as_comment())
                    placed += text_lines(node);
            }
        }
        EXPECT_EQ(placed, shaped) << path;
        EXPECT_GE(paginated->pages.size(), 1u) << path;
        ++checked;
    }
    EXPECT_GT(checked, files.size() / 2);
}

TEST(CorpusPages, GoldenPageDumps)
{
    // Agreements whose pages break where LibreOffice breaks them: a signature table that keeps
    // with the paragraph before it, cover tables whose rows split between pages with lines of
    // two fonts, clause numbers ending at the hanging indent, footers with a page number at an
    // end tab stop. A Common Paper addendum's clause numbers and its cover table, whose rows
    // may split (w:cantSplit off) and whose cells leave no line alone; an order form's cover
    // table, the spacing between its cells' paragraphs shared as in the body.
    for (char const* path : { "poi/DiffFirstPageHeadFoot.docx", "mammoth/footnotes.docx", "poi/table_footnotes.docx", "mammoth/endnotes.docx", "mammoth/text-box.docx",
             "legal/common-paper-design-partner-agreement.docx", "legal/openagreements-restrictive-covenant-illinois-fill.docx",
             "legal/openagreements-restrictive-covenant-arkansas.docx", "legal/openagreements-employment-offer-letter.docx",
             "legal/common-paper-ai-addendum-in-app.docx", "legal/common-paper-order-form.docx" }) {
        LaidOut laid_out(open_corpus_document(path));
        std::vector<PageLayout> pages;
        for (auto const& page : laid_out.canvas.pages)
            pages.push_back(*page->layout());
        expect_golden("pages/" + std::filesystem::path(path).stem().string(), LayoutDump::dump(pages));
    }
}

TEST(CorpusPages, AFootersPageFieldCountsItsPageWhenNothingElseIsFilled)
{
    // The footer's PAGE field is the document's only page-number field and its "of 14" is plain
    // text: no result is written, yet each page shows its own number.
    LaidOut laid_out(open_corpus_document("poi/bug57031.docx"));
    auto const& pages = laid_out.pages();
    ASSERT_GE(pages.size(), 3u);
    for (size_t p = 0; p < 3; ++p)
        EXPECT_TRUE(area_text(pages[p].footer).ends_with("Page " + std::to_string(p + 1) + " of 14")) << area_text(pages[p].footer);
}

TEST(CorpusPages, GoldenPageDumpsOfSymbolBulletsAndLineGrids)
{
    // A bullet list whose labels are the Symbol font's private-use bullet: each line as high as
    // its text. A document on a line grid: every line takes whole grid pitches.
    for (char const* path : { "mammoth/simple-list.docx", "pandoc/empty_field.docx" }) {
        LaidOut laid_out(open_corpus_document(path));
        std::vector<PageLayout> pages;
        for (auto const& page : laid_out.canvas.pages)
            pages.push_back(*page->layout());
        expect_golden("pages/" + std::filesystem::path(path).stem().string(), LayoutDump::dump(pages));
    }
}
