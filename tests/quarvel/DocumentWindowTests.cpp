#include "ProgramWindowFixture.h"

#include "CursorFixture.h"
#include "document/LoadDocx.h"

#include <gtest/gtest.h>

using quarvel::platform::Process;
using quarvel::platform::RgbaImage;
using quarvel::test::Box;
using quarvel::test::count_in;
using quarvel::test::is_gold;
using quarvel::test::is_ink;
using quarvel::test::difference;
using quarvel::test::TemporaryDirectory;

class DocumentWindow : public quarvel::test::ProgramWindow { };

namespace {

bool is_white(std::span<uint8_t const, 4> pixel)
{
    return pixel[0] == 255 && pixel[1] == 255 && pixel[2] == 255;
}

// The bounding box of the white pixels right of the tool panel: the page's sheet.
Box sheet_of(RgbaImage const& image, int left)
{
    return quarvel::test::box_of(image, { left, 50, image.width, image.height }, is_white);
}

// Right of the tool strip and the library panel.
constexpr int document_area_left = 380;

}

TEST_F(DocumentWindow, ShowsTheFirstPageOfADocument)
{
    std::string const document = quarvel::test::shared_corpus_file("docx/pandoc/headers.docx").string();
    ASSERT_EQ(run(document, "wait laid-out\nscreenshot " + shot("page.png") + "\nclose\n"), 0);
    auto image = picture("page.png");
    ASSERT_FALSE(image.is_empty());

    Box sheet = sheet_of(image, document_area_left);
    ASSERT_FALSE(sheet.is_empty()) << "no page sheet";
    EXPECT_GT(sheet.right - sheet.left, 300) << "sheet width";
    EXPECT_GT(sheet.bottom - sheet.top, 300) << "sheet height";
    // The sheet's outline: grey just outside its left edge.
    auto outline = image.pixel(sheet.left - 1, (sheet.top + sheet.bottom) / 2);
    EXPECT_TRUE(outline[0] > 60 && outline[0] < 255) << "outline " << int(outline[0]);
    // Text on the page, and none of the page's ink outside it.
    EXPECT_GT(count_in(image, sheet, is_ink), 300) << "text pixels on the page";
    Box below { sheet.left, sheet.bottom + 2, sheet.right, image.height };
    Box right { sheet.right + 2, sheet.top, std::min(image.width - 20, sheet.right + 200), sheet.bottom };
    EXPECT_EQ(count_in(image, below, is_white) + count_in(image, right, is_white), 0) << "light pixels outside the page";
}

TEST_F(DocumentWindow, TypingUndoAndSave)
{
    auto copy = own_copy("docx/mammoth/single-paragraph.docx");
    std::string const script = "wait laid-out\n"
                               "screenshot "
        + shot("before.png") + "\n"
                               "text abc\n"
                               "wait laid-out\n"
                               "screenshot "
        + shot("typed.png") + "\n"
                              "key Ctrl+Z\n"
                              "wait laid-out\n"
                              "screenshot "
        + shot("undone.png") + "\n"
                               "text abc\n"
                               "wait laid-out\n"
                               "key Ctrl+S\n"
                               "wait laid-out\n"
                               "close\n";
    ASSERT_EQ(run(copy.string(), script), 0);

    auto before = picture("before.png");
    auto typed = picture("typed.png");
    auto undone = picture("undone.png");
    ASSERT_FALSE(before.is_empty() || typed.is_empty() || undone.is_empty());
    Box sheet = sheet_of(before, document_area_left);
    ASSERT_FALSE(sheet.is_empty());
    // The first line: the top part of the sheet's text.
    Box first_line { sheet.left, sheet.top, sheet.right, std::min(sheet.bottom, sheet.top + 200) };
    EXPECT_GT(difference(before, typed, first_line).pixels, 20) << "typing changed nothing";
    // Undo restores the line; only the caret (a thin column) may differ.
    auto restored = difference(before, undone, first_line);
    EXPECT_TRUE(restored.pixels == 0 || restored.max_x - restored.min_x <= 4) << restored.pixels << " pixels differ over columns " << restored.min_x << " to " << restored.max_x;

    auto bytes = std::make_shared<std::string const>(quarvel::test::read_text(copy));
    auto saved = quarvel::document::load_docx(copy.string(), bytes);
    ASSERT_FALSE(saved.is_error()) << saved.error().chain();
    EXPECT_TRUE(saved.value().plain_text().starts_with("abcWalking")) << saved.value().plain_text();
}

