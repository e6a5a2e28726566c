#include "HostilePdfs.h"
#include "StorageTestSupport.h"

#include "docx/core/PartReader.h"
#include "docx/parts/Docx.h"
#include "platform/ChildProcess.h"
#include "platform/VirtualDisplay.h"

#include "platform/Process.h"
#include "platform/RgbaImage.h"
#include "support/HostileFiles.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sys/resource.h>

using quarvel::platform::Process;
using quarvel::platform::RgbaImage;
using quarvel::test::TemporaryDirectory;
using quarvel::test::VirtualDisplay;

namespace {

// The tool panel beside the 42-point strip, below the menu bar.
constexpr int panel_left = 42;
constexpr int panel_right = 362;
constexpr int panel_top = 44;

}

// The program on a library folder in a virtual display with its own home.
class LibraryWindow : public testing::Test {
protected:
    void SetUp() override
    {
        auto xvfb = quarvel::test::find_in_path("Xvfb");
        if (!xvfb)
            GTEST_SKIP() << "Xvfb is not installed (scripts/setup.sh installs it); the library window tests cannot run";
        std::string problem;
        auto started = VirtualDisplay::start(*xvfb, problem);
        ASSERT_TRUE(started) << "Xvfb did not start: " << problem;
        display.emplace(std::move(*started));
        auto directory = home.path() / "data" / "com.Quarvel-Zivoz.quarvel";
        std::filesystem::create_directories(directory);
        quarvel::platform::MemoryCredentialStore credentials;
        quarvel::app::SettingsFile settings(directory.string(), credentials);
        quarvel::app::Storage storage;
        storage.install_id = "0123456789abcdef";
        settings.write(storage);
    }

    // The program's exit status; `faults` sets QUARVEL_INJECT_FAULT.
    int run(std::vector<std::string> arguments, std::string const& script, std::string const& faults = {})
    {
        auto script_path = home.path() / "script.txt";
        // As the other window tests: the assistant panel closed, then input through the X server.
        quarvel::test::write_text(script_path, "key Ctrl+Shift+K\ninput x-server\n" + script);
        std::vector<quarvel::platform::EnvironmentVariable> extra { { "QUARVEL_INPUT_SCRIPT", script_path.string() } };
        if (!faults.empty())
            extra.push_back({ "QUARVEL_INJECT_FAULT", faults });
        auto program = Process::spawn(QUARVEL_EXECUTABLE, std::move(arguments), quarvel::test::program_environment(display->name(), home.path(), std::move(extra)));
        EXPECT_FALSE(program.is_error()) << program.error().chain();
        if (program.is_error())
            return -1;
        return quarvel::test::wait_for_exit(program.value(), std::chrono::seconds(120));
    }

    RgbaImage picture(std::string const& name)
    {
        auto bytes = quarvel::test::read_text(home.path() / name);
        auto image = RgbaImage::decode_png({ reinterpret_cast<unsigned char const*>(bytes.data()), bytes.size() });
        EXPECT_FALSE(image.is_error()) << name;
        return image.is_error() ? RgbaImage {} : image.release_value();
    }

    std::string shot(std::string const& name) const { return (home.path() / name).string(); }

    TemporaryDirectory home { "quarvel-library-window" };
    TemporaryDirectory library { "quarvel-library-folder" };
    std::optional<VirtualDisplay> display;
};

