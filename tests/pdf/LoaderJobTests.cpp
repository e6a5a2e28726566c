/*
 * Sends requests to the loader with a real MuPdfBackend behind it and checks both the answers and
 * what the backend still holds. Each test keeps its own pointer to the backend, so it can ask
 * after a run whether a PDF is still registered. Running the loader handles what was sent and
 * hands over the answers, so requests sent together are checked together. Page numbers in requests
 * and answers count from 0.
 */
#include "LoaderFixture.h"
#include "MiniPdf.h"
#include "support/TestSupport.h"

#include "pdf/MuPdfBackend.h"

#include <gtest/gtest.h>

#include <fstream>

namespace quarvel::pdf {
namespace {

using document::ServerOptions;
using document::test::LoaderFixture;
using document::test::TemporaryFolder;
namespace request = document::request;
namespace response = document::response;

std::shared_ptr<std::string const> shared(std::string bytes)
{
    return std::make_shared<std::string const>(std::move(bytes));
}

// One page with text and one with just a picture. The picture is two by two pixels of 8-bit grey,
// so its data is exactly four bytes; none of them is zero, which would cut the C string short.
std::string two_pages()
{
    quarvel::test::MiniPdf pdf;
    pdf.add_page(std::string("/MediaBox [0 0 612 792] ") + quarvel::test::helvetica, "BT /F1 20 Tf 100 700 Td (Text) Tj ET");
    // A scanned page: an image and no text.
    pdf.add_page("/MediaBox [0 0 612 792]", "q 100 0 0 100 50 50 cm BI /W 2 /H 2 /CS /G /BPC 8 ID \x01\xfe\xfe\x01 EI Q");
    return pdf.bytes();
}

TEST(PdfLoaderJobs, FetchPageSendsNothingForUnknownPathsAndPagesPastTheEnd)
{
    auto backend = std::make_shared<MuPdfBackend>();
    LoaderFixture loader(ServerOptions { nullptr, backend });
    // Nothing was opened yet under this path. The request is dropped without an answer, not even a
    // failure.
    loader.send(request::FetchPage { "/never.pdf", 0 });
    EXPECT_TRUE(loader.run().empty());

    loader.send(request::Open { "/two.pdf", shared(two_pages()), true });
    auto opened = loader.run();
    // At least one, as text for later pages or an OCR answer may follow the Loaded. Running to the
    // end here also keeps those out of the answers counted below.
    ASSERT_GE(opened.size(), 1u);
    auto const& loaded = std::get<response::Loaded>(opened[0]);
    EXPECT_TRUE(loaded.document->is_pdf);
    EXPECT_EQ(loaded.document->pdf_data.textured_pages.size(), 2u);
    EXPECT_EQ(loaded.document->pdf_data.textured_pages[0].width, 612);

    // Index 2 is one past the end of two pages and gets no answer, so the single answer below must
    // be for page 1.
    loader.send(request::FetchPage { "/two.pdf", 2 });
    loader.send(request::FetchPage { "/two.pdf", 1 });
    auto answers = loader.run();
    ASSERT_EQ(answers.size(), 1u);
    auto const& rendered = std::get<response::PageRendered>(answers[0]);
    EXPECT_EQ(rendered.page, 1);
    EXPECT_EQ(rendered.raster.width, 1024u);
    // The height follows from the width and the page's shape: 1024 × 792 / 612 = 1325.2, so 1325.
    EXPECT_EQ(rendered.raster.height, 1325u);

    // Once its last document closes the loader forgets the PDF: nothing renders, nothing stays
    // parsed.
    loader.send(request::ForgetPdf { "/two.pdf" });
    // Sent after the forget and handled after it; in the other order the page would still render.
    loader.send(request::FetchPage { "/two.pdf", 0 });
    EXPECT_TRUE(loader.run().empty());
    EXPECT_FALSE(backend->page_count("/two.pdf"));

    // Reset forgets every PDF.
    loader.send(request::Open { "/two.pdf", shared(two_pages()), true });
    ASSERT_GE(loader.run().size(), 1u);
    // Shows that the PDF is held again, so that its absence below is the work of the reset and not
    // left over from the forget above.
    ASSERT_TRUE(backend->page_count("/two.pdf"));
    loader.send(request::Reset {});
    loader.run();
    EXPECT_FALSE(backend->page_count("/two.pdf"));
}

TEST(PdfLoaderJobs, OcrJobGivesTheLayoutOfNoGlyphs)
{
    TemporaryFolder folder;
    std::string path = folder.file("scan.pdf");
    {
        std::ofstream out(path, std::ios::binary);
        out << two_pages();
    }
    auto backend = std::make_shared<MuPdfBackend>();
    ServerOptions options { nullptr, backend };
    // Both pages are laid out at the open, however slow the machine.
    options.pdf_open_text_time = std::chrono::hours(1);
    LoaderFixture loader(std::move(options));
    // No bytes are passed along, so the loader has to read the file at this path itself.
    loader.send(request::Open { path, nullptr, true });
    auto answers = loader.run();
    ASSERT_EQ(answers.size(), 2u);
    // The two answers may come in either order: `ocr` is the index of the OCR answer and `1 - ocr`
    // that of the other.
    size_t const ocr = std::holds_alternative<response::OcrText>(answers[0]) ? 0 : 1;
    ASSERT_TRUE(std::holds_alternative<response::Loaded>(answers[1 - ocr]));
    auto const& loaded = std::get<response::Loaded>(answers[1 - ocr]);
    EXPECT_EQ(loaded.document->pdf_data.textured_pages.size(), 2u);
    auto const& text = std::get<response::OcrText>(answers[ocr]);
    // The scanned page is the second one. An OCR run that finds no text still answers, with empty
    // text, and its layout is empty just like that of page 5, which does not exist.
    EXPECT_EQ(text.page, 1u);
    EXPECT_TRUE(text.text.empty());
    EXPECT_TRUE(backend->page_text_layout(path, 1).empty());
    EXPECT_TRUE(backend->page_text_layout(path, 5).empty());
}

TEST(PdfLoaderJobs, LockedAndBrokenFiles)
{
    auto backend = std::make_shared<MuPdfBackend>();
    LoaderFixture loader(ServerOptions { nullptr, backend });
    std::string const sealed = quarvel::test::read_file(quarvel::test::corpus_dir() / "pdf/py-pdf/libreoffice-writer-password.pdf");
    loader.send(request::Open { "/sealed.pdf", shared(sealed), true });
    loader.send(request::Open { "/broken.pdf", shared("%PDF-1.7 nothing else"), true });
    auto answers = loader.run();
    ASSERT_EQ(answers.size(), 2u);
    // Either order is accepted. A PDF that needs a password counts as loaded but locked and keeps
    // the file's bytes unchanged; the broken one fails with a reason.
    for (auto const& answer : answers) {
        if (auto const* loaded = std::get_if<response::Loaded>(&answer)) {
            ASSERT_TRUE(loaded->document->locked);
            // Compared inside EXPECT_TRUE, so a mismatch does not print two whole binary files.
            EXPECT_TRUE(*loaded->document->locked->content == sealed);
        } else {
            auto const& failed = std::get<response::LoadFailed>(answer);
            EXPECT_EQ(failed.path, "/broken.pdf");
            EXPECT_NE(failed.reason.find("failed to initialize"), std::string::npos) << failed.reason;
        }
    }
    // Neither file may leave an entry behind, the locked one included, although it was answered
    // with Loaded.
    EXPECT_EQ(backend->registry().size(), 0u);
}

}
}