TEST_F(DocumentWindow, ClosingWithUnsavedChangesAsksAndCancelKeepsTheWindow)
{
    auto copy = own_copy("docx/mammoth/single-paragraph.docx");
    std::string const original = quarvel::test::read_text(copy);
    std::string const script = "wait laid-out\n"
                               "text x\n"
                               "wait laid-out\n"
                               "close\n"
                               "wait dialog\n"
                               "screenshot "
        + shot("asking.png") + "\n"
                               "key Escape\n"
                               "wait no-dialog\n"
                               "screenshot "
        + shot("kept.png") + "\n"
                             "close\n"
                             "wait dialog\n"
                             "click-item Don't Save\n";
    ASSERT_EQ(run(copy.string(), script), 0);
    // The question was shown, the window stayed after Cancel, and Don't Save wrote nothing.
    auto asking = picture("asking.png");
    auto kept = picture("kept.png");
    ASSERT_FALSE(asking.is_empty() || kept.is_empty());
    EXPECT_GT(difference(asking, kept, { 0, 0, asking.width, asking.height }).pixels, 500) << "the question did not show";
    EXPECT_EQ(quarvel::test::read_text(copy), original);
}

TEST_F(DocumentWindow, APasswordPdfShowsTheLockAndItsFirstPageOnceUnlocked)
{
    auto copy = own_copy("pdf/py-pdf/libreoffice-writer-password.pdf", "sealed.pdf");
    std::string const script = "wait laid-out\n"
                               "wait text-field\n"
                               "screenshot "
        + shot("locked.png") + "\n"
                               "text openpassword\n"
                                     "key Enter\n"
                                     "wait page-image\n"
                                     "screenshot "
        + shot("unlocked.png") + "\n"
                                 "close\n";
    ASSERT_EQ(run(copy.string(), script), 0);
    auto locked = picture("locked.png");
    auto unlocked = picture("unlocked.png");
    ASSERT_FALSE(locked.is_empty() || unlocked.is_empty());

    // Locked: the message and the field, no page.
    Box whole { document_area_left, 50, locked.width, locked.height };
    // The message is light text on the dark window: a few light pixels, far fewer than a page.
    auto is_light = [](std::span<uint8_t const, 4> pixel) { return pixel[0] > 160 && pixel[1] > 160 && pixel[2] > 160; };
    int const light = count_in(locked, whole, is_light);
    EXPECT_GT(light, 30) << "no lock message";
    EXPECT_LT(light, 3000) << "a page showed before the unlock";
    EXPECT_GT(difference(locked, unlocked, whole).pixels, 3000) << "the overlay did not show";

    // Unlocked: the first page's image, a white sheet with the page's ink.
    Box sheet = sheet_of(unlocked, document_area_left);
    ASSERT_FALSE(sheet.is_empty()) << "no page image";
    EXPECT_GT(sheet.right - sheet.left, 300) << "page width";
    EXPECT_GT(sheet.bottom - sheet.top, 300) << "page height";
    EXPECT_GT(count_in(unlocked, sheet, is_ink), 300) << "text pixels on the page";
}

