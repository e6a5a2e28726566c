#include "ProgramWindowFixture.h"

#include "CursorFixture.h"
#include "docx/parts/Sections.h"
#include "document/LoadDocx.h"
#include "document/Statistics.h"
#include "quarvel/annotator/AnnotatorFixture.h"

#include <gtest/gtest.h>

// What the window counts and shows of a document, read where the user reads it: the status
// bar's word count, the caret on the page.
class CountsAndCaretWindow : public quarvel::test::ProgramWindow { };

// The word count is the document's, not its pages': the same agreement (numbered clauses, a
// header and a footer with the page number on every page) reads the same count in the status
// bar before and after its side margins go from 54 to 90 points, which lays it out on more
// pages; and the count is the one the document's text gives however it is laid out.
TEST_F(CountsAndCaretWindow, TheWordCountStaysWhenTheMarginsChange)
{
    auto copy = own_copy("docx/legal/common-paper-design-partner-agreement.docx", "partner.docx");
    auto bytes = std::make_shared<std::string const>(quarvel::test::read_text(copy));
    auto loaded = quarvel::document::load_docx(copy.string(), bytes);
    ASSERT_FALSE(loaded.is_error()) << loaded.error().chain();
    auto laid = quarvel::annotator::test::laid_out(loaded.release_value().docx.clone());
    auto const counted = quarvel::document::document_statistics(laid.canvas);
    ASSERT_GT(counted.pages, 2u);
    ASSERT_GT(counted.words, 1000u);
    std::string const words = std::to_string(counted.words) + " words";
    // The count waits two seconds after a layout; frames come meanwhile with the caret's blink.
    std::string const script = "wait laid-out\n"
                               "expect-frames 1000 3\n"
                               "pointer-item "
        + words
        + "\n"
          "click-item Format\n"
          "click-item Page Setup\n"
          "wait dialog\n"
          "click-item ##left\n"
          "key Ctrl+A\n"
          "text 90\n"
          "click-item ##right\n"
          "key Ctrl+A\n"
          "text 90\n"
          "click-item ##apply_to\n"
          "click-item Whole document\n"
          "click-item OK\n"
          "wait no-dialog\n"
          "wait laid-out\n"
          "expect-frames 1000 3\n"
          "pointer-item "
        + words
        + "\n"
          "key Ctrl+S\n"
          "wait laid-out\n"
          "close\n";
    ASSERT_EQ(run(copy.string(), script), 0);
    auto saved = saved_document(copy);
    for (auto const* section : quarvel::docx::document_sections(saved.docx)) {
        ASSERT_TRUE(section->pg_mar());
        EXPECT_EQ(section->page_margins().left, 1800u);
        EXPECT_EQ(section->page_margins().right, 1800u);
    }
    // Laid out anew with those margins, the pages are more and the words the same.
    auto relaid = quarvel::annotator::test::laid_out(saved.docx.clone());
    auto const again = quarvel::document::document_statistics(relaid.canvas);
    EXPECT_GT(again.pages, counted.pages);
    EXPECT_EQ(again.words, counted.words);
}

namespace {

// Whether two pictures hold the same pixels in a box.
bool same_in(quarvel::platform::RgbaImage const& a, quarvel::platform::RgbaImage const& b, quarvel::test::Box box)
{
    return quarvel::test::difference(a, b, box).pixels == 0;
}

}

// Once the caret stops blinking (ten seconds after the last action) it stands shown, whatever
// phase the blink was in: three pictures of the still window, a third of a second apart (one of
// them falls in any half second the caret would be hidden), show the caret as it stood just
// after the click that placed it.
TEST_F(CountsAndCaretWindow, TheCaretStandsShownOnceItStopsBlinking)
{
    auto path = home.path() / "rent.docx";
    ASSERT_FALSE(quarvel::cursor::test::make_document("<w:p><w:r><w:t>The Tenant shall pay the rent.</w:t></w:r></w:p>").save(path).is_error());
    std::string const script = "wait laid-out\n"
                               "click 640 178\n"
                               "screenshot "
        + shot("placed.png")
        + "\n"
          "expect-frames 1000 11\n"
          "screenshot "
        + shot("still-1.png")
        + "\n"
          "expect-frames 1000 0.33\n"
          "screenshot "
        + shot("still-2.png")
        + "\n"
          "expect-frames 1000 0.33\n"
          "screenshot "
        + shot("still-3.png")
        + "\n"
          "close\n";
    ASSERT_EQ(run(path.string(), script), 0);
    auto const placed = picture("placed.png");
    ASSERT_GT(placed.width, 1000);
    // The line the caret stands in, the page's text alone.
    quarvel::test::Box const line { 450, 160, 1000, 200 };
    ASSERT_GT(quarvel::test::count_in(placed, line, quarvel::test::is_ink), 100) << "the line is not where the test looks";
    for (char const* name : { "still-1.png", "still-2.png", "still-3.png" }) {
        auto const still = picture(name);
        EXPECT_TRUE(same_in(placed, still, line)) << name << ": the caret is not shown as it was after the click";
    }
}