namespace {

int count_in_panel(RgbaImage const& image, bool (*test)(std::span<uint8_t const, 4>))
{
    int count = 0;
    for (int y = panel_top; y < image.height; ++y) {
        for (int x = panel_left; x < std::min(panel_right, image.width); ++x)
            count += test(image.pixel(x, y)) ? 1 : 0;
    }
    return count;
}

struct PanelArea {
    int left;
    int top;
    int right;
    int bottom;
};

// Pixels that differ between two pictures inside a box.
int differing_pixels(RgbaImage const& a, RgbaImage const& b, PanelArea box)
{
    int count = 0;
    for (int y = box.top; y < std::min({ box.bottom, a.height, b.height }); ++y) {
        for (int x = box.left; x < std::min({ box.right, a.width, b.width }); ++x) {
            auto p = a.pixel(x, y);
            auto q = b.pixel(x, y);
            count += p[0] != q[0] || p[1] != q[1] || p[2] != q[2] ? 1 : 0;
        }
    }
    return count;
}

// The modified document's name, #E2C06E.
bool is_gold_name(std::span<uint8_t const, 4> pixel)
{
    return pixel[0] > 170 && pixel[1] > 140 && pixel[2] < 130 && pixel[0] > pixel[2] + 60;
}

// The PDF's lock glyph: #E81123 at half opacity over the panel's fill.
bool is_red_mark(std::span<uint8_t const, 4> pixel)
{
    return pixel[0] > 80 && pixel[1] < 45 && pixel[2] < 55;
}

// The status bar's error text, #E81123, on its dark fill.
bool is_error_red(std::span<uint8_t const, 4> pixel)
{
    return pixel[0] > 150 && pixel[1] < 70 && pixel[2] < 80;
}

// The status bar: the window's last rows.
int count_in_status_bar(RgbaImage const& image, bool (*test)(std::span<uint8_t const, 4>))
{
    int count = 0;
    for (int y = std::max(0, image.height - 30); y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x)
            count += test(image.pixel(x, y)) ? 1 : 0;
    }
    return count;
}

void write_file(std::filesystem::path const& path, std::string const& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

}

TEST_F(LibraryWindow, TheDocumentMenuGetLinkAndTheRenameField)
{
    auto document = library.path() / "Contract.docx";
    std::filesystem::copy_file(quarvel::test::shared_corpus_file("docx/mammoth/single-paragraph.docx"), document);
    std::filesystem::copy_file(quarvel::test::shared_corpus_file("pdf/py-pdf/libreoffice-writer-password.pdf"), library.path() / "Sealed.pdf");
    // The document's menu opens at the pointer; resting on Get Link opens its sub-menu. The
    // menu is opened again for Rename, as a click in it right after Get Link's sub-menu is
    // taken by that sub-menu's closing.
    std::string const script = "wait laid-out\n"
                               "text x\n"
                               "wait laid-out\n"
                               "screenshot "
        + shot("edited.png") + "\n"
                               "right-click-item library Contract.docx\n"
                               "screenshot "
        + shot("menu.png") + "\n"
                             "pointer-item Get Link\n"
                             "wait laid-out\n"
                             "screenshot "
        + shot("link.png") + "\n"
                             "key Escape\n"
                             "right-click-item library Contract.docx\n"
                             "click-item Rename...\n"
                             "wait text-field\n"
                             "screenshot "
        + shot("rename.png") + "\n"
                               "text No extension\n"
                               "key Enter\n"
                               "wait text-field\n"
                               "screenshot "
        + shot("refused.png") + "\n"
                                "key Escape\n"
                                "close\n"
                                "wait dialog\n"
                                "click-item Don't Save\n";
    ASSERT_EQ(run({ library.string(), document.string() }, script), 0);
    auto edited = picture("edited.png");
    auto menu = picture("menu.png");
    auto link = picture("link.png");
    auto rename = picture("rename.png");
    auto refused = picture("refused.png");
    ASSERT_FALSE(edited.is_empty() || menu.is_empty() || link.is_empty() || rename.is_empty() || refused.is_empty());

    // The menu, at least 220 points wide, below and right of the pointer.
    EXPECT_GT(differing_pixels(edited, menu, { 130, 110, 348, 415 }), 3000) << "no menu";
    // Get Link's sub-menu beside it, with the link.
    EXPECT_GT(differing_pixels(menu, link, { 350, 300, 700, 340 }), 300) << "no link sub-menu";
    // The field in place of the row's name, then the reason for the refused name under it.
    EXPECT_GT(differing_pixels(edited, rename, { 90, 96, 350, 117 }), 100) << "no rename field";
    EXPECT_GT(count_in_panel(refused, is_red_mark), count_in_panel(rename, is_red_mark) + 30) << "no message under the field";
    // Escape dropped the rename: the file kept its name.
    EXPECT_TRUE(std::filesystem::exists(document));
}