TEST_F(DocumentWindow, FindShowsItsCounterAndHighlightsTheMatches)
{
    std::string const document = quarvel::test::shared_corpus_file("docx/pandoc/headers.docx").string();
    std::string const script = "wait laid-out\n"
                               "screenshot "
        + shot("before.png") + "\n"
                               "key Ctrl+F\n"
                               "wait text-field\n"
                               "text plain text\n"
                               "wait find 1 of 5\n"
                               "screenshot "
        + shot("found.png") + "\n"
                              "close\n";
    // The counter is waited for: a run that never reads "1 of 5" does not close by itself.
    ASSERT_EQ(run(document, script), 0);
    auto before = picture("before.png");
    auto found = picture("found.png");
    ASSERT_FALSE(before.is_empty() || found.is_empty());

    Box sheet = sheet_of(before, document_area_left);
    ASSERT_FALSE(sheet.is_empty()) << "no page sheet";
    // The matches are tinted on the page; the bar shows above the page's top right.
    EXPECT_GT(difference(before, found, sheet).pixels, 200) << "no match highlighted";
    Box bar { (sheet.left + sheet.right) / 2, 44, found.width, sheet.top + 120 };
    EXPECT_GT(difference(before, found, bar).pixels, 500) << "no find bar";
}

namespace {

// Half-opacity red over the dark canvas: the PDF lock.
bool is_lock_red(std::span<uint8_t const, 4> pixel)
{
    return pixel[0] > 90 && pixel[0] > 3 * pixel[1] && pixel[0] > 2 * pixel[2];
}

// Half-opacity blue: the Word lock.
bool is_lock_blue(std::span<uint8_t const, 4> pixel)
{
    return pixel[2] > 100 && pixel[2] > pixel[0] + 60 && pixel[1] > pixel[0] + 20;
}

// Pale text or placeholders on the dark fill.
bool is_pale(std::span<uint8_t const, 4> pixel)
{
    return pixel[0] > 160 && pixel[1] > 160 && pixel[2] > 160;
}

}

TEST_F(DocumentWindow, ALockedPdfShowsARedLockAndPlaceholdersOnly)
{
    auto copy = own_copy("pdf/py-pdf/libreoffice-writer-password.pdf", "sealed.pdf");
    // Two texts of the same length, one run each: masked, the field looks the same for both.
    std::string const other = "wait laid-out\n"
                              "wait text-field\n"
                              "text abcdefghijkl\n"
                              "screenshot " + shot("wrong.png") + "\n"
                              "close\n";
    ASSERT_EQ(run(copy.string(), other), 0);
    std::string const script = "wait laid-out\n"
                               "wait text-field\n"
                               "text openpassword\n"
                               "screenshot " + shot("typed.png") + "\n"
                               "key Enter\n"
                               "wait page-image\n"
                               "screenshot " + shot("pages.png") + "\n"
                               "close\n";
    ASSERT_EQ(run(copy.string(), script), 0);
    auto wrong = picture("wrong.png");
    auto typed = picture("typed.png");
    auto pages = picture("pages.png");
    ASSERT_FALSE(wrong.is_empty() || typed.is_empty() || pages.is_empty());
    Box area { document_area_left, 80, typed.width, typed.height - 20 };
    EXPECT_GT(count_in(typed, area, is_lock_red), 5000) << "no large red lock";
    EXPECT_EQ(count_in(typed, area, is_lock_blue), 0);
    // The typed characters never show: only the field's caret may differ.
    auto changed = difference(wrong, typed, area);
    EXPECT_LT(changed.pixels, 40) << "the field shows what was typed";
    EXPECT_GT(count_in(typed, area, is_pale), 30) << "no placeholders or message";
    EXPECT_EQ(count_in(pages, area, is_lock_red), 0) << "the lock stayed after unlocking";
    EXPECT_FALSE(sheet_of(pages, document_area_left).is_empty()) << "no page after the right password";
}

