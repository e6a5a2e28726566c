#include "quarvel/annotator/Annotations.h"

#include "AnnotatorFixture.h"
#include "stdx/Utf8.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>


namespace quarvel::annotator {

namespace {

using document::DocumentHandle;

// A clock an hour ahead: every document has been still long enough to be scanned.
document::DefinedTerms::Clock later()
{
    return [] { return rendering::monotonic_now() + std::chrono::hours(1); };
}

DocumentHandle laid_out_handle(std::string_view body, std::string path)
{
    return DocumentHandle::make(test::laid_out(cursor::test::make_document(body), std::move(path)));
}

std::string run(std::string_view text)
{
    return "<w:r><w:t xml:space=\"preserve\">" + std::string(text) + "</w:t></w:r>";
}

std::string paragraph_of_runs(std::string_view runs)
{
    return "<w:p>" + std::string(runs) + "</w:p>";
}

// An inline picture without an image: it stands in the line as the object replacement character.
std::string const picture = "<w:r><w:drawing><wp:inline xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\">"
                            "<wp:extent cx=\"91440\" cy=\"91440\"/><a:graphic xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\">"
                            "<a:graphicData uri=\"u\"/></a:graphic></wp:inline></w:drawing></w:r>";

// A comment reference: a glyph without a character that takes a position.
std::string const marker = "<w:r><w:commentReference w:id=\"7\"/></w:r>";

// Every glyph entry of the canvas's items, in order.
std::vector<rendering::LayoutGlyph> all_glyphs(document::OpenDocument const& record)
{
    std::vector<rendering::LayoutGlyph> glyphs;
    for (auto const& item : record.canvas.items())
        glyphs.insert(glyphs.end(), item.glyphs.begin(), item.glyphs.end());
    return glyphs;
}

// A use as text: the characters of its glyphs, "@" when linked to another document.
std::string describe(document::OpenDocument const& record, document::Annotation const& use)
{
    auto const glyphs = all_glyphs(record);
    std::string text = use.link->other_document ? "@" : "";
    for (size_t g = use.start; g < use.end && g < glyphs.size(); ++g) {
        if (glyphs[g].has_code_point())
            stdx::append_utf8(text, static_cast<char32_t>(glyphs[g].code_point));
    }
    return text;
}

std::vector<std::string> describe_all(DocumentHandle const& handle, std::vector<document::Annotation> const& uses)
{
    auto record = handle.read();
    std::vector<std::string> texts;
    for (auto const& use : uses)
        texts.push_back(describe(*record, use));
    return texts;
}

}

TEST(Annotations, FindsUsesAtWordBoundsAndLinksTheNearestDefinition)
{
    auto here = laid_out_handle(
        paragraph_of_runs(run("\"Lender\" and \"Agent\" are defined here."))
            + paragraph_of_runs(run("The Lenders agree, the Lendersx do not, theLender neither; Borrower pays"))
            + paragraph_of_runs(run("Lender opens a paragraph."))
            + paragraph_of_runs(picture + run("Lender follows a picture."))
            + paragraph_of_runs(run("word") + marker + run("Lender follows a marker."))
            + paragraph_of_runs(run("Paid to the Agent")),
        "here.docx");
    auto elsewhere = laid_out_handle(paragraph_of_runs(run("\"Borrower\" and \"Lender\" are defined elsewhere.")), "elsewhere.docx");

    document::DefinedTerms terms(later());
    // The other document first: its definition of "Lender" comes first in the index.
    DocumentHandle const open[] = { elsewhere, here };
    update_defined_terms(terms, open);
    ASSERT_NE(terms.matcher(), nullptr);

    auto uses = build_annotations(terms, here, *here.read());
    EXPECT_EQ(describe_all(here, uses), (std::vector<std::string> {
                                            // The definitions themselves, inside their quotation marks.
                                            "Lender",
                                            "Agent",
                                            // A plural; "Lendersx" and "theLender" are inside words.
                                            "Lender",
                                            "@Borrower",
                                            // At the start of a paragraph after one that ends in a
                                            // letter.
                                            "Lender",
                                            // After a picture.
                                            "Lender",
                                            // After a glyph that carries no character.
                                            "Lender",
                                            // The document's last word.
                                            "Agent",
                                        }));
    ASSERT_EQ(uses.size(), 8u);
    {
        auto record = here.read();
        auto const glyphs = all_glyphs(*record);
        ASSERT_GT(uses[4].start, 0u);
        EXPECT_EQ(glyphs[uses[4].start - 1].code_point, uint32_t('s'));
        ASSERT_GT(uses[5].start, 1u);
        EXPECT_EQ(glyphs[uses[5].start - 1].code_point, 0xFFFCu);
        EXPECT_EQ(glyphs[uses[5].start - 2].code_point, uint32_t('.'));
        ASSERT_GT(uses[6].start, 1u);
        EXPECT_FALSE(glyphs[uses[6].start - 1].has_code_point());
        EXPECT_EQ(glyphs[uses[6].start - 2].code_point, uint32_t('d'));
        // Nothing with a character follows the last use.
        for (size_t g = uses[7].end; g < glyphs.size(); ++g)
            EXPECT_FALSE(glyphs[g].has_code_point());
    }

    auto const* defined_here = terms.terms_of(here);
    ASSERT_NE(defined_here, nullptr);
    ASSERT_EQ(defined_here->size(), 2u);
    // Defined in both documents: this one's definition.
    EXPECT_FALSE(uses[2].link->other_document);
    EXPECT_EQ(uses[2].link->definition, (*defined_here)[0].position);
    EXPECT_EQ(uses[2].link->term, "Lender");
    EXPECT_TRUE(uses[2].link->definition_document.lock() == here);
    // Defined only in the other one.
    EXPECT_TRUE(uses[3].link->other_document);
    EXPECT_EQ(uses[3].link->term, "Borrower");
    EXPECT_TRUE(uses[3].link->definition_document.lock() == elsewhere);
    EXPECT_EQ(uses[3].link->definition, terms.terms_of(elsewhere)->front().position);
}

TEST(Annotations, AGlyphNumberCountsEveryEntryOfTheItems)
{
    // Every glyph of the first paragraph's lines, its mark too, comes before the second use.
    auto handle = laid_out_handle(paragraph_of_runs(run("\"Seller\" first.")) + paragraph_of_runs(run("Then the Seller.")), "marks.docx");
    document::DefinedTerms terms(later());
    update_defined_terms(terms, std::span(&handle, 1));
    auto uses = build_annotations(terms, handle, *handle.read());
    ASSERT_EQ(uses.size(), 2u);
    auto record = handle.read();
    auto const items = record->canvas.items();
    size_t first_paragraph = 0;
    for (auto const& item : items) {
        if (!item.cursor.same_paragraph(items[0].cursor))
            break;
        first_paragraph += item.glyphs.size();
    }
    EXPECT_EQ(uses[0].start, 1u);
    EXPECT_EQ(uses[1].start, first_paragraph + std::string_view("Then the ").size());
    EXPECT_EQ(uses[1].end, uses[1].start + 6);
    EXPECT_EQ(describe(*record, uses[1]), "Seller");
}

TEST(Annotations, NoMatcherGivesAnEmptyList)
{
    auto handle = laid_out_handle(paragraph_of_runs(run("\"Lender\" and the Lender.")), "alone.docx");
    document::DefinedTerms terms(later());
    EXPECT_EQ(terms.matcher(), nullptr);
    EXPECT_TRUE(build_annotations(terms, handle, *handle.read()).empty());
    refresh_annotations(terms, handle, rendering::monotonic_now());
    auto record = handle.read();
    ASSERT_TRUE(record->annotations);
    EXPECT_TRUE(record->annotations->uses.empty());
    EXPECT_EQ(record->annotations->stamp, record->stamp());
}

TEST(Annotations, TheCacheFollowsTheChangeStampAndTheMatcher)
{
    auto handle = laid_out_handle(paragraph_of_runs(run("\"Lender\" and the Lender.")), "cached.docx");
    document::DefinedTerms terms(later());
    update_defined_terms(terms, std::span(&handle, 1));
    refresh_annotations(terms, handle, rendering::monotonic_now());
    ASSERT_TRUE(handle.read()->annotations);
    EXPECT_EQ(handle.read()->annotations->uses.size(), 2u);

    // Kept while the stamp holds: a list put in its place stays.
    handle.write()->annotations->uses.clear();
    refresh_annotations(terms, handle, rendering::monotonic_now());
    EXPECT_TRUE(handle.read()->annotations->uses.empty());

    // A new term in another document rebuilds the matcher and drops the cached list.
    auto other = laid_out_handle(paragraph_of_runs(run("\"Agent\" elsewhere.")), "other.docx");
    DocumentHandle const open[] = { handle, other };
    update_defined_terms(terms, open);
    EXPECT_FALSE(handle.read()->annotations);
    refresh_annotations(terms, handle, rendering::monotonic_now());
    ASSERT_TRUE(handle.read()->annotations);
    EXPECT_EQ(handle.read()->annotations->uses.size(), 2u);

    // A closed document's terms go.
    update_defined_terms(terms, std::span(&other, 1));
    EXPECT_EQ(terms.terms_of(handle), nullptr);
}

TEST(Annotations, AnUnbuiltCanvasSkipsTheFrame)
{
    auto laid = test::laid_out(cursor::test::make_document(paragraph_of_runs(run("\"Lender\" and the Lender."))), "pages.docx");
    ASSERT_TRUE(laid.canvas.has_pages());
    auto record = document::OpenDocument::from_docx("pages.docx", cursor::test::make_document(paragraph_of_runs(run("\"Lender\" and the Lender."))));
    // Pages given, items not yet built from them.
    record.canvas.set_pages(std::vector<rendering::SharedPage>(laid.canvas.pages().begin(), laid.canvas.pages().end()), rendering::monotonic_now());
    ASSERT_TRUE(record.canvas.has_pages());
    ASSERT_FALSE(record.canvas.is_built());
    auto handle = DocumentHandle::make(std::move(record));

    document::DefinedTerms terms(later());
    auto definer = laid_out_handle(paragraph_of_runs(run("\"Lender\" here.")), "definer.docx");
    update_defined_terms(terms, std::span(&definer, 1));
    ASSERT_NE(terms.matcher(), nullptr);
    EXPECT_TRUE(build_annotations(terms, handle, *handle.read()).empty());
    refresh_annotations(terms, handle, rendering::monotonic_now());
    EXPECT_FALSE(handle.read()->annotations);

    // Once the items are built, the next frame finds the use.
    handle.write()->canvas.rebuild_items();
    refresh_annotations(terms, handle, rendering::monotonic_now());
    ASSERT_TRUE(handle.read()->annotations);
    EXPECT_EQ(describe_all(handle, handle.read()->annotations->uses), (std::vector<std::string> { "@Lender", "@Lender" }));
}

TEST(Annotations, AChangeKeepsTheOldUsesUntilTheCanvasStandsStill)
{
    auto handle = laid_out_handle(paragraph_of_runs(run("\"Lender\" and the Lender.")), "typing.docx");
    document::DefinedTerms terms(later());
    update_defined_terms(terms, std::span(&handle, 1));
    auto const laid_out_at = handle.read()->canvas.laid_out_at();
    // Nothing cached: found at once, however fresh the canvas, for a frame to show.
    EXPECT_EQ(annotations_due(*handle.read()), rendering::MonotonicTime {});
    auto const first = refresh_annotations(terms, handle, laid_out_at);
    EXPECT_TRUE(first.changed);
    EXPECT_FALSE(first.due);
    ASSERT_TRUE(handle.read()->annotations);
    EXPECT_EQ(handle.read()->annotations->uses.size(), 2u);
    EXPECT_EQ(handle.read()->annotations->glyph_count, all_glyphs(*handle.read()).size());
    EXPECT_FALSE(annotations_due(*handle.read()));

    // A change (another stamp): kept, stale, while the canvas is younger than the pause.
    handle.write()->annotations->uses.pop_back();
    handle.write()->annotations->stamp = {};
    EXPECT_EQ(annotations_due(*handle.read()), laid_out_at + typing_pause);
    EXPECT_EQ(refresh_annotations(terms, handle, laid_out_at + typing_pause - std::chrono::milliseconds(1)).due, laid_out_at + typing_pause);
    EXPECT_EQ(handle.read()->annotations->uses.size(), 1u);
    EXPECT_NE(handle.read()->annotations->stamp, handle.read()->stamp());
    // A clock behind the layout counts as fresh.
    EXPECT_EQ(refresh_annotations(terms, handle, laid_out_at - std::chrono::seconds(1)).due, laid_out_at + typing_pause);

    // Found again: the use that was missing is drawn now.
    auto const found = refresh_annotations(terms, handle, laid_out_at + typing_pause);
    EXPECT_TRUE(found.changed);
    EXPECT_FALSE(found.due);
    EXPECT_EQ(handle.read()->annotations->uses.size(), 2u);
    EXPECT_EQ(handle.read()->annotations->stamp, handle.read()->stamp());
}

// Uses found again after a change are drawn as the stale ones were when each stands where it
// stood or where the glyphs the change added or took moved it: no frame is needed for them.
TEST(Annotations, UsesFoundAgainAsTheyWereDrawnAskForNoFrame)
{
    auto handle = laid_out_handle(paragraph_of_runs(run("\"Lender\" and the Lender.")), "typing.docx");
    document::DefinedTerms terms(later());
    update_defined_terms(terms, std::span(&handle, 1));
    auto const still = handle.read()->canvas.laid_out_at() + typing_pause;
    ASSERT_TRUE(refresh_annotations(terms, handle, still).changed);
    ASSERT_EQ(handle.read()->annotations->uses.size(), 2u);
    struct Case {
        char const* name;
        std::function<void(document::Annotations&)> stale;
        bool changed;
    };
    Case const cases[] = {
        { "as they stand", [](document::Annotations&) {}, false },
        { "moved by three glyphs taken", [](document::Annotations& cached) {
             for (auto& use : cached.uses) {
                 use.start += 3;
                 use.end += 3;
             }
             cached.glyph_count += 3;
         },
            false },
        { "the first where it stood, the second moved", [](document::Annotations& cached) {
             cached.uses[1].start += 2;
             cached.uses[1].end += 2;
             cached.glyph_count += 2;
         },
            false },
        { "moved by other than the change", [](document::Annotations& cached) {
             cached.uses[1].start += 1;
             cached.uses[1].end += 1;
         },
            true },
        { "another term", [](document::Annotations& cached) {
             auto link = *cached.uses[1].link;
             link.term = "Borrower";
             cached.uses[1].link = std::make_shared<document::TermLink const>(std::move(link));
         },
            true },
        { "one more", [](document::Annotations& cached) { cached.uses.push_back(cached.uses.back()); }, true },
        { "none cached that drew", [](document::Annotations& cached) { cached.uses.clear(); }, true },
    };
    for (auto const& c : cases) {
        {
            auto record = handle.write();
            c.stale(*record->annotations);
            record->annotations->stamp = {};
        }
        auto const refreshed = refresh_annotations(terms, handle, still);
        EXPECT_EQ(refreshed.changed, c.changed) << c.name;
        EXPECT_EQ(handle.read()->annotations->uses.size(), 2u) << c.name;
    }
}

}