TEST_F(LibraryWindow, AModifiedDocumentIsGoldAndALockedPdfShowsTheRedLock)
{
    auto document = library.path() / "Contract.docx";
    std::filesystem::copy_file(quarvel::test::shared_corpus_file("docx/mammoth/single-paragraph.docx"), document);
    std::filesystem::copy_file(quarvel::test::shared_corpus_file("pdf/py-pdf/libreoffice-writer-password.pdf"), library.path() / "Sealed.pdf");
    std::string const script = "wait laid-out\n"
                               "screenshot "
        + shot("opened.png") + "\n"
                               "text x\n"
                               "wait laid-out\n"
                               "screenshot "
        + shot("edited.png") + "\n"
                               "close\n"
                             "wait dialog\n"
                             "click-item Don't Save\n";
    ASSERT_EQ(run({ library.string(), document.string() }, script), 0);
    auto opened = picture("opened.png");
    auto edited = picture("edited.png");
    ASSERT_FALSE(opened.is_empty() || edited.is_empty());
    // Gold only once the document holds an edit.
    EXPECT_LT(count_in_panel(opened, is_gold_name), 5);
    EXPECT_GT(count_in_panel(edited, is_gold_name), 20) << "no gold name";
    EXPECT_GT(count_in_panel(edited, is_red_mark), 10) << "no red lock";
}