TEST_F(DocumentWindow, ALockedPackageShowsABlueLockAndNoField)
{
    std::string const document = quarvel::test::shared_corpus_file("docx/poi/bug53475-password-is-pass.docx").string();
    ASSERT_EQ(run(document, "wait laid-out\nscreenshot " + shot("locked.png") + "\ntext pass\nscreenshot " + shot("typed.png") + "\nclose\n"), 0);
    auto locked = picture("locked.png");
    auto typed = picture("typed.png");
    ASSERT_FALSE(locked.is_empty() || typed.is_empty());
    Box area { document_area_left, 80, locked.width, locked.height - 20 };
    EXPECT_GT(count_in(locked, area, is_lock_blue), 5000) << "no large blue lock";
    EXPECT_EQ(count_in(locked, area, is_lock_red), 0);
    // No field takes the typing: nothing changes.
    EXPECT_LT(difference(locked, typed, area).pixels, 10);
}

TEST_F(DocumentWindow, TheTabTurnsGoldAfterTypingAndTheStatusBarShowsTheDocument)
{
    auto copy = own_copy("docx/mammoth/single-paragraph.docx");
    std::string const script = "wait laid-out\n"
                               "screenshot " + shot("before.png") + "\n"
                               "text x\n"
                               "wait laid-out\n"
                               "screenshot " + shot("typed.png") + "\n"
                               "key Ctrl+Z\n"
                               "wait laid-out\n"
                               "screenshot " + shot("undone.png") + "\n"
                               "close\n"
                               "wait dialog\n"
                               "click-item Don't Save\n";
    ASSERT_EQ(run(copy.string(), script), 0);
    auto before = picture("before.png");
    auto typed = picture("typed.png");
    auto undone = picture("undone.png");
    ASSERT_FALSE(before.is_empty() || typed.is_empty() || undone.is_empty());
    Box tabs { document_area_left, 44, before.width, 44 + 34 };
    EXPECT_EQ(count_in(before, tabs, is_gold), 0);
    EXPECT_GT(count_in(typed, tabs, is_gold), 40) << "the tab did not turn gold";
    EXPECT_EQ(count_in(undone, tabs, is_gold), 0) << "undoing every change keeps the gold";
    // The tab's name is light on the strip, the focused tab's blue line above it.
    EXPECT_GT(count_in(before, tabs, is_pale), 40) << "no tab name";

    // The status bar: zoom, size and counts along the bottom, more of them than the bar shows
    // without a document.
    Box bar { 0, before.height - 20, before.width, before.height };
    auto is_text = [](std::span<uint8_t const, 4> pixel) { return pixel[0] > 90 && pixel[1] > 90 && pixel[2] > 90; };
    EXPECT_GT(count_in(before, bar, is_text), 100) << "an empty status bar";
}

TEST_F(DocumentWindow, TheMatterDialogIsCentredInBlackAndEscapeClosesIt)
{
    std::string const document = quarvel::test::shared_corpus_file("docx/pandoc/headers.docx").string();
    std::string const script = "wait laid-out\n"
                               "key Ctrl+Shift+M\n"
                               "wait dialog\n"
                               "screenshot "
        + shot("dialog.png") + "\n"
                               "key Escape\n"
                               "wait no-dialog\n"
                               "screenshot "
        + shot("closed.png") + "\n"
                               "close\n";
    ASSERT_EQ(run(document, script), 0);
    auto dialog = picture("dialog.png");
    auto closed = picture("closed.png");
    ASSERT_FALSE(dialog.is_empty() || closed.is_empty());

    // The window: 250 x 150 points inside margins of 20 and 16, centred; its bottom margin is
    // a black band across the whole width.
    int const centre_x = dialog.width / 2;
    int const band_y = dialog.height / 2 + 75 + 8;
    auto is_black = [](std::span<uint8_t const, 4> pixel) { return pixel[0] == 0 && pixel[1] == 0 && pixel[2] == 0; };
    Box band { centre_x - 140, band_y, centre_x + 140, band_y + 1 };
    EXPECT_EQ(count_in(dialog, band, is_black), 280) << "no black dialog band";
    Box outside { centre_x - 140, dialog.height / 2 + 110, centre_x + 140, dialog.height / 2 + 111 };
    EXPECT_LT(count_in(dialog, outside, is_black), 280) << "the dialog is taller than its size";
    EXPECT_LT(count_in(closed, band, is_black), 280) << "Escape left the dialog open";
}

