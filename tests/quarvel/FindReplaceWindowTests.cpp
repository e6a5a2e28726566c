#include "OtherClient.h"
#include "ProgramWindowFixture.h"

#include "CursorFixture.h"
#include "rendering/framing/FramingFixture.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <csignal>
#include <fstream>
#include <sys/wait.h>
#include <thread>

// Find and replace, and the system clipboard, driven as a user drives them: keys typed,
// controls clicked where they are drawn, the clipboard read and written by another program.
class FindReplaceWindow : public quarvel::test::ProgramWindow { };

// Replace All with Match Case, each clicked: only the matches of the exact case change, and the
// click reaches the button, not the field or the page under it.
TEST_F(FindReplaceWindow, ReplaceAllWithMatchCaseClicked)
{
    auto copy = own_copy("docx/mammoth/single-paragraph.docx");
    std::string const script = "wait laid-out\n"
                               "text abc Abc\n"
                               "wait laid-out\n"
                               "key Ctrl+H\n"
                               "wait text-field\n"
                               "text abc\n"
                               "click-item ##find_bar_replacement\n"
                               "text xyz\n"
                               "click-item Match Case\n"
                               "wait find 1 of 1\n"
                               "click-item Replace All\n"
                               "wait laid-out\n"
                               "key Ctrl+S\n"
                               "wait laid-out\n"
                               "close\n";
    ASSERT_EQ(run(copy.string(), script), 0);
    EXPECT_TRUE(saved_text(copy).starts_with("xyz AbcWalking")) << saved_text(copy);
}

// Replace All clicked over a page whose header lies under the find bar: the click is the
// button's, not the page's. The caret stays in the body, after the first replacement (never a
// selection at the old match's offsets), and the pages show the replaced text.
TEST_F(FindReplaceWindow, ReplaceAllClickedOverTheHeaderStaysInTheFindBar)
{
    auto copy = own_copy("docx/legal/common-paper-mutual-nda.docx");
    std::string const script = "wait laid-out\n"
                               "key Ctrl+H\n"
                               "wait text-field\n"
                               "text Standard\n"
                               "click-item ##find_bar_replacement\n"
                               "text Std\n"
                               "click-item Replace All\n"
                               "wait laid-out\n"
                               "key Escape\n"
                               "text Q\n"
                               "wait laid-out\n"
                               "key Ctrl+S\n"
                               "wait laid-out\n"
                               "close\n";
    ASSERT_EQ(run(copy.string(), script), 0);
    std::string const text = saved_text(copy);
    EXPECT_NE(text.find("NDA StdQ Terms Version"), std::string::npos) << text.substr(0, 300);
    EXPECT_EQ(text.find("Standard"), std::string::npos);
    EXPECT_NE(text.find("Changes to Std Terms"), std::string::npos);
}

// Enter in the replacement field replaces the match the counter shows, goes on to the next and
// keeps the keyboard: the Enters never reach the page, later typing goes to the field.
TEST_F(FindReplaceWindow, EnterInTheReplacementFieldReplacesTheShownMatchAndKeepsTheKeyboard)
{
    auto copy = own_copy("docx/mammoth/single-paragraph.docx");
    std::string const script = "wait laid-out\n"
                               "text abc abc abc\n"
                               "wait laid-out\n"
                               "key Ctrl+H\n"
                               "wait text-field\n"
                               "text abc\n"
                               "wait find 1 of 3\n"
                               "click-item ##find_bar_replacement\n"
                               "text X\n"
                               "key Enter\n"
                               "wait find 1 of 2\n"
                               "key Enter\n"
                               "wait find 1 of 1\n"
                               "text Q\n"
                               "key Ctrl+S\n"
                               "wait laid-out\n"
                               "close\n";
    ASSERT_EQ(run(copy.string(), script), 0);
    EXPECT_EQ(saved_text(copy).substr(0, 15), "X X abcWalking ") << saved_text(copy);
    EXPECT_EQ(saved_text(copy).find('Q'), std::string::npos) << "typing reached the page";
}

