// The whole-document walks that keep what they found on each page (the defined-term uses and
// the word count), against a fresh walk over every page, after edits that change one page,
// every page break, or pages in a row, and after undo; lines shed their glyphs or keep them.
#include "quarvel/annotator/Annotations.h"

#include "AnnotatorFixture.h"
#include "document/Editor.h"
#include "document/Statistics.h"
#include "rendering/fonts/FontSet.h"
#include "rendering/fonts/FontSetSlot.h"

#include <gtest/gtest.h>

#include <random>
#include <tuple>

namespace quarvel::annotator {

namespace {

using cursor::test::body_at;
using test::paragraph;
using document::DocumentHandle;

// Terms that run across lines and pages ("Effective Date"), that overlap so that where one use
// ends decides the next ("Lender Agent", "Agent Lender"), plurals and words that only hold a
// term, in paragraphs of a few lines to a page and more, under a header and over a footer
// that name terms too.
docx::Docx terms_document()
{
    std::string body = paragraph("\"Lender\", \"Agent\", \"Effective Date\", \"Lender Agent\" and \"Agent Lender\" are defined here.");
    std::mt19937_64 random(7);
    char const* const words[] = { "the", "Lender", "Lenders", "Lendersx", "theLender", "Agent", "Effective", "Date", "shall", "pay", "on", "Agents", "sale", "Lender's", "delivery", "and" };
    for (size_t p = 0; p < 70; ++p) {
        std::string text;
        size_t const count = p % 9 == 4 ? 700 : 20 + random() % 90;
        for (size_t w = 0; w < count; ++w) {
            if (!text.empty())
                text += ' ';
            // A paragraph of alternating terms, long enough to cross a page.
            if (p == 20)
                text += w % 2 ? "Agent" : "Lender";
            else
                text += words[random() % std::size(words)];
        }
        body += paragraph(text);
    }
    body += "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"rIdTermsHeader\"/><w:footerReference w:type=\"default\" r:id=\"rIdTermsFooter\"/></w:sectPr>";
    auto document = cursor::test::make_document(body);
    cursor::test::add_header_footer(document, "rIdTermsHeader", true, paragraph("Agent Lender header"));
    cursor::test::add_header_footer(document, "rIdTermsFooter", false, paragraph("Lender footer Agent"));
    return document;
}

// A clock an hour ahead: every document has been still long enough to be scanned.
document::DefinedTerms::Clock later_clock()
{
    return [] { return rendering::monotonic_now() + std::chrono::hours(1); };
}

// A document laid out as the window lays it out, its lines shedding their glyphs or not, and
// edited as its editor does.
struct EditedDocument {
    rendering::LayoutContext context = rendering::LayoutContext::with_builtin_fonts();
    document::Editor editor;
    DocumentHandle handle;
    bool shed;

    EditedDocument(docx::Docx model, bool shed_glyphs)
        : shed(shed_glyphs)
    {
        auto record = document::OpenDocument::from_docx("terms.docx", std::move(model));
        record.layout.emplace();
        handle = DocumentHandle::make(std::move(record));
        lay_out();
    }

    void lay_out()
    {
        auto record = handle.write();
        for (int frame = 0; frame < 3 && (record->layout->package.stage() != rendering::LayoutStage::Paginated || record->layout->edit_summary); ++frame) {
            rendering::FontSet::prepare_frame(context, 1.0f, 2048);
            for (auto& [key, slot] : context.font_sets)
                slot->shed_glyphs = shed;
            rendering::LayoutPackage::update(context, *record->layout, record->docx, record->canvas, 1.0f, 1.0f);
        }
    }

    void edit(cursor::EditTarget target, cursor::EditOp op)
    {
        {
            // At the caret, as typed: an edit at a position of its own lays everything out again.
            auto record = handle.write();
            if (!target.is_range())
                record->cursor = target.first;
            ASSERT_EQ(document::apply_locked(editor, *record, cursor::EditRequest(std::move(target), std::move(op))), document::ApplyOutcome::Applied);
        }
        lay_out();
    }

    void undo()
    {
        document::undo(*handle.write());
        lay_out();
    }

    // The top-level paragraph whose first line stands on page `p`.
    uint32_t paragraph_on_page(size_t p) const
    {
        auto record = handle.read();
        auto const& canvas = record->canvas;
        uint32_t found = 0;
        canvas.for_each_item_of_page(p, [&](cursor::CanvasItem const& item) {
            if (found == 0 && item.cursor.container.kind == cursor::StoryKind::Body && item.cursor.char_i == 0)
                found = item.cursor.path.offsets[0];
        });
        return found;
    }
};

using UseKey = std::tuple<size_t, size_t, std::string, bool>;

std::vector<UseKey> keys_of(std::vector<document::Annotation> const& uses)
{
    std::vector<UseKey> keys;
    for (auto const& use : uses)
        keys.emplace_back(use.start, use.end, use.link->term, use.link->other_document);
    return keys;
}

// The walks kept from one build to the next, as the window keeps them.
struct KeptWalks {
    document::TermPages term_pages;
    document::WordCountCache word_pages;
    size_t pages_read_again { 0 };