TEST_F(LibraryWindow, PdfsThatLieFailAloneAndSayWhy)
{
    // A folder whose PDFs claim 2,000,000,000 pages, hold a tree of 16^8 pages, draw 10,000,000
    // glyphs on one page and hold 20,000 pages, beside a good PDF and a document: listed in the
    // library and opened from the command line.
    write_file(library.path() / "liar.pdf", quarvel::test::lying_count_pdf());
    write_file(library.path() / "bomb.pdf", quarvel::test::page_tree_bomb_pdf());
    write_file(library.path() / "glyphs.pdf", quarvel::test::glyph_bomb_pdf(10));
    write_file(library.path() / "long.pdf", quarvel::test::many_pages_pdf(20'000));
    std::filesystem::copy_file(quarvel::test::shared_corpus_file("docx/mammoth/single-paragraph.docx"), library.path() / "Contract.docx");
    auto fine = library.path() / "fine.pdf";
    std::filesystem::copy_file(quarvel::test::shared_corpus_file("pdf/py-pdf/pdflatex-4-pages.pdf"), fine);
    std::string const script = "wait page-image\n"
                               "wait library\n"
                               "wait errors 2\n"
                               "screenshot "
        + shot("shown.png") + "\n"
                              "close\n";
    // The program lives through them all and ends as asked.
    std::vector<std::string> arguments { library.string(), fine.string() };
    for (char const* hostile : { "liar.pdf", "bomb.pdf", "glyphs.pdf", "long.pdf" })
        arguments.push_back((library.path() / hostile).string());
    ASSERT_EQ(run(arguments, script), 0);
    auto shown = picture("shown.png");
    ASSERT_FALSE(shown.is_empty());
    EXPECT_GT(count_in_status_bar(shown, is_error_red), 30) << "no error in the status bar";

    // The same folder without them: the good PDF shows and no error does.
    for (char const* hostile : { "liar.pdf", "bomb.pdf", "glyphs.pdf", "long.pdf" })
        std::filesystem::remove(library.path() / hostile);
    std::string const calm = "wait page-image\n"
                             "screenshot "
        + shot("calm.png") + "\n"
                             "close\n";
    ASSERT_EQ(run({ library.string(), fine.string() }, calm), 0);
    auto calm_shot = picture("calm.png");
    ASSERT_FALSE(calm_shot.is_empty());
    EXPECT_LT(count_in_status_bar(calm_shot, is_error_red), 5);
}

namespace {

// The lines of light text in the panel: runs of pixel rows that hold some.
int text_lines_in_panel(RgbaImage const& image)
{
    int lines = 0;
    bool in_line = false;
    for (int y = panel_top; y < image.height; ++y) {
        bool lit = false;
        for (int x = panel_left; x < std::min(panel_right, image.width) && !lit; ++x) {
            auto pixel = image.pixel(x, y);
            lit = pixel[0] > 200 && pixel[1] > 200 && pixel[2] > 200;
        }
        lines += lit && !in_line ? 1 : 0;
        in_line = lit;
    }
    return lines;
}

// The largest resident size of the children this test waited for, in megabytes.
double peak_child_megabytes()
{
    rusage usage {};
    ::getrusage(RUSAGE_CHILDREN, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

}

// A folder of a thousand documents is listed, every file described, without a record held for
// each: the program's memory stays what one document takes.
TEST_F(LibraryWindow, AFolderOfAThousandDocumentsIsListedInBoundedMemory)
{
    quarvel::test::write_small_packages(library.path(), 1000);
    auto first = library.path() / "contract-00001.docx";
    std::string const script = "wait laid-out\n"
                               "wait library\n"
                               "screenshot "
        + shot("listed.png") + "\n"
                               "text Amended \n"
                               "wait laid-out\n"
                               "close\n"
                               "wait dialog\n"
                               "click-item Don't Save\n";
    ASSERT_EQ(run({ library.string(), first.string() }, script), 0);
    auto listed = picture("listed.png");
    ASSERT_FALSE(listed.is_empty());
    // Rows of names fill the panel down to its bottom (about 30 show).
    EXPECT_GE(text_lines_in_panel(listed), 28);
    EXPECT_LT(peak_child_megabytes(), 400.0);
}

// One document's failures (its layout, or opening another, running out of memory) end that
// document's work alone: the program goes on, and the edit of the document beside them is
// saved.
TEST_F(LibraryWindow, ADocumentThatRunsOutOfMemoryFailsAloneAndTheOthersAreSaved)
{
    auto contract = library.path() / "contract.docx";
    std::filesystem::copy_file(quarvel::test::shared_corpus_file("docx/mammoth/single-paragraph.docx"), contract);
    std::filesystem::permissions(contract, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    auto layout_bomb = library.path() / "layout-bomb.docx";
    auto open_bomb = library.path() / "open-bomb.docx";
    for (auto const& bomb : { layout_bomb, open_bomb })
        std::filesystem::copy_file(quarvel::test::shared_corpus_file("docx/mammoth/single-paragraph.docx"), bomb);
    // Which of the documents named holds the focus once the failed one has given up depends
    // on the order they were read in: the contract is picked in the library.
    std::string const script = "wait library\n"
                               "click-item library contract.docx\n"
                               "wait focused contract.docx\n"
                               "wait laid-out\n"
                               // Into the page, for the keys to reach it rather than the library.
                               "click 800 300\n"
                               "text Agreed \n"
                               "wait laid-out\n"
                               "key Ctrl+S\n"
                               "wait laid-out\n"
                               "close\n"
                               "wait dialog\n"
                               "click-item Don't Save\n";
    ASSERT_EQ(run({ library.string(), layout_bomb.string(), open_bomb.string(), contract.string() }, script, "layout=layout-bomb,open=open-bomb"), 0);
    auto saved = quarvel::docx::Docx::open(quarvel::test::read_file(contract));
    ASSERT_FALSE(saved.is_error()) << saved.error().chain();
    std::string body;
    for (auto const& child : saved->document.body.children)
        body += quarvel::docx::write_element_to_string(child);
    EXPECT_NE(body.find("Agreed"), std::string::npos) << body;
}