namespace quarvel::annotator {

// The text the matcher reads is made for one build: a long document's megabytes of it are not
// kept once its uses are found.
TEST(Annotations, ABuildKeepsNoneOfTheTextItRead)
{
    std::string body = paragraph_of_runs(run("\"Lender\" is defined here."));
    for (int i = 0; i < 3000; ++i)
        body += paragraph_of_runs(run("Paragraph " + std::to_string(i) + " says that the Lender pays what the parties agreed on the terms of sale and delivery."));
    auto here = laid_out_handle(body, "here.docx");
    document::DefinedTerms terms(later());
    DocumentHandle const open[] = { here };
    update_defined_terms(terms, open);
    ASSERT_NE(terms.matcher(), nullptr);
    using quarvel::test::heap_in_use;
    // Every page's items read once first, so that what the canvas builds for its pages stays
    // out of the measure.
    size_t const glyphs = all_glyphs(*here.read()).size();
    ASSERT_GT(glyphs, size_t(250'000));
    size_t const before = heap_in_use();
    auto uses = build_annotations(terms, here, *here.read());
    EXPECT_GT(uses.size(), 3000u);
    size_t const after = heap_in_use();
    // What stays is the uses found; the text, a glyph number per byte and a character per
    // glyph would be nine bytes a glyph.
    EXPECT_LT(after, before + uses.capacity() * sizeof(document::Annotation) + glyphs * 2);
}

}
