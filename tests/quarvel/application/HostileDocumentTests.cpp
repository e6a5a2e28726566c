#include "FrameTestSupport.h"

#include "rendering/LayoutDump.h"
#include "rendering/LayoutPackage.h"
#include "support/HostileFiles.h"

#include <ctime>
#include <optional>
#include <set>

using namespace quarvel;
using quarvel::test::FrameFixture;
using quarvel::test::TemporaryDirectory;

namespace {

// The processor time of the calling thread, which other programs on a busy machine do not
// stretch.
double thread_seconds()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

}

class HostileDocument : public FrameFixture {
protected:
    // The package opened as the loader opens it, focused, and framed until it is laid out or
    // its layout failed.
    document::DocumentHandle open_and_lay_out(std::string const& name, std::string const& package)
    {
        auto path = folder.path() / name;
        quarvel::test::write_text(path, package);
        auto handle = application->open_focused(load(path.string()));
        // Until this document (not the one beside it) is laid out or has failed.
        auto done = [&] {
            auto focused = application->document_manager.focused();
            return handle.read()->layout_failure || (focused && *focused == handle && application->focused_document_laid_out());
        };
        for (int i = 0; i < 100 && !done(); ++i)
            frame();
        return handle;
    }

    TemporaryDirectory folder { "quarvel-hostile-document" };
};

// A 13 KB package whose thousand sections share one header of 1 MB: laid out once for them all.
TEST_F(HostileDocument, AThousandSectionsSharingALargeHeaderAreLaidOutQuickly)
{
    std::string const package = quarvel::test::shared_header_package(1000, 15000);
    EXPECT_LT(package.size(), 16u * 1024);
    auto const started = thread_seconds();
    auto handle = open_and_lay_out("shared-header.docx", package);
    double const took = thread_seconds() - started;
    ASSERT_FALSE(handle.read()->layout_failure) << *handle.read()->layout_failure;
    ASSERT_TRUE(application->focused_document_laid_out());
    auto document = handle.read();
    auto const* paginated = document->layout->package.paginated();
    ASSERT_NE(paginated, nullptr);
    EXPECT_EQ(paginated->pages.size(), 1000u);
    // Each page shows the header's first lines, as much as half a page holds.
    for (auto const& page : paginated->pages)
        EXPECT_TRUE(page.header && !page.header->empty());
    // The header's 15,000 paragraphs shaped once (or once more for the first pages), not once
    // for each of the thousand sections.
    EXPECT_LT(document->layout->shaping.blocks, 4u * (15000 + 1000)) << "blocks shaped";
    EXPECT_LT(took, 60.0);
}

// When every section has a page of its own size, the header is laid out for each: past a
// bound the document's layout stops with a clear error instead of taking all memory.
TEST_F(HostileDocument, AHeaderLaidOutForTooManyPageSizesStopsThatDocumentAlone)
{
    auto other = application->open_focused(load(quarvel::test::single_paragraph_source));
    // The document beside it takes the focus it asked for before the other opens.
    frame();
    auto handle = open_and_lay_out("page-per-section.docx", quarvel::test::shared_header_package(1000, 15000, quarvel::test::PageSizes::OnePerSection));
    ASSERT_TRUE(handle.read()->layout_failure);
    EXPECT_EQ(*handle.read()->layout_failure, "Laying out stopped: \"page-per-section.docx\": its headers and footers would take more than 500000 laid-out blocks (each part once for every page size and margins that show it)");
    EXPECT_EQ(application->messages.errors.back(), *handle.read()->layout_failure);
    // The document beside it is shown and laid out as ever.
    application->document_manager.open_or_focus(other);
    for (int i = 0; i < 10 && !application->focused_document_laid_out(); ++i)
        frame();
    EXPECT_TRUE(application->focused_document_laid_out());
}

// Numbering, tab stops and fonts broken every way: the document is laid out as well as it can
// be, quickly, and no paragraph is lost.
TEST_F(HostileDocument, BrokenNumberingTabsAndFontsStillLayOutEveryParagraph)
{
    size_t paragraphs = 0;
    std::string const package = quarvel::test::broken_layout_data_package(paragraphs);
    auto const started = thread_seconds();
    auto handle = open_and_lay_out("broken-layout-data.docx", package);
    double const took = thread_seconds() - started;
    ASSERT_FALSE(handle.read()->layout_failure) << *handle.read()->layout_failure;
    ASSERT_TRUE(application->focused_document_laid_out());
    auto document = handle.read();
    auto const* paginated = document->layout->package.paginated();
    ASSERT_NE(paginated, nullptr);
    ASSERT_GE(paginated->pages.size(), 1u);
    // The body's text, the parts of a paragraph split between pages read together: a paragraph
    // whose indent leaves no room has a row for each character.
    std::string text;
    std::optional<uint32_t> previous;
    for (auto const& page : paginated->pages) {
        for (auto const& node : rendering::owned_nodes(page.body)) {
            auto const* paragraph = node.as_paragraph();
            if (!paragraph || paragraph->block_id != previous)
                text += ' ';
            previous = paragraph ? std::optional(paragraph->block_id) : std::nullopt;
            node.for_each_line([&](rendering::ShapedLine const& line) { text += rendering::line_text(line); });
        }
    }
    std::set<std::string> words;
    for (size_t at = text.find('P'); at != std::string::npos; at = text.find('P', at + 1)) {
        size_t end = at + 1;
        while (end < text.size() && text[end] >= '0' && text[end] <= '9')
            ++end;
        if (end > at + 1)
            words.insert(text.substr(at, end - at));
    }
    for (size_t i = 0; i < paragraphs; ++i)
        EXPECT_TRUE(words.contains("P" + std::to_string(i))) << "paragraph " << i << " is missing from the pages";
    EXPECT_LT(took, 60.0);
}
