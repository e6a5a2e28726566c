// A PDF's text as the user reads it back: copied, searched and counted, all from one text.
#include "LoaderFixture.h"
#include "support/TestSupport.h"

#include "document/OpenDocument.h"
#include "document/PdfText.h"
#include "document/Search.h"
#include "document/Statistics.h"
#include "pdf/MuPdfBackend.h"
#include "platform/MemoryPasteboard.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>

namespace quarvel::pdf {
namespace {

using document::ServerOptions;
using document::test::LoaderFixture;
namespace request = document::request;
namespace response = document::response;

// A committed agreement, opened as the loader opens it (its text complete).
document::DocumentHandle open_agreement(std::string const& name)
{
    ServerOptions options { nullptr, std::make_shared<MuPdfBackend>() };
    // With zero time given to text at opening, the loop below has to take in page text that
    // arrives in later answers.
    options.pdf_open_text_time = std::chrono::milliseconds(0);
    LoaderFixture loader(std::move(options));
    auto bytes = std::make_shared<std::string const>(quarvel::test::read_file(std::filesystem::path(QUARVEL_SOURCE_DIR) / "tests/pdf/data/text/legal" / name));
    loader.send(request::Open { "/agreements/" + name, bytes, true });
    std::unique_ptr<document::OpenDocument> opened;
    bool worked = true;
    // The cap of 10,000 turns ends the test if the loader never settles. The answers are read
    // after the last turn too, because worked is checked only at the top of the loop.
    for (int turns = 0; turns < 10'000 && worked; ++turns) {
        worked = loader.turn();
        for (auto& answer : loader.answers()) {
            if (auto* loaded = std::get_if<response::Loaded>(&answer)) {
                // Page text is added to this document, so it counts only once Loaded has been
                // taken; text answered earlier would be skipped.
                opened = std::move(loaded->document);
            } else if (auto* text = std::get_if<response::PdfPageText>(&answer); text && opened) {
                EXPECT_TRUE(document::add_pdf_page_text(*opened, *text, rendering::monotonic_now()));
            }
        }
    }
    // ASSERT needs a void function, so a failed load is recorded here and returned as an empty
    // handle, which the test checks with is_null.
    EXPECT_TRUE(opened);
    if (!opened)
        return {};
    // Each textured page must have its text by now, or the comparisons would run on part of the
    // agreement.
    EXPECT_EQ(opened->pdf_data.pages_with_text, opened->pdf_data.textured_pages.size());
    // The items are rebuilt after the text is added, since the selection starts from the first
    // item's cursor.
    opened->canvas.rebuild_items();
    return document::DocumentHandle::make(std::move(*opened));
}

std::vector<std::string> words_of(std::string const& text)
{
    std::vector<std::string> words;
    std::istringstream in(text);
    std::string word;
    while (in >> word)
        words.push_back(word);
    return words;
}

TEST(PdfReadBack, CopySearchAndWordCountReadTheSameText)
{
    auto handle = open_agreement("openagreements-restrictive-covenant-nebraska-fill.pdf");
    ASSERT_FALSE(handle.is_null());
    {
        // The block gives up write access before copy_selection and the later reads use the same
        // handle.
        auto document = handle.write();
        auto const& canvas = document->canvas;
        ASSERT_FALSE(canvas.items().empty());
        // Secondary sits at the first item and primary at the end of its story, so the selection
        // spans the whole text.
        document->selection.secondary = canvas.items().front().cursor;
        auto end = canvas.story_end(document->selection.secondary);
        ASSERT_TRUE(end);
        document->selection.primary = *end;
        document->selection.active = true;
    }
    platform::MemoryPasteboard pasteboard;
    auto copied = document::copy_selection(handle, pasteboard);
    ASSERT_FALSE(copied.is_error());
    ASSERT_EQ(copied.value(), document::CopyOutcome::Copied);
    std::string const text = pasteboard.read(platform::PasteboardFlavour::Text).value();
    auto const words = words_of(text);
    // Guards against an empty or short copy, for which the equalities below would prove little.
    ASSERT_GT(words.size(), 1000u);
    // Words, ligatures included, as the page shows them.
    EXPECT_NE(text.find("Confidential Information"), std::string::npos);
    // This is what "Confidential" becomes when its fi ligature is lost.
    EXPECT_EQ(text.find("Confdential"), std::string::npos);

    // The word count counts the copied words.
    EXPECT_EQ(document::document_statistics(handle.read()->canvas).words, words.size());

    // Every word is found as often as the copied text holds it (alone, and within longer words).
    std::map<std::string, size_t> copies;
    for (auto const& word : { std::string("Agreement"), std::string("Confidential"), std::string("Employee"), std::string("Company") }) {
        size_t count = 0;
        for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + word.size()))
            ++count;
        document::SearchState search;
        // std::string::find tells case apart, so the search must too, or "agreement" would count
        // as "Agreement".
        search.match_case = true;
        EXPECT_EQ(search.search(handle, word).matches.size(), count) << word;
        // Without this, a word missing from both sides would pass as 0 equal to 0.
        EXPECT_GT(count, 0u) << word;
    }
}

}
}