    // The kept walks brought up to date, against fresh walks over every page.
    void expect_as_fresh(document::DefinedTerms const& terms, EditedDocument const& laid, std::string const& what)
    {
        auto record = laid.handle.read();
        ASSERT_TRUE(record->canvas.is_built()) << what;
        document::TermPages next;
        auto const kept = build_annotations(terms, laid.handle, *record, &term_pages, next);
        auto const fresh = build_annotations(terms, laid.handle, *record);
        EXPECT_EQ(keys_of(kept), keys_of(fresh)) << what;
        EXPECT_GT(fresh.size(), 100u) << what;
        pages_read_again = 0;
        for (auto const& page : next.pages) {
            bool const known = std::any_of(term_pages.pages.begin(), term_pages.pages.end(), [&](auto const& before) { return before == page; });
            pages_read_again += known ? 0 : 1;
        }
        term_pages = std::move(next);

        auto const counted = document::document_statistics(record->canvas, word_pages);
        auto const whole = document::document_statistics(record->canvas);
        EXPECT_EQ(counted, whole) << what;
        EXPECT_GT(whole.words, 1000u) << what;
    }
};

}

class PageWalks : public ::testing::TestWithParam<bool> { };

TEST_P(PageWalks, KeptWalksAfterEditsAnswerAsFreshOnes)
{
    EditedDocument laid(terms_document(), GetParam());
    document::DefinedTerms terms(later_clock());
    DocumentHandle const open[] = { laid.handle };
    update_defined_terms(terms, open);
    ASSERT_NE(terms.matcher(), nullptr);
    size_t const pages = laid.handle.read()->canvas.counted_pages();
    ASSERT_GE(pages, 8u);

    KeptWalks walks;
    walks.expect_as_fresh(terms, laid, "laid out");
    EXPECT_EQ(walks.pages_read_again, pages);

    // Typing in a paragraph on the fourth page: the pages it did not change are not read again.
    uint32_t const typed = laid.paragraph_on_page(3);
    laid.edit(cursor::EditTarget::caret(body_at({ typed }, 3)), cursor::EditOp(cursor::edit::InsertText { "Lender " }));
    walks.expect_as_fresh(terms, laid, "typed on the fourth page");
    EXPECT_LE(walks.pages_read_again, 3u);

    // A paragraph at the start moves every page break.
    laid.edit(cursor::EditTarget::caret(body_at({ 0 }, 0)), cursor::EditOp(cursor::edit::InsertText { "Agent Lender opens. " }));
    laid.edit(cursor::EditTarget::caret(body_at({ 0 }, 20)), cursor::EditOp(cursor::edit::SplitParagraph {}));
    walks.expect_as_fresh(terms, laid, "a paragraph added at the start");

    // A deletion over pages in a row, from the middle of a paragraph on the third page into
    // one on the sixth.
    uint32_t const from = laid.paragraph_on_page(2);
    uint32_t const to = laid.paragraph_on_page(5);
    ASSERT_LT(from, to);
    laid.edit(cursor::EditTarget::range(body_at({ from }, 5), body_at({ to }, 9)), cursor::EditOp(cursor::edit::DeleteBackward {}));
    walks.expect_as_fresh(terms, laid, "deleted over pages");

    // Typing at the end of the last page, then every edit undone.
    uint32_t const last = laid.paragraph_on_page(laid.handle.read()->canvas.counted_pages() - 1);
    laid.edit(cursor::EditTarget::caret(body_at({ last }, 0)), cursor::EditOp(cursor::edit::InsertText { "Effective Date " }));
    walks.expect_as_fresh(terms, laid, "typed on the last page");
    for (int step = 0; step < 5; ++step) {
        laid.undo();
        walks.expect_as_fresh(terms, laid, "undone " + std::to_string(step + 1));
    }
}

// Uses across a page break: the cached pages give the same uses whichever page the break falls
// after. Every paragraph is one run of alternating terms, so that the uses after a break
// depend on where the use before it ended.
TEST_P(PageWalks, UsesAcrossPageBreaksAnswerAsAWholeWalk)
{
    std::string body = paragraph("\"Lender Agent\", \"Agent Lender\", \"Agent\" and \"Lendersx\" are defined here.");
    for (size_t p = 0; p < 6; ++p) {
        std::string text;
        for (size_t w = 0; w < 500 + 37 * p; ++w)
            text += (p % 2 && w % 3 == 2 ? "Lendersx " : w % 2 ? "Agent " : "Lender ");
        body += paragraph(text);
    }
    EditedDocument laid(cursor::test::make_document(body), GetParam());
    document::DefinedTerms terms(later_clock());
    DocumentHandle const open[] = { laid.handle };
    update_defined_terms(terms, open);
    ASSERT_NE(terms.matcher(), nullptr);
    ASSERT_GE(laid.handle.read()->canvas.counted_pages(), 4u);
    KeptWalks walks;
    // The uses that run over a page break, in all.
    size_t across = 0;
    auto count_across = [&] {
        auto const uses = build_annotations(terms, laid.handle, *laid.handle.read());
        size_t start_of_page = 0;
        for (auto const& page : walks.term_pages.pages) {
            for (auto const& use : uses)
                across += use.start < start_of_page && start_of_page < use.end ? 1 : 0;
            start_of_page += page->glyphs;
        }
    };
    walks.expect_as_fresh(terms, laid, "laid out");
    count_across();
    for (uint32_t shift = 1; shift < 4; ++shift) {
        laid.edit(cursor::EditTarget::caret(body_at({ 1 }, 0)), cursor::EditOp(cursor::edit::InsertText { std::string(shift, 'x') + " " }));
        walks.expect_as_fresh(terms, laid, "shifted by " + std::to_string(shift));
        count_across();
    }
    EXPECT_GE(across, 2u);
}

// A document of many pages: every use the whole walk finds is the one the page-by-page walk
// finds, before and after edits that move every page break and that join two paragraphs.
TEST_P(PageWalks, AWholeWalkOverALongDocumentAnswersAsThePageByPageOne)
{
    std::string body = paragraph("\"Lender Agent\", \"Agent Lender\", \"Effective Date\" and \"Agent\" are defined here.");
    std::mt19937_64 random(11);
    char const* const words[] = { "Lender", "Agent", "Agents", "Effective", "Date", "the", "Lendersx", "pays", "on" };
    for (size_t p = 0; p < 2400; ++p) {
        std::string text;
        for (size_t w = 0, count = 8 + random() % 30; w < count; ++w)
            text += std::string(w == 0 ? "" : " ") + words[random() % std::size(words)];
        body += paragraph(text);
    }
    EditedDocument laid(cursor::test::make_document(body), GetParam());
    document::DefinedTerms terms(later_clock());
    DocumentHandle const open[] = { laid.handle };
    update_defined_terms(terms, open);
    ASSERT_NE(terms.matcher(), nullptr);
    {
        auto record = laid.handle.read();
        ASSERT_GE(record->canvas.counted_pages(), 80u);
        ASSERT_GE(record->canvas.glyphs_before(record->canvas.item_count()), 150'000u);
    }
    KeptWalks walks;
    walks.expect_as_fresh(terms, laid, "laid out");
    laid.edit(cursor::EditTarget::caret(body_at({ 0 }, 0)), cursor::EditOp(cursor::edit::InsertText { "Agent Lender opens " }));
    walks.expect_as_fresh(terms, laid, "typed at the start");
    laid.edit(cursor::EditTarget::caret(body_at({ 1500 }, 0)), cursor::EditOp(cursor::edit::DeleteBackward {}));
    walks.expect_as_fresh(terms, laid, "two paragraphs joined halfway");
}

// One paragraph of megabytes over hundreds of pages: its text across the pages is matched a
// window at a time, and gives the uses a walk over its whole text gives, where the use before
// a window's end decides the first after it.
TEST(PageWalksOfALongParagraph, UsesOverManyWindowsAnswerAsAWholeWalk)
{
    std::string text;
    for (size_t w = 0; text.size() < (size_t(5) << 19); ++w)
        text += w % 7 == 3 ? "Lendersx " : w % 2 ? "Agent " : "Lender ";
    std::string const body = paragraph("\"Lender Agent\", \"Agent Lender\", \"Agent\" and \"Lendersx\" are defined here.") + paragraph(text);
    EditedDocument laid(cursor::test::make_document(body), true);
    document::DefinedTerms terms(later_clock());
    DocumentHandle const open[] = { laid.handle };
    update_defined_terms(terms, open);
    ASSERT_NE(terms.matcher(), nullptr);
    ASSERT_GE(laid.handle.read()->canvas.counted_pages(), 100u);
    KeptWalks walks;
    walks.expect_as_fresh(terms, laid, "laid out");
    // Typed near its start: every use after it moves.
    laid.edit(cursor::EditTarget::caret(body_at({ 1 }, 0)), cursor::EditOp(cursor::edit::InsertText { "x " }));
    walks.expect_as_fresh(terms, laid, "typed at its start");
}

INSTANTIATE_TEST_SUITE_P(Glyphs, PageWalks, ::testing::Values(true, false), [](auto const& info) { return info.param ? std::string("Shed") : std::string("Kept"); });

}