namespace {

// The side tool panel, right of the tool strip and below the menu bar.
constexpr Box tool_panel { 42, 44, 362, 700 };

// The search hits' fill: the accent at about 35 % over the panel's dark fill.
bool is_hit_fill(std::span<uint8_t const, 4> pixel)
{
    return pixel[2] > 80 && pixel[2] > pixel[0] + 50 && pixel[1] > pixel[0] + 20;
}

}

TEST_F(DocumentWindow, TheSearcherListsTheHitsOfTheOpenDocument)
{
    std::string const document = quarvel::test::shared_corpus_file("docx/pandoc/headers.docx").string();
    std::string const script = "wait laid-out\n"
                               "key Ctrl+Shift+F\n"
                               "wait text-field\n"
                               "screenshot "
        + shot("empty.png") + "\n"
                              "text plain text\n"
                              "wait hits 5\n"
                              "screenshot "
        + shot("hits.png") + "\n"
                             "close\n";
    ASSERT_EQ(run(document, script), 0);
    auto empty = picture("empty.png");
    auto hits = picture("hits.png");
    ASSERT_FALSE(empty.is_empty() || hits.is_empty());
    // Five rows, each with its hit on the tinted fill.
    int const before = count_in(empty, tool_panel, is_hit_fill);
    int const after = count_in(hits, tool_panel, is_hit_fill);
    EXPECT_GT(after - before, 5 * 200) << before << " tinted pixels before, " << after << " after";
}

TEST_F(DocumentWindow, TheRedlinerListsTheEditedDocumentAndRevertsItAfterTheQuestion)
{
    auto copy = own_copy("docx/mammoth/single-paragraph.docx");
    std::string const original = quarvel::test::read_text(copy);
    // The row's menu opens at the pointer with Redline, then Revert.
    std::string const script = "wait laid-out\n"
                               "key Ctrl+Shift+G\n"
                               "screenshot "
        + shot("unedited.png") + "\n"
                                 "text abc\n"
                                 "wait laid-out\n"
                                 "screenshot "
        + shot("listed.png") + "\n"
                               "right-click-item redliner single-paragraph.docx\n"
                               "pointer-item Redline\n"
                               "screenshot "
        + shot("menu.png") + "\n"
                             "click-item Revert\n"
                             "wait dialog\n"
                             "screenshot "
        + shot("question.png") + "\n"
                                 "click-item OK\n"
                                 "wait no-dialog\n"
                                 "wait laid-out\n"
                                 "screenshot "
        + shot("reverted.png") + "\n"
                                 "close\n";
    ASSERT_EQ(run(copy.string(), script), 0);
    auto unedited = picture("unedited.png");
    auto listed = picture("listed.png");
    auto menu = picture("menu.png");
    auto question = picture("question.png");
    auto reverted = picture("reverted.png");
    ASSERT_FALSE(unedited.is_empty() || listed.is_empty() || menu.is_empty() || question.is_empty() || reverted.is_empty());

    Box const rows { tool_panel.left, 70, tool_panel.right, 100 };
    EXPECT_GT(difference(unedited, listed, rows).pixels, 100) << "no row for the edited document";
    Box const menu_area { tool_panel.left, 84, tool_panel.right, 200 };
    EXPECT_GT(difference(listed, menu, menu_area).pixels, 500) << "no menu";
    EXPECT_GT(difference(menu, question, { 0, 0, menu.width, menu.height }).pixels, 500) << "no question";
    // Reverted: the row is gone and the file holds the original text again.
    EXPECT_LT(difference(unedited, reverted, rows).pixels, 20) << "the row stayed";
    auto bytes = std::make_shared<std::string const>(quarvel::test::read_text(copy));
    EXPECT_NE(*bytes, original) << "the reverted document was not written";
    auto saved = quarvel::document::load_docx(copy.string(), bytes);
    ASSERT_FALSE(saved.is_error()) << saved.error().chain();
    auto first = quarvel::document::load_docx(copy.string(), std::make_shared<std::string const>(original));
    ASSERT_FALSE(first.is_error());
    EXPECT_EQ(saved.value().plain_text(), first.value().plain_text());
    // The file as it was went to the backups first.
    EXPECT_TRUE(std::filesystem::exists(home.path() / "data" / "com.Quarvel-Zivoz.quarvel" / "backups"));
}

