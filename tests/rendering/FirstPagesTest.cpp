// A long document's first pages, laid out ahead of the whole: the same pages, line for line,
// as the whole layout's first ones.
#include "rendering/FirstPages.h"

#include "rendering/LayoutDump.h"
#include "rendering/PageCollector.h"
#include "rendering/fonts/FontSet.h"
#include "rendering/framing/FramingFixture.h"
#include "rendering/typesetting/PageRenderer.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>

using namespace quarvel;
using namespace quarvel::rendering;
using namespace quarvel::rendering::test;

namespace {

// Block ids are written in the order they are met, so two separate layouts of one document compare
// equal when only their ids differ.
std::string dump(std::span<SharedPage const> pages)
{
    std::vector<PageLayout> copies;
    for (auto const& page : pages)
        copies.push_back(*page->layout());
    return LayoutDump::dump(copies, DumpIds::InOrderMet);
}

// A document of many clauses, as long agreements are, in two sections: the first, longer
// than what is laid out ahead, on pages of its own margins.
docx::Docx clauses()
{
    PackageParts parts;
    auto clause = [](int i) {
        return "<w:p><w:r><w:t>Clause " + std::to_string(i) + ". The Supplier shall deliver the Goods to the Premises on the Delivery Date and in accordance with the Specification.</w:t></w:r></w:p>";
    };
    for (int i = 0; i < 300; ++i)
        parts.body += clause(i);
    // Section properties inside a paragraph close the section that ends there, so this page setup
    // governs clauses 0 to 299. In twentieths of a point, 12240 less two side margins of 2160
    // leaves 7920, a text width of 5.5 inches.
    parts.body += "<w:p><w:pPr><w:sectPr><w:pgSz w:w=\"12240\" w:h=\"15840\"/><w:pgMar w:top=\"2880\" w:right=\"2160\" w:bottom=\"1440\" w:left=\"2160\"/></w:sectPr></w:pPr></w:p>";
    for (int i = 300; i < 400; ++i)
        parts.body += clause(i);
    // The last section, clauses 300 to 399, sets no page size or margins, so using its setup for
    // the first pages would show up as different lines.
    parts.body += "<w:sectPr/>";
    return open_package(parts);
}

}

TEST(FirstPages, AreTheFirstPagesOfTheWholeLayout)
{
    struct Case {
        char const* what;
        std::function<docx::Docx()> document;
        // The fewest pages that must be shown ahead for the case to count.
        size_t at_least;
    };
    Case const cases[] = {
        { "bug65649.docx", [] { return open_corpus_document("poi/bug65649.docx"); }, 1 },
        { "a long agreement", [] { return repeated_corpus_document("legal/common-paper-design-partner-agreement.docx", 30); }, 2 },
        { "clauses in a first section of its own margins", clauses, 2 },
    };
    for (auto const& [what, make, at_least] : cases) {
        docx::Docx document = make();
        // Zero would mean the document is too short to lay out ahead, as the test below expects of
        // a single agreement.
        ASSERT_GT(FirstPages::leading_blocks(document), 0u) << what;
        auto context = builtin_font_context();
        DocumentLayout first;
        PageCollector shown;
        ASSERT_EQ(lay_out_first_pages(context, first, document, shown), FirstPages::Outcome::Shown) << what;
        ASSERT_GE(shown.pages.size(), at_least) << what;
        ASSERT_EQ(first.package.paginated()->pages.size(), shown.pages.size()) << what;

        // The body is whole again, and its layout begins with the same pages.
        DocumentLayout whole;
        PageCollector pages;
        // Layout may need several frames, so updates stop once the package is paginated, or after
        // four.
        for (int frame = 0; frame < 4 && whole.package.stage() != LayoutStage::Paginated; ++frame) {
            FontSet::prepare_frame(context, 1.0f, 2048);
            LayoutPackage::update(context, whole, document, pages, 1.0f, 1.0f);
        }
        // Strictly more pages proves that only a part was laid out ahead, and it keeps the span's
        // first() below within range.
        ASSERT_GT(pages.pages.size(), shown.pages.size()) << what;
        EXPECT_EQ(dump(shown.pages), dump(std::span(pages.pages).first(shown.pages.size()))) << what;
    }
}

TEST(FirstPages, ShortDocumentsAreLaidOutWholeAtOnce)
{
    // The same agreement that is long enough above when repeated 30 times.
    docx::Docx document = open_corpus_document("legal/common-paper-design-partner-agreement.docx");
    EXPECT_EQ(FirstPages::leading_blocks(document), 0u);
    auto context = builtin_font_context();
    DocumentLayout layout;
    PageCollector pages;
    FontSet::prepare_frame(context, 1.0f, 2048);
    // Declining must also leave the collector without pages, which the next line checks.
    EXPECT_EQ(FirstPages::update(context, layout, document, pages, 1.0f, 1.0f), FirstPages::Outcome::NotUsed);
    EXPECT_FALSE(pages.has_pages());
}
