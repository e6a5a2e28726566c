// PDFs that lie about their size or amplify: each fails the one document with a clear error or
// opens within bounds, at once, with the rest of its text following.
#include "HostilePdfs.h"
#include "LoaderFixture.h"
#include "MiniPdf.h"
#include "support/TestSupport.h"

#include "cursor/PageQueries.h"
#include "document/PdfText.h"
#include "pdf/MuPdfBackend.h"
#include "pdf/PdfOpen.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace quarvel::pdf {
namespace {

using document::ServerOptions;
using document::test::LoaderFixture;
namespace request = document::request;
namespace response = document::response;

std::shared_ptr<std::string const> shared_bytes(std::string bytes)
{
    return std::make_shared<std::string const>(std::move(bytes));
}

// Joins the text of the page's body blocks. A page whose text has not arrived gives an empty
// string, which the batch test uses to tell laid out pages from waiting ones.
std::string page_text(rendering::PageLayout const& page)
{
    std::string text;
    for (auto const& block : page.body)
        text += cursor::lines_text(block.children);
    return text;
}

// The limits lowered for one test.
struct Limits {
    // Saved by the member's initializer, which runs before the constructor's body lowers anything.
    // The destructor puts the limits back also when a failed ASSERT leaves the test early, so
    // later tests on this thread see the limits they expect.
    PdfLimits saved = thread_limits();
    explicit Limits(PdfLimits lowered) { set_thread_limits(lowered); }
    ~Limits() { set_thread_limits(saved); }
};

TEST(HostilePdf, ALyingPageCountOpensWithThePagesFound)
{
    // The stated count must not size anything: the page list, the canvas and the Ocr entry are
    // each checked to hold the one page that exists.
    std::string const bytes = quarvel::test::lying_count_pdf();
    EXPECT_LT(bytes.size(), 700u);
    Ocr ocr = Ocr::create();
    auto document = pdf_open(ocr, "liar.pdf", bytes);
    ASSERT_FALSE(document.is_error()) << document.error().message();
    ASSERT_EQ(document->pdf_data->textured_pages.size(), 1u);
    ASSERT_EQ(document->canvas->pages().size(), 1u);
    EXPECT_EQ(page_text(*document->canvas->pages()[0]->layout()), "Hello\n");
    EXPECT_EQ(ocr.find("liar.pdf")->page_count(), 1u);
}

TEST(HostilePdf, TheFuzzSeedsOpenWithTheirPagesInOrder)
{
    // A tree of three levels whose nodes pass down the media box, resources, rotation and crop
    // box; and the lying count.
    auto const seeds = std::filesystem::path(QUARVEL_SOURCE_DIR) / "fuzz/seeds/pdf";
    Ocr ocr = Ocr::create();
    auto tree = pdf_open(ocr, "tree.pdf", quarvel::test::read_file(seeds / "page-tree.pdf"));
    ASSERT_FALSE(tree.is_error());
    ASSERT_EQ(tree->canvas->pages().size(), 5u);
    for (size_t page = 0; page < 5; ++page)
        EXPECT_EQ(page_text(*tree->canvas->pages()[page]->layout()), "Page " + std::to_string(page + 1) + "\n");
    // Sizes are checked as well as text, since a page could keep its place and words yet lose what
    // its parent nodes pass down. The first page is wider than high, the third and fifth are
    // higher than wide.
    EXPECT_EQ(tree->pdf_data->textured_pages[0].rect, (rendering::Rect { 0, 0, 792, 612 }));
    EXPECT_EQ(tree->pdf_data->textured_pages[2].rect, (rendering::Rect { 0, 0, 540, 720 }));
    EXPECT_EQ(tree->pdf_data->textured_pages[4].rect, (rendering::Rect { 0, 0, 540, 720 }));
    auto count = pdf_open(ocr, "count.pdf", quarvel::test::read_file(seeds / "page-count.pdf"));
    ASSERT_FALSE(count.is_error());
    EXPECT_EQ(count->canvas->pages().size(), 1u);
}

TEST(HostilePdf, PageTreesPastTheLimitsFailTheDocumentWithAClearError)
{
    struct Case {
        std::string bytes;
        char const* error;
    };
    Case const cases[] = {
        { quarvel::test::page_tree_bomb_pdf(), "the PDF has more than 250000 pages, more than one document may hold" },
        { quarvel::test::page_tree_cycle_pdf(), "the PDF's page tree is malformed: it nests or repeats its pages past any real document" },
    };
    // The bomb is the first case: under 2 KB that stand for 16^8 pages, so its failure cannot come
    // from the size of the file.
    EXPECT_LT(cases[0].bytes.size(), 2048u);
    for (auto const& c : cases) {
        // A fresh Ocr for each case, so that a size of 0 after the error shows that the failed
        // open left no entry behind.
        Ocr ocr = Ocr::create();
        auto document = pdf_open(ocr, "hostile.pdf", c.bytes);
        ASSERT_TRUE(document.is_error());
        EXPECT_EQ(document.error().message(), c.error);
        EXPECT_EQ(ocr.size(), 0u);
    }
    // The cap itself: as many pages as it allows open, one more fails.
    Limits lowered({ PdfLimits {}.memory_bytes, PdfLimits {}.glyphs_per_page, 100 });
    Ocr ocr = Ocr::create();
    auto at_cap = pdf_open(ocr, "at-cap.pdf", quarvel::test::many_pages_pdf(100));
    ASSERT_FALSE(at_cap.is_error());
    EXPECT_EQ(at_cap->pdf_data->textured_pages.size(), 100u);
    auto past_cap = pdf_open(ocr, "past-cap.pdf", quarvel::test::many_pages_pdf(101));
    ASSERT_TRUE(past_cap.is_error());
    // The message names the cap in force, 100, and not the 101 pages of the file.
    EXPECT_EQ(past_cap.error().message(), "the PDF has more than 100 pages, more than one document may hold");
}

TEST(HostilePdf, TheLoaderFailsTheOneDocumentAndOpensTheOthers)
{
    ServerOptions options { nullptr, std::make_shared<MuPdfBackend>() };
    // Every page is laid out at the open, however slow the machine.
    options.pdf_open_text_time = std::chrono::hours(1);
    LoaderFixture loader(std::move(options));
    // The bomb goes first, so the two good documents show that the loader carries on after a
    // failure.
    loader.send(request::Preload { "/folder/bomb.pdf", shared_bytes(quarvel::test::page_tree_bomb_pdf()), false });
    loader.send(request::Preload { "/folder/liar.pdf", shared_bytes(quarvel::test::lying_count_pdf()), false });
    loader.send(request::Preload { "/folder/fine.pdf", shared_bytes(quarvel::test::many_pages_pdf(2)), false });
    auto answers = loader.run();
    // One answer a request, read by index in the order sent. If an answer is of another kind,
    // std::get throws and the test fails.
    ASSERT_EQ(answers.size(), 3u);
    auto const& failed = std::get<response::LoadFailed>(answers[0]);
    EXPECT_EQ(failed.path, "/folder/bomb.pdf");
    EXPECT_EQ(failed.reason, "the PDF has more than 250000 pages, more than one document may hold");
    // The liar loads with the one page found, not with the count it states.
    EXPECT_EQ(std::get<response::Loaded>(answers[1]).document->pdf_data.textured_pages.size(), 1u);
    EXPECT_EQ(std::get<response::Loaded>(answers[2]).document->pdf_data.textured_pages.size(), 2u);
}

TEST(HostilePdf, ManyPagesOpenWithTheFirstPageAndTheRestFollowInAFewBatches)
{
    constexpr uint64_t pages = 20'000;
    ServerOptions options { nullptr, std::make_shared<MuPdfBackend>() };
    // No time for more than the one page an open lays out at least.
    options.pdf_open_text_time = std::chrono::milliseconds(0);
    LoaderFixture loader(std::move(options));
    loader.send(request::Open { "/many.pdf", shared_bytes(quarvel::test::many_pages_pdf(pages)), true });
    // Two turns bring the open's answer. What is taken after the first turn is replaced, so the
    // size check below is about the second turn's answers alone.
    ASSERT_TRUE(loader.turn());
    auto opened = loader.answers();
    ASSERT_TRUE(loader.turn());
    opened = loader.answers();
    ASSERT_EQ(opened.size(), 1u);
    // Both references are reached through `opened`, so it must stay alive and unchanged for the
    // rest of the test.
    auto& loaded = std::get<response::Loaded>(opened[0]);
    document::OpenDocument& document = *loaded.document;
    // All 20,000 pages have their place in the document at once, though just the first has text:
    // page index 1 exists and reads as empty until its batch is added.
    ASSERT_EQ(document.pdf_data.textured_pages.size(), pages);
    ASSERT_EQ(document.canvas.pages().size(), pages);
    EXPECT_EQ(document.pdf_data.pages_with_text, 1u);
    EXPECT_EQ(page_text(*document.canvas.pages()[0]->layout()), "Page text\n");
    EXPECT_EQ(page_text(*document.canvas.pages()[1]->layout()), "");

    size_t batches = 0;
    // Runs until the loader has no more to do. The bound on turns makes a loader that never comes
    // to rest fail the checks below instead of hanging the test.
    for (int turns = 0; turns < 100'000 && loader.turn(); ++turns) {
        for (auto& answer : loader.answers()) {
            auto& text = std::get<response::PdfPageText>(answer);
            // Batches are added in the order they arrive. The order matters, since text that does
            // not follow on from the pages already filled is refused.
            ASSERT_TRUE(document::add_pdf_page_text(document, text, rendering::monotonic_now()));
            ++batches;
        }
    }
    // The loop's body does not run for the turn that returns false, so answers still waiting at
    // that point are taken here. Without this the last pages could be missing from the count.
    for (auto& answer : loader.answers()) {
        ASSERT_TRUE(document::add_pdf_page_text(document, std::get<response::PdfPageText>(answer), rendering::monotonic_now()));
        ++batches;
    }
    EXPECT_EQ(document.pdf_data.pages_with_text, pages);
    // Batches double, or go every half second: the interface takes the text in a few times.
    EXPECT_LE(batches, 40u);
    // Samples from zero-based indices: the first page that came after the open, one in the middle
    // and the last, 19,999. A batch added at the wrong place could leave one of them empty.
    for (uint64_t page : { uint64_t(1), pages / 2, pages - 1 })
        EXPECT_EQ(page_text(*document.canvas.pages()[page]->layout()), "Page text\n") << page;
    // Pages waiting for their text must not be taken for scans: once all text is in, no page is
    // left for OCR.
    EXPECT_TRUE(document.pdf_data.pending_ocr.empty());
}

TEST(HostilePdf, TextOfAnotherOpenOrOutOfOrderIsRefused)
{
    ServerOptions options { nullptr, std::make_shared<MuPdfBackend>() };
    options.pdf_open_text_time = std::chrono::milliseconds(0);
    LoaderFixture loader(std::move(options));
    loader.send(request::Open { "/three.pdf", shared_bytes(quarvel::test::many_pages_pdf(3)), true });
    auto opened = loader.run();
    // With no time to spare the open lays out page 0, and the remaining two pages come in one
    // batch that starts at index 1.
    ASSERT_EQ(opened.size(), 2u);
    auto& document = *std::get<response::Loaded>(opened[0]).document;
    // A copy, so the two spoiled versions below are made from it while the good batch stays as it
    // came.
    auto text = std::get<response::PdfPageText>(opened[1]);
    ASSERT_EQ(text.first, 1u);
    ASSERT_EQ(text.pages.size(), 2u);
    // The right pages under another serial, as text from an earlier open of the same path would
    // carry.
    auto other_open = text;
    ++other_open.serial;
    EXPECT_FALSE(document::add_pdf_page_text(document, other_open, rendering::monotonic_now()));
    // Starts at page 2 while page 1 still has no text, so taking it would leave a gap.
    auto later = text;
    ++later.first;
    EXPECT_FALSE(document::add_pdf_page_text(document, later, rendering::monotonic_now()));
    // A refusal changes nothing: the count is still 1, and the untouched batch is then accepted
    // and brings it to 1 + 2 = 3.
    EXPECT_EQ(document.pdf_data.pages_with_text, 1u);
    EXPECT_TRUE(document::add_pdf_page_text(document, text, rendering::monotonic_now()));
    EXPECT_EQ(document.pdf_data.pages_with_text, 3u);
    EXPECT_EQ(page_text(*document.canvas.pages()[2]->layout()), "Page text\n");
}

TEST(HostilePdf, DocumentsWithTheSameInlineFontKeepApart)
{
    // The library's store once looked the second document's inline font dictionary up by its
    // object numbers in the first, writing past the first's tables.
    Ocr ocr = Ocr::create();
    // The small document must stay open while the large one is read, and must come first: its few
    // objects leave most of the large one's object numbers past the end of its tables.
    auto small = pdf_open(ocr, "small.pdf", quarvel::test::lying_count_pdf());
    auto large = pdf_open(ocr, "large.pdf", quarvel::test::many_pages_pdf(2000));
    ASSERT_FALSE(small.is_error());
    ASSERT_FALSE(large.is_error());
    EXPECT_EQ(page_text(*small->canvas->pages()[0]->layout()), "Hello\n");
    EXPECT_EQ(page_text(*large->canvas->pages()[1999]->layout()), "Page text\n");
    // Goes back to the first document after the second was read, to show that its own tables still
    // serve a render.
    EXPECT_FALSE(ocr.render_page("small.pdf", 0)->is_error());
}

TEST(HostilePdf, ADocumentGivesBackAllItsMemoryWhenItGoes)
{
    // Its pages' sizes, text and pictures taken: nothing of the library's outlives it, also
    // when a page fails to load (a page that is its own parent).
    struct Case {
        std::string bytes;
        uint64_t pages;
    };
    Case const cases[] = {
        { quarvel::test::many_pages_pdf(200), 200 },
        { quarvel::test::read_file(std::filesystem::path(QUARVEL_SOURCE_DIR) / "tests/pdf/data/fuzz/page-its-own-parent.pdf"), 5 },
    };
    for (auto const& c : cases) {
        // Measured after the case's bytes were built and before anything is opened, so the
        // difference is what the open and the renders take.
        uint64_t const before = thread_memory_in_use();
        {
            Ocr ocr = Ocr::create();
            auto document = pdf_open(ocr, "any.pdf", c.bytes);
            ASSERT_FALSE(document.is_error());
            ASSERT_EQ(document->canvas->pages().size(), c.pages);
            // Every seventh page: 29 renders for 200 pages, and page 0 alone for the file of five.
            // Results are dropped because the bad file's page may fail, and a failure has to give
            // its memory back too.
            for (uint64_t page = 0; page < c.pages; page += 7)
                (void)ocr.render_page("any.pdf", page);
            // Guards the equality below, which a counter that never moved would also pass.
            EXPECT_GT(thread_memory_in_use(), before);
        }
        EXPECT_EQ(thread_memory_in_use(), before) << c.pages;
    }
    // Opens once more on the same thread after all was given back, so giving back memory must not
    // have broken what later documents need.
    Ocr ocr = Ocr::create();
    auto document = pdf_open(ocr, "many.pdf", quarvel::test::many_pages_pdf(200));
    ASSERT_FALSE(document.is_error());
    EXPECT_EQ(page_text(*document->canvas->pages()[199]->layout()), "Page text\n");
}

// Pages that each draw a picture of their own, 4.3 MB decoded: paging through them all, the
// library keeps the decoded pictures within its store's bound, not every page's, and gives
// everything back when the document goes.
TEST(HostilePdf, PicturesOfPagesShownStayWithinTheStoresBound)
{
    // A picture is 1200 × 1200 × 3 = 4,320,000 bytes decoded, which is exactly 33,750 runs of 128.
    // Thirty of them come to about 130 MB. A side that does not divide evenly would leave the last
    // run short.
    constexpr int pages = 30;
    constexpr int side = 1200;
    quarvel::test::MiniPdf pdf;
    for (int i = 0; i < pages; ++i) {
        // Run-length coded: 128 bytes of one value a run.
        std::string runs;
        for (int run = 0; run < side * side * 3 / 128; ++run) {
            // In run-length coding a length byte n above 128 repeats the next byte 257 - n times:
            // 0x81 is 129, so 128 times. The byte 0x80 after the loop marks the end of the data.
            runs += char(0x81);
            // The page's own shade: page 29 gives 232, so the values stay within a byte and no two
            // pages share one.
            runs += char(i * 8);
        }
        runs += char(0x80);
        int const picture = pdf.add_stream("/Type /XObject /Subtype /Image /Width " + std::to_string(side) + " /Height " + std::to_string(side)
                + " /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /RunLengthDecode",
            runs);
        pdf.add_page(quarvel::test::letter + "/Resources << /XObject << /P " + std::to_string(picture) + " 0 R >> >>", "q 612 0 0 792 0 0 cm /P Do Q");
    }
    uint64_t const before = thread_memory_in_use();
    uint64_t most = 0;
    {
        Ocr ocr = Ocr::create();
        auto document = pdf_open(ocr, "pictures.pdf", pdf.bytes());
        ASSERT_FALSE(document.is_error());
        for (uint64_t page = 0; page < pages; ++page) {
            auto rendered = ocr.render_page("pictures.pdf", page);
            ASSERT_TRUE(rendered && !rendered->is_error());
            // The picture is stretched over the whole page, so the first pixel is part of it and
            // tells which page's picture was drawn.
            ASSERT_EQ(rendered->value().pixels[0], uint8_t(page * 8)) << "the page's own picture";
            // Sampled after each page, while the document is open: a store that kept every picture
            // would climb towards 130 MB here.
            most = std::max(most, thread_memory_in_use() - before);
        }
    }
    // The lower bound shows that decoded pictures were counted at all. The upper one leaves room
    // for several pictures but not for thirty.
    EXPECT_GT(most, uint64_t(8) << 20) << "the pictures were decoded";
    EXPECT_LT(most, uint64_t(40) << 20) << "30 pictures of 4.3 MB each: the store kept them all";
    EXPECT_EQ(thread_memory_in_use(), before);
}

TEST(HostilePdf, AGlyphBombPageKeepsTheFirstGlyphsWithANote)
{
    // Ten forms of a million glyphs each: ten million glyphs from under 4 KB.
    std::string const bytes = quarvel::test::glyph_bomb_pdf(10);
    EXPECT_LT(bytes.size(), 4096u);
    size_t const cap = PdfLimits {}.glyphs_per_page;
    {
        auto parsed = ParsedPdf::parse(bytes, "");
        ASSERT_TRUE(std::holds_alternative<ParsedPdf>(parsed));
        PageText text = std::get<ParsedPdf>(parsed).collect_text(0);
        // Being capped is no failure: the collection stops at exactly the cap and says so through
        // the flag.
        EXPECT_TRUE(text.capped);
        EXPECT_EQ(text.glyphs.size(), cap);
    }
    Ocr ocr = Ocr::create();
    auto outcome = pdf_open_pages(ocr, "bomb.pdf", bytes, std::nullopt);
    auto* opened = std::get_if<PdfPagesOpened>(&outcome);
    ASSERT_TRUE(opened);
    ASSERT_EQ(opened->pages.notes.size(), 1u);
    // The note counts pages from 1, while the layouts are indexed from 0.
    EXPECT_EQ(opened->pages.notes[0], "page 1 paints more than " + std::to_string(cap) + " characters; its text holds the first " + std::to_string(cap));
    EXPECT_NE(page_text(opened->pages.layouts[0]).find("aaaa"), std::string::npos);
    // What the collection held went with the page.
    EXPECT_LT(thread_memory_in_use(), uint64_t(64) << 20);
}

TEST(HostilePdf, SpelledOutTextPastTheGlyphCapAndDeepMarkedContentStayWithinBounds)
{
    // The second field is the glyph cap, here 1,000; memory and pages keep their standard values.
    Limits lowered({ PdfLimits {}.memory_bytes, 1000, PdfLimits {}.pages });
    quarvel::test::MiniPdf pdf;
    std::string const page = quarvel::test::letter + quarvel::test::helvetica;
    // One glyph spelled out as 5,000 letters, then more text: the page keeps the first 1,000.
    pdf.add_page(page, "BT /F1 12 Tf 72 700 Td /Span << /ActualText (" + std::string(5000, 'w') + ") >> BDC (x) Tj EMC (after) Tj ET");
    // 20,000 spans each inside the one before: the outermost spells out what they all draw.
    std::string nested;
    for (int k = 0; k < 20000; ++k)
        nested += "/Span << /ActualText (deep) >> BDC ";
    // Text is drawn once, inside the innermost span, and as many EMC follow as there were BDC, so
    // the content is well formed and merely deep.
    nested += "BT /F1 12 Tf 72 700 Td (x) Tj ET";
    for (int k = 0; k < 20000; ++k)
        nested += " EMC";
    pdf.add_page(page, nested);
    Ocr ocr = Ocr::create();
    auto outcome = pdf_open_pages(ocr, "spelled.pdf", pdf.bytes(), std::nullopt);
    auto* opened = std::get_if<PdfPagesOpened>(&outcome);
    ASSERT_TRUE(opened);
    // Just the first page is capped. Had every nested span added its own "deep", the second would
    // reach 80,000 letters and bring a second note.
    ASSERT_EQ(opened->pages.notes.size(), 1u);
    EXPECT_EQ(opened->pages.notes[0], "page 1 paints more than 1000 characters; its text holds the first 1000");
    std::string const first = page_text(opened->pages.layouts[0]);
    // The first character that is not a w stands at index 1,000, so exactly 1,000 letters were
    // kept.
    EXPECT_EQ(first.find_first_not_of('w'), 1000u) << first.substr(0, 40);
    EXPECT_EQ(page_text(opened->pages.layouts[1]), "deep\n");
}

}
}