// With nothing happening the window sleeps: with a document open, no frames but the caret's
// blinks (two a second, for ten seconds after the last key); without one, next to none. The
// files of open documents (once a second) and the watcher's finds (twice) are looked at
// without drawing.
TEST_F(DocumentWindow, AnIdleWindowDrawsNoFrames)
{
    std::string const document = quarvel::test::shared_corpus_file("docx/mammoth/single-paragraph.docx").string();
    // Two seconds to settle (the defined terms' scan, the last layout), then the count.
    ASSERT_EQ(run(document, "wait laid-out\nexpect-frames 1000 2\nexpect-frames 3 1\nclose\n"), 0);
    // Once the caret stands still: not one frame in two seconds, the files looked at twice.
    ASSERT_EQ(run(document, "wait laid-out\nexpect-frames 1000 11\nexpect-frames 0 2\nclose\n"), 0);
    // A library folder and no document: nothing blinks, the watcher is looked at four times.
    TemporaryDirectory library("quarvel-idle-library");
    std::filesystem::copy_file(document, library.path() / "memo.docx");
    ASSERT_EQ(run(library.path().string(), "expect-frames 1000 2\nexpect-frames 0 2\nclose\n"), 0);
    // The start screen: nothing blinks; one wake-up (a worker's late answer and the frame that
    // settles it) at most.
    ASSERT_EQ(run("", "expect-frames 1000 2\nexpect-frames 2 1\nclose\n"), 0);
    // A check that fails is seen: a window made to draw cannot pass as idle.
    EXPECT_NE(run(document, "wait laid-out\nexpect-frames 0 1\nclose\n"), 0) << "the caret's blinks were not counted";
}

// A defined term's popup, opened by resting the pointer on a use, goes to its definition in the
// other document: that document takes the focus with the term selected inside its definition,
// and the popup closes.
TEST_F(DocumentWindow, ADefinedTermsPopupGoesToItsDefinition)
{
    auto const uses = home.path() / "loan.docx";
    auto const definitions = home.path() / "definitions.docx";
    ASSERT_FALSE(quarvel::cursor::test::make_document("<w:p><w:r><w:t>The Borrower shall repay the loan.</w:t></w:r></w:p>").save(uses).is_error());
    ASSERT_FALSE(quarvel::cursor::test::make_document("<w:p><w:r><w:t>\"Borrower\" means the party that takes the loan.</w:t></w:r></w:p>").save(definitions).is_error());
    auto const shown = home.path() / "definitions-shown.docx";
    // The popup's term link is named by the term, the use under the pointer "term Borrower".
    std::string const script = "wait laid-out\n"
                               "pointer-item term Borrower\n"
                               "click-item Borrower\n"
                               "wait focused definitions.docx\n"
                               "wait gone Borrower\n"
                               "text Lender\n"
                               "wait laid-out\n"
                               "snapshot "
        + shown.string()
        + "\n"
          "close\n"
          "wait dialog\n"
          "click-item Don't Save\n";
    ASSERT_EQ(run({ uses.string(), definitions.string() }, script), 0);
    EXPECT_EQ(saved_text(shown), "\"Lender\" means the party that takes the loan.|");
}
