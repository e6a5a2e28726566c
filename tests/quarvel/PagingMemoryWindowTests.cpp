// Paging through a long agreement in the window: what paging renders and lets go leaves the
// program's memory where opening put it, and a page paged back to draws as it did.
#include "ProgramWindowFixture.h"

#include "docx/parts/Archive.h"
#include "docx/parts/ArchiveWriter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace quarvel::test {
namespace {

// The body of a corpus agreement repeated `copies` times (as scripts/make-long-agreement.py
// writes it): 125 copies run to about 500 pages. Empty when the agreement does not read.
std::string repeated_agreement(size_t copies)
{
    auto bytes = std::make_shared<std::string const>(read_text(shared_corpus_file("docx/legal/common-paper-design-partner-agreement.docx")));
    auto archive = docx::Archive::open(bytes);
    auto writer = docx::ArchiveWriter::create();
    if (archive.is_error() || writer.is_error())
        return {};
    for (auto name : archive->names()) {
        if (name != "word/document.xml") {
            if (writer->copy_from(*archive, name).is_error())
                return {};
            continue;
        }
        auto xml = archive->read(name);
        if (xml.is_error())
            return {};
        std::string const& text = xml.value();
        auto const opening = text.find("<w:body>");
        auto const closing = text.rfind("</w:body>");
        if (opening == std::string::npos || closing == std::string::npos)
            return {};
        auto const body_start = opening + std::string_view("<w:body>").size();
        // The body's own section properties close it once, after every copy.
        auto section = text.rfind("<w:sectPr", closing);
        if (section == std::string::npos || section < body_start)
            section = closing;
        std::string repeated = text.substr(0, body_start);
        for (size_t i = 0; i < copies; ++i)
            repeated.append(text, body_start, section - body_start);
        repeated.append(text, section, std::string::npos);
        if (writer->add(name, std::move(repeated)).is_error())
            return {};
    }
    auto package = writer->finish();
    return package.is_error() ? std::string() : package.release_value();
}

// What paging may add to the peak that opening reached, in megabytes: the sheets of the pages
// near the view within the page textures' budget, their meshes, the glyph caches and what the
// heap keeps between two givings back, 22-44 MB at a load of 1-10 on this agreement (opening
// renders the pages it counts 64 at a time, so its own peak no longer hides it). Without the
// giving back, 45-145 MB, and growing with the pages passed.
constexpr double paging_adds_at_most_megabytes = 60;
// The whole program's peak while paging, in megabytes: 257-281 MB here; a 1,000-page agreement
// must stay under 400 MB.
constexpr double paging_peak_at_most_megabytes = 320;

class PagingMemoryWindow : public ProgramWindow { };

// Sixty pages down, to the end, twenty pages up and back to the start of a 500-page agreement:
// the program's peak memory stays within a little of the peak its opening reached, and the
// first page, whose rendered blocks, items and sheet went while the view was away, draws
// again pixel for pixel as it did when the document opened.
TEST_F(PagingMemoryWindow, PagingThroughALongAgreementKeepsItsMemoryAndDrawsThePagesAgain)
{
    auto const document = home.path() / "long-agreement.docx";
    auto const package = repeated_agreement(125);
    ASSERT_FALSE(package.empty());
    write_text(document, package);
    auto const opened_shot = home.path() / "opened.png";
    auto const back_shot = home.path() / "back.png";
    auto const back_read = home.path() / "back-read";
    // The paging follows the opening at once, as a user's would.
    std::string script = "window-size 1400 900\n"
                         "pointer 800 450\n"
                         "wait laid-out\n"
                         "wait status-pages\n"
                         "screenshot "
        + opened_shot.string() + "\n";
    for (int i = 0; i < 60; ++i)
        script += "key PageDown\n";
    script += "key Ctrl+End\n";
    for (int i = 0; i < 20; ++i)
        script += "key PageUp\n";
    // Back to the start, the view at the top of the first page as it opened.
    script += "key Ctrl+Home\nscroll -5\nwait laid-out\nscreenshot " + back_shot.string() + "\nwait file " + back_read.string() + "\nclose\n";

    auto program = start({ document.string() }, script);
    ASSERT_TRUE(program);
    std::optional<double> opened_peak;
    if (wait_for_file(opened_shot, std::chrono::seconds(180)))
        opened_peak = high_water_megabytes(*program);
    std::optional<double> paged_peak;
    if (wait_for_file(back_shot, std::chrono::seconds(180)))
        paged_peak = high_water_megabytes(*program);
    write_text(back_read, "");
    ASSERT_EQ(wait_for_exit(*program, std::chrono::seconds(120)), 0);

    ASSERT_TRUE(opened_peak && paged_peak) << "the program did not show the pages";
    EXPECT_LT(*paged_peak, *opened_peak + paging_adds_at_most_megabytes) << "opened at " << *opened_peak << " MB, paged through at " << *paged_peak << " MB";
    EXPECT_LT(*paged_peak, paging_peak_at_most_megabytes) << "paged through at " << *paged_peak << " MB";

    auto opened = picture("opened.png");
    auto back = picture("back.png");
    ASSERT_FALSE(opened.is_empty());
    ASSERT_EQ(back.width, opened.width);
    ASSERT_EQ(back.height, opened.height);
    // The pages' area, between the tab strip and the status bar.
    Box const pages { 0, 80, opened.width, opened.height - 30 };
    EXPECT_GT(count_in(opened, pages, is_ink), 2000) << "no text on the first page";
    // The caret stands at the start of the text in both, blinking: at most its own column or
    // two may differ.
    auto const changed = difference(opened, back, pages);
    EXPECT_LE(changed.pixels, 80) << "columns " << changed.min_x << "-" << changed.max_x << " differ";
    EXPECT_LE(changed.max_x - changed.min_x, 2) << "columns " << changed.min_x << "-" << changed.max_x << " differ";
}

}
}
