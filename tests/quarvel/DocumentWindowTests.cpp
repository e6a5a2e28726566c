#include "StorageTestSupport.h"

#include "platform/ChildProcess.h"
#include "platform/VirtualDisplay.h"

#include "document/LoadDocx.h"
#include "platform/Process.h"
#include "platform/RgbaImage.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using quarvel::platform::Process;
using quarvel::platform::RgbaImage;
using quarvel::test::find_in_path;
using quarvel::test::TemporaryDirectory;
using quarvel::test::VirtualDisplay;
using quarvel::test::wait_for_exit;

namespace {

struct Box {
    int left { 0 };
    int top { 0 };
    int right { 0 };
    int bottom { 0 };
    bool is_empty() const { return right <= left || bottom <= top; }
};

// The program in a virtual display with its own home, playing an input script.
class DocumentWindow : public testing::Test {
protected:
    void SetUp() override
    {
        auto xvfb = find_in_path("Xvfb");
        if (!xvfb)
            GTEST_SKIP() << "Xvfb is not installed (scripts/setup.sh installs it); the document window tests cannot run";
        std::string problem;
        auto started = VirtualDisplay::start(*xvfb, problem);
        ASSERT_TRUE(started) << "Xvfb did not start: " << problem;
        display.emplace(std::move(*started));
        // Light pages, so that text is dark on white.
        auto directory = home.path() / "data" / "com.Quarvel-Zivoz.quarvel";
        std::filesystem::create_directories(directory);
        quarvel::platform::MemoryCredentialStore credentials;
        quarvel::app::SettingsFile settings(directory.string(), credentials);
        quarvel::app::Storage storage;
        storage.dark_mode = false;
        storage.install_id = "0123456789abcdef";
        settings.write(storage);
    }

    // Runs the program on `document` with the script; its exit status.
    int run(std::string const& document, std::string const& script)
    {
        auto script_path = home.path() / "script.txt";
        // The assistant panel closed first: the pages take the width the tests measure.
        quarvel::test::write_text(script_path, "key Ctrl+Shift+K\n" + script);
        auto program = Process::spawn(QUARVEL_EXECUTABLE, { document },
            quarvel::test::program_environment(display->name(), home.path(), { { "QUARVEL_INPUT_SCRIPT", script_path.string() } }));
        EXPECT_FALSE(program.is_error()) << program.error().chain();
        if (program.is_error())
            return -1;
        return wait_for_exit(program.value(), std::chrono::seconds(120));
    }

    RgbaImage picture(std::string const& name)
    {
        auto bytes = quarvel::test::read_text(home.path() / name);
        auto image = RgbaImage::decode_png({ reinterpret_cast<unsigned char const*>(bytes.data()), bytes.size() });
        EXPECT_FALSE(image.is_error()) << name << ": " << (image.is_error() ? image.error().chain() : "");
        return image.is_error() ? RgbaImage {} : image.release_value();
    }

    std::string shot(std::string const& name) const { return (home.path() / name).string(); }

    TemporaryDirectory home { "quarvel-document-window" };
    std::optional<VirtualDisplay> display;
};

bool is_white(std::span<uint8_t const, 4> pixel)
{
    return pixel[0] == 255 && pixel[1] == 255 && pixel[2] == 255;
}

bool is_ink(std::span<uint8_t const, 4> pixel)
{
    return pixel[0] < 120 && pixel[1] < 120 && pixel[2] < 120;
}

// The bounding box of the white pixels right of the tool panel: the page's sheet.
Box sheet_of(RgbaImage const& image, int left)
{
    Box box { image.width, image.height, 0, 0 };
    for (int y = 50; y < image.height; ++y) {
        for (int x = left; x < image.width; ++x) {
            if (is_white(image.pixel(x, y))) {
                box.left = std::min(box.left, x);
                box.top = std::min(box.top, y);
                box.right = std::max(box.right, x + 1);
                box.bottom = std::max(box.bottom, y + 1);
            }
        }
    }
    return box;
}

int count_in(RgbaImage const& image, Box box, bool (*test)(std::span<uint8_t const, 4>))
{
    int count = 0;
    for (int y = box.top; y < box.bottom; ++y) {
        for (int x = box.left; x < box.right; ++x)
            count += test(image.pixel(x, y)) ? 1 : 0;
    }
    return count;
}

// Pixels that differ between two pictures inside a box, and the columns they lie in.
struct Difference {
    int pixels { 0 };
    int min_x { INT32_MAX };
    int max_x { -1 };
};
Difference difference(RgbaImage const& a, RgbaImage const& b, Box box)
{
    Difference result;
    for (int y = box.top; y < box.bottom; ++y) {
        for (int x = box.left; x < box.right; ++x) {
            auto p = a.pixel(x, y);
            auto q = b.pixel(x, y);
            if (p[0] != q[0] || p[1] != q[1] || p[2] != q[2]) {
                ++result.pixels;
                result.min_x = std::min(result.min_x, x);
                result.max_x = std::max(result.max_x, x);
            }
        }
    }
    return result;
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
    auto copy = home.path() / "single-paragraph.docx";
    std::filesystem::copy_file(quarvel::test::shared_corpus_file("docx/mammoth/single-paragraph.docx"), copy);
    std::filesystem::permissions(copy, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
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
    auto copy = home.path() / "single-paragraph.docx";
    std::filesystem::copy_file(quarvel::test::shared_corpus_file("docx/mammoth/single-paragraph.docx"), copy);
    std::filesystem::permissions(copy, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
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
                             "answer 1\n";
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
    auto copy = home.path() / "sealed.pdf";
    std::filesystem::copy_file(quarvel::test::shared_corpus_file("pdf/py-pdf/libreoffice-writer-password.pdf"), copy);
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

TEST_F(DocumentWindow, TheMatterDialogIsCentredInBlackAndEscapeClosesIt)
{
    std::string const document = quarvel::test::shared_corpus_file("docx/pandoc/headers.docx").string();
    std::string const script = "wait laid-out\n"
                               "key Ctrl+Shift+M\n"
                               "screenshot "
        + shot("dialog.png") + "\n"
                               "key Escape\n"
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
