// A PDF of many pages opened as the loader opens it, its text arriving in batches: what each
// page keeps is small (its text packed, the library's objects let go), while search, word
// count and copy still read every page, the last one included.
#include "HostilePdfs.h"
#include "LoaderFixture.h"

#include "document/OpenDocument.h"
#include "document/PdfText.h"
#include "document/Search.h"
#include "document/Statistics.h"
#include "pdf/MuPdfBackend.h"
#include "pdf/ParsedPdf.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>


namespace quarvel::pdf {
namespace {

using document::ServerOptions;
using document::test::LoaderFixture;
namespace request = document::request;
namespace response = document::response;

using quarvel::test::heap_in_use;

struct ManyPages {
    std::unique_ptr<document::OpenDocument> document;
    // What the heap and the PDF library hold more once the document is open, in bytes.
    size_t heap_growth { 0 };
    uint64_t library_bytes { 0 };
};

// Opens the bytes through the loader, as the program does: the first page at once, the
// others' text in later batches, each added to the document as it arrives.
ManyPages open_many_pages(std::shared_ptr<std::string const> bytes)
{
    ManyPages opened;
    size_t const before = heap_in_use();
    ServerOptions options { nullptr, std::make_shared<MuPdfBackend>() };
    options.pdf_open_text_time = std::chrono::milliseconds(0);
    LoaderFixture loader(std::move(options));
    loader.send(request::Open { "/many.pdf", std::move(bytes), true });
    bool worked = true;
    for (int turns = 0; turns < 100'000 && worked; ++turns) {
        worked = loader.turn();
        for (auto& answer : loader.answers()) {
            if (auto* loaded = std::get_if<response::Loaded>(&answer)) {
                opened.document = std::move(loaded->document);
            } else if (auto* text = std::get_if<response::PdfPageText>(&answer); text && opened.document) {
                EXPECT_TRUE(document::add_pdf_page_text(*opened.document, *text, rendering::monotonic_now()));
            }
        }
    }
    if (opened.document)
        opened.document->canvas.rebuild_changed_items();
    opened.library_bytes = thread_memory_in_use();
    opened.heap_growth = heap_in_use() - std::min(before, heap_in_use());
    return opened;
}

TEST(ManyPagesPdf, EachPageKeepsAFewHundredBytesAndItsTextIsFoundOnTheLastPage)
{
    constexpr uint64_t pages = 20'000;
    auto const bytes = std::make_shared<std::string const>(quarvel::test::many_pages_pdf(pages, "Closing words"));
    auto opened = open_many_pages(bytes);
    ASSERT_TRUE(opened.document);
    auto& document = *opened.document;
    ASSERT_EQ(document.canvas.pages().size(), pages);
    ASSERT_EQ(document.pdf_data.pages_with_text, pages);

    // The parsed document keeps a copy of the file; the rest is what the pages cost.
    size_t const kept = opened.heap_growth - std::min(opened.heap_growth, bytes->size());
    std::printf("kept per page: %zu bytes, of them the PDF library's %llu\n", kept / pages, static_cast<unsigned long long>(opened.library_bytes / pages));
    EXPECT_LT(kept / pages, 1'200u);
    EXPECT_LT(opened.library_bytes / pages, 200u);

    // No page keeps its text unpacked once the canvas is counted.
    auto const unpacked = [&] {
        return std::count_if(document.canvas.pages().begin(), document.canvas.pages().end(), [](auto const& page) { return page->is_rendered(); });
    };
    EXPECT_LE(unpacked(), 8);

    auto handle = document::DocumentHandle::make(std::move(document));
    // The last page's words are found there, and the search leaves the pages packed.
    document::SearchState search;
    auto found = search.search(handle, "Closing");
    ASSERT_EQ(found.matches.size(), 1u);
    {
        auto record = handle.read();
        auto const& canvas = record->canvas;
        auto location = canvas.locate(found.matches[0].first);
        ASSERT_TRUE(location);
        EXPECT_EQ(canvas.page_of_item(location->item), pages - 1);
        EXPECT_LE(std::count_if(canvas.pages().begin(), canvas.pages().end(), [](auto const& page) { return page->is_rendered(); }), 8);
        // Every page's words are counted.
        EXPECT_EQ(document::document_statistics(canvas).words, 2 * pages);
    }
    EXPECT_EQ(search.search(handle, "Page text").matches.size(), pages - 1);

    // Copy across the last pages reads each of them.
    auto record = handle.write();
    auto const& canvas = record->canvas;
    size_t const items = canvas.item_count();
    ASSERT_GE(items, 3u);
    cursor::Selection selection;
    selection.secondary = canvas.item(items - 3).cursor;
    auto end = canvas.story_end(selection.secondary);
    ASSERT_TRUE(end);
    selection.primary = *end;
    selection.active = true;
    EXPECT_EQ(canvas.selected_text(selection), "Page text\nPage text\nClosing words");
}

}
}