// The match the counter shows is selected as the query is typed, and then Enter selects the
// next: closing the bar and typing replaces the match shown, not text at the old caret.
TEST_F(FindReplaceWindow, TheMatchTheCounterShowsIsSelected)
{
    struct Case {
        char const* name;
        char const* keys;
        char const* text;
    };
    std::vector<Case> const cases = {
        { "typed query", "wait find 1 of 2\n", "Z abcWalking" },
        { "Enter in the field", "wait find 1 of 2\nkey Enter\nwait find 2 of 2\n", "abc ZWalking" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        auto copy = own_copy("docx/mammoth/single-paragraph.docx", "shown-match.docx");
        std::string const script = std::string("wait laid-out\ntext abc abc\nwait laid-out\nkey Ctrl+F\nwait text-field\ntext abc\n") + c.keys
            + "key Escape\ntext Z\nwait laid-out\nkey Ctrl+S\nwait laid-out\nclose\n";
        ASSERT_EQ(run(copy.string(), script), 0);
        EXPECT_TRUE(saved_text(copy).starts_with(c.text)) << saved_text(copy);
    }
}

// After an edit in the document the find results are searched again: Replace acts on the text
// as it now stands, never at the old offsets.
TEST_F(FindReplaceWindow, AnEditBeforeReplaceNeverShiftsTheReplacement)
{
    auto copy = own_copy("docx/mammoth/single-paragraph.docx");
    std::string const script = "wait laid-out\n"
                               "text Party A and Party B\n"
                               "wait laid-out\n"
                               "key Ctrl+H\n"
                               "wait text-field\n"
                               "text Party B\n"
                               "wait find 1 of 1\n"
                               // The bar closes and the page gets two letters before
                               // the match; the bar opens again on the old query.
                               "key Escape\n"
                               "key Home\n"
                               "text xx\n"
                               "wait laid-out\n"
                               "key Ctrl+H\n"
                               "wait text-field\n"
                               "click-item ##find_bar_replacement\n"
                               "text Client\n"
                               "click-item Replace\n"
                               "wait laid-out\n"
                               "key Ctrl+S\n"
                               "wait laid-out\n"
                               "close\n";
    ASSERT_EQ(run(copy.string(), script), 0);
    EXPECT_TRUE(saved_text(copy).starts_with("xxParty A and ClientWalking")) << saved_text(copy);
}


namespace {

// The tab strip right of the library panel, and the page area under it.
constexpr quarvel::test::Box replaced_tabs { 380, 44, 1280, 78 };
constexpr quarvel::test::Box replaced_pages { 380, 80, 1280, 700 };

}

// Replace and Replace All change the page as typing does: the page shows the replacement, the
// tab turns gold with its "M", and one Ctrl+Z takes the whole replacement back (the document
// is as saved again: no gold, nothing to ask on closing).
TEST_F(FindReplaceWindow, AReplacementIsOneUndoStepThatMarksAndRedrawsThePage)
{
    struct Case {
        char const* name;
        char const* button;
        // The replacement's ink over the query's: "WWW" for each "an" of "Banana" replaced.
        int added_ink;
    };
    std::vector<Case> const cases {
        { "Replace", "Replace", 30 },
        { "Replace All", "Replace All", 100 },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        auto copy = own_copy("docx/mammoth/simple-list.docx", "replaced.docx");
        std::string const script = std::string("wait laid-out\n")
            + "screenshot " + shot("before.png") + "\n"
            + "key Ctrl+H\n"
              "wait text-field\n"
              "text an\n"
              "click-item ##find_bar_replacement\n"
              "text WWW\n"
              "wait find 1 of 2\n"
              "click-item " + c.button + "\n"
              "wait laid-out\n"
              "key Escape\n"
              "wait laid-out\n"
              "screenshot " + shot("replaced.png") + "\n"
              "key Ctrl+Z\n"
              "wait laid-out\n"
              "screenshot " + shot("undone.png") + "\n"
              "close\n"
              "wait dialog\n"
              "screenshot " + shot("asked.png") + "\n"
              "click-item Don't Save\n";
        std::filesystem::remove(home.path() / "asked.png");
        ASSERT_EQ(run(copy.string(), script), 0);
        auto before = picture("before.png");
        auto replaced = picture("replaced.png");
        auto undone = picture("undone.png");
        ASSERT_FALSE(before.is_empty() || replaced.is_empty() || undone.is_empty());
        int const ink_before = count_in(before, replaced_pages, quarvel::test::is_ink);
        EXPECT_GT(count_in(replaced, replaced_pages, quarvel::test::is_ink), ink_before + c.added_ink) << "the page does not show the replacement";
        EXPECT_GT(count_in(replaced, replaced_tabs, quarvel::test::is_gold), 40) << "no gold name and \"M\" after the replacement";
        EXPECT_EQ(count_in(undone, replaced_tabs, quarvel::test::is_gold), 0) << "one undo did not take the whole replacement back";
        EXPECT_LT(std::abs(count_in(undone, replaced_pages, quarvel::test::is_ink) - ink_before), 40) << "the page does not show the undone text";
        EXPECT_FALSE(std::filesystem::exists(home.path() / "asked.png")) << "closing asked about changes an undo took back";
        EXPECT_EQ(quarvel::test::read_text(copy), quarvel::test::read_text(quarvel::test::shared_corpus_file("docx/mammoth/simple-list.docx")));
    }
}

// Ctrl+V pastes what another program put on the CLIPBOARD; Ctrl+C puts the selection there as
// plain text and as HTML for other programs.
TEST_F(FindReplaceWindow, CopyAndPasteGoThroughTheSystemClipboard)
{
    if (!quarvel::test::find_in_path("xclip"))
        GTEST_SKIP() << "xclip is not installed (scripts/setup.sh installs it)";
    auto copy = own_copy("docx/mammoth/single-paragraph.docx");
    auto pasted = home.path() / "pasted.txt";
    std::ofstream(pasted) << "from elsewhere ";
    auto owner = quarvel::platform::Process::spawn("/usr/bin/xclip", { "-selection", "clipboard", "-t", "UTF8_STRING", "-quiet", "-i", pasted.string() }, { { "DISPLAY", display->name() } });
    ASSERT_FALSE(owner.is_error());

    // The window waits, holding the clipboard, while the other program reads it.
    auto copied = home.path() / "copied.png";
    auto read = home.path() / "read";
    auto program = start({ copy.string() },
        "wait laid-out\nkey Ctrl+V\nwait laid-out\nkey Ctrl+A\nkey Ctrl+C\nscreenshot " + copied.string() + "\nwait file " + read.string()
            + "\nkey Ctrl+S\nwait laid-out\nclose\n");
    ASSERT_TRUE(program);
    // The copy is on the clipboard once the frame after it is drawn.
    ASSERT_TRUE(quarvel::test::wait_for_file(copied)) << "the script did not reach the copy";
    std::string const text = clipboard("UTF8_STRING");
    std::string const html = clipboard("text/html");
    quarvel::test::write_text(read, "");
    EXPECT_EQ(quarvel::test::wait_for_exit(*program, std::chrono::seconds(120)), 0);
    kill(owner.value(), SIGTERM);
    quarvel::test::wait_for_exit(owner.value());

    EXPECT_TRUE(text.starts_with("from elsewhere Walking")) << text;
    EXPECT_NE(html.find("from elsewhere Walking"), std::string::npos) << html;
    EXPECT_TRUE(saved_text(copy).starts_with("from elsewhere Walking")) << saved_text(copy);
}

namespace {

// A document of ours in the home folder, its body the given paragraphs, each one run.
std::filesystem::path document_of_paragraphs(std::filesystem::path const& home, std::vector<std::string> const& paragraphs)
{
    std::string body;
    for (auto const& text : paragraphs)
        body += "<w:p><w:r><w:t xml:space=\"preserve\">" + text + "</w:t></w:r></w:p>";
    auto path = home / "found.docx";
    auto saved = quarvel::cursor::test::make_document(body).save(path);
    EXPECT_FALSE(saved.is_error());
    return path;
}

// The red of the header's text.
bool is_red_text(std::span<uint8_t const, 4> pixel)
{
    return pixel[0] > 150 && pixel[1] < 90 && pixel[2] < 90;
}

}

// A match that ends its paragraph is highlighted as one in the middle of a paragraph is, to its
// last letter; and while a new query is typed the old one's highlight goes: a one-letter query
// shows the page as a query without matches does.
TEST_F(FindReplaceWindow, AMatchEndingItsParagraphIsHighlightedAndAnOldQuerysHighlightGoes)
{
    auto path = document_of_paragraphs(home.path(), { "Governing law", "This Agreement is governed by the laws of Delaware", "Delaware courts decide" });
    std::string const script = "wait laid-out\n"
                               "key Ctrl+F\n"
                               "wait text-field\n"
                               "text Delaware\n"
                               "wait find 1 of 2\n"
                               "screenshot "
        + shot("found.png")
        + "\n"
          "key Ctrl+A\n"
          "text x\n"
          "expect-frames 1000 1\n"
          "screenshot "
        + shot("typing.png")
        + "\n"
          "key Ctrl+A\n"
          "text Delawarx\n"
          "wait find No results.\n"
          "screenshot "
        + shot("none.png")
        + "\n"
          "close\n";
    ASSERT_EQ(run(path.string(), script), 0);
    auto const found = picture("found.png");
    auto const typing = picture("typing.png");
    auto const none = picture("none.png");
    ASSERT_GT(none.width, 1000);
    // The second and third paragraphs' lines, the page's text alone (the find bar stands at
    // the right): the match at the end of the one, and at the start of the other. The lines
    // are found by their ink, below the find bar.
    std::vector<std::pair<int, int>> lines;
    for (int y = 125, top = -1; y < 400; ++y) {
        bool const inked = !quarvel::test::box_of(none, { 470, y, 1000, y + 1 }, quarvel::test::is_ink).is_empty();
        if (inked && top < 0)
            top = y;
        if (!inked && top >= 0) {
            lines.emplace_back(top, y);
            top = -1;
        }
    }
    ASSERT_GE(lines.size(), 3u) << "the lines are not where the test looks";
    // The middle rows of each line, which no other line's highlight reaches.
    auto middle_of = [](std::pair<int, int> line) { return quarvel::test::Box { 470, (line.first + line.second) / 2 - 2, 1000, (line.first + line.second) / 2 + 2 }; };
    quarvel::test::Box const ending = middle_of(lines[1]);
    quarvel::test::Box const starting = middle_of(lines[2]);
    auto const at_end = quarvel::test::difference(found, none, ending);
    auto const at_start = quarvel::test::difference(found, none, starting);
    ASSERT_GT(at_start.pixels, 40) << "the match inside a paragraph is not highlighted";
    EXPECT_GT(at_end.pixels, 40) << "the match ending its paragraph is not highlighted";
    EXPECT_NEAR(at_end.max_x - at_end.min_x, at_start.max_x - at_start.min_x, 2) << "the highlight stops short of the paragraph's end";
    EXPECT_EQ(quarvel::test::difference(typing, none, ending).pixels + quarvel::test::difference(typing, none, starting).pixels, 0) << "the old query's highlight stayed";
}

// Keys sent to the find bar's field with no wait between them, each a millisecond after the one
// before, each count: five Backspaces delete five letters, and Ctrl+A pressed twice among typed
// letters selects the field's text both times.
TEST_F(FindReplaceWindow, EveryFastKeyInTheFindFieldCounts)
{
    auto path = document_of_paragraphs(home.path(), { "abc abcdefgh" });
    std::string const script = "wait laid-out\n"
                               "key Ctrl+F\n"
                               "wait text-field\n"
                               "text abcdefgh\n"
                               "wait find 1 of 1\n"
                               "rapid key Backspace | key Backspace | key Backspace | key Backspace | key Backspace\n"
                               "wait find 1 of 2\n"
                               "rapid key Ctrl+A | text abc | key Ctrl+A | text abcd\n"
                               "wait find 1 of 1\n"
                               "key Escape\n"
                               "text Q\n"
                               "wait laid-out\n"
                               "key Ctrl+S\n"
                               "wait laid-out\n"
                               "close\n";
    ASSERT_EQ(run(path.string(), script), 0);
    // Escape left the match "abcd" selected: Q took its place.
    EXPECT_EQ(saved_text(path), "abc Qefgh|");
}

// A header at the top right of the page, where the find bar stands: with the bar open, the
// pages start below it and the header's text shows whole.
TEST_F(FindReplaceWindow, TheFindBarLeavesThePageHeaderInView)
{
    quarvel::rendering::test::PackageParts parts;
    parts.headers = { { "rIdHeader", "<w:p><w:pPr><w:jc w:val=\"right\"/></w:pPr><w:r><w:rPr><w:color w:val=\"C00000\"/><w:sz w:val=\"28\"/></w:rPr><w:t>CONFIDENTIAL DRAFT</w:t></w:r></w:p>" } };
    parts.body = "<w:p><w:r><w:t>The Supplier shall deliver the Goods.</w:t></w:r></w:p>"
                 "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"rIdHeader\"/><w:pgSz w:w=\"12240\" w:h=\"15840\"/>"
                 "<w:pgMar w:top=\"1440\" w:right=\"1440\" w:bottom=\"1440\" w:left=\"1440\" w:header=\"240\" w:footer=\"240\" w:gutter=\"0\"/></w:sectPr>";
    auto const document = home.path() / "header.docx";
    std::ofstream(document, std::ios::binary) << quarvel::rendering::test::package_bytes(parts);
    ASSERT_EQ(run(document.string(), "wait laid-out\nscreenshot " + shot("closed.png") + "\nkey Ctrl+F\nwait text-field\nwait laid-out\nscreenshot " + shot("open.png") + "\nclose\n"), 0);
    auto const closed = picture("closed.png");
    auto const open = picture("open.png");
    ASSERT_FALSE(closed.is_empty() || open.is_empty());
    quarvel::test::Box const window { 0, 0, closed.width, closed.height };
    int const header = quarvel::test::count_in(closed, window, is_red_text);
    ASSERT_GT(header, 100) << "the header's text is not drawn";
    // The bar stands where the header was: without the room made for it, most of the red is gone.
    EXPECT_GT(quarvel::test::count_in(open, window, is_red_text), header * 9 / 10) << "the find bar covers the header's text";
    auto const before = quarvel::test::box_of(closed, window, is_red_text);
    auto const after = quarvel::test::box_of(open, window, is_red_text);
    EXPECT_GT(after.top, before.top) << "the pages did not move down below the bar";
}

namespace {

// What the display shows of `box` now, as another program reads it off the X server: the window
// is asked for no frame. Empty when it cannot be read.
quarvel::platform::RgbaImage displayed(std::string const& display_name, quarvel::test::Box box)
{
    quarvel::platform::RgbaImage image;
    Display* x = XOpenDisplay(display_name.c_str());
    if (!x)
        return image;
    if (XImage* shot = XGetImage(x, DefaultRootWindow(x), box.left, box.top, unsigned(box.right - box.left), unsigned(box.bottom - box.top), AllPlanes, ZPixmap)) {
        image.width = box.right - box.left;
        image.height = box.bottom - box.top;
        image.pixels.resize(size_t(image.width) * size_t(image.height) * 4);
        for (int y = 0; y < image.height; ++y) {
            for (int x_at = 0; x_at < image.width; ++x_at) {
                unsigned long const pixel = XGetPixel(shot, x_at, y);
                uint8_t* out = &image.pixels[(size_t(y) * size_t(image.width) + size_t(x_at)) * 4];
                out[0] = uint8_t((pixel & shot->red_mask) >> 16);
                out[1] = uint8_t((pixel & shot->green_mask) >> 8);
                out[2] = uint8_t(pixel & shot->blue_mask);
                out[3] = 255;
            }
        }
        XDestroyImage(shot);
    }
    XCloseDisplay(x);
    return image;
}

// The light blue of a match or a selection over a white page.
bool is_match_blue(std::span<uint8_t const, 4> pixel)
{
    return pixel[2] >= 225 && pixel[0] < 200 && pixel[1] > pixel[0] + 20 && pixel[2] > pixel[1] + 20;
}

}

// A query typed into the find bar over a PDF, key by key from another program, once the caret
// has stopped blinking (no frame comes for it): when the search has run, its matches show on
// the page, with no further key or pointer move to draw them. The screen is read off the X
// server while the window draws only the frames it asks for itself.
TEST_F(FindReplaceWindow, TheMatchesOfASearchInAPdfShowWithoutFurtherInput)
{
    auto copy = own_copy("pdf/py-pdf/pdflatex-4-pages.pdf");
    auto const ready = home.path() / "ready.png";
    std::string const script = "wait laid-out\n"
                               "expect-frames 1000 11\n"
                               "key Ctrl+F\n"
                               "wait text-field\n"
                               "screenshot "
        + ready.string()
        + "\n"
          "expect-frames 1000 10\n"
          "close\n";
    auto program = start({ copy.string() }, script);
    ASSERT_TRUE(program);
    ASSERT_TRUE(quarvel::test::wait_for_file(ready)) << "the window did not get ready";
    ASSERT_TRUE(quarvel::test::type_letters_from_other_client(display->name(), "blind", std::chrono::milliseconds(100))) << "the keys could not be typed through the X server";
    // The first page's text, below the find bar, looked at for 6 s after the typing.
    quarvel::test::Box const page { 540, 140, 1100, 680 };
    int shown = 0;
    std::string timeline;
    for (int look = 0; look < 30; ++look) {
        auto image = displayed(display->name(), page);
        bool const seen = !image.is_empty() && quarvel::test::count_in(image, { 0, 0, image.width, image.height }, is_match_blue) > 60;
        shown += seen ? 1 : 0;
        timeline += seen ? '#' : '.';
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    EXPECT_EQ(quarvel::test::wait_for_exit(*program, std::chrono::seconds(120)), 0);
    // The search waits for the typing to pause (a third of a second): the matches show from
    // then on.
    EXPECT_GE(shown, 20) << "the matches showed in " << shown << " of 30 looks at the screen: " << timeline;
}
