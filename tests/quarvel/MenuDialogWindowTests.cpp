#include "StorageTestSupport.h"

#include "platform/ChildProcess.h"
#include "platform/VirtualDisplay.h"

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
class MenuDialogWindow : public testing::Test {
protected:
    void SetUp() override
    {
        auto xvfb = find_in_path("Xvfb");
        if (!xvfb)
            GTEST_SKIP() << "Xvfb is not installed (scripts/setup.sh installs it); the menu and dialog window tests cannot run";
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

    // A corpus file copied into the home folder, writable: the user's own file.
    std::filesystem::path own_copy(std::string const& relative) const
    {
        auto copy = home.path() / std::filesystem::path(relative).filename();
        std::filesystem::copy_file(quarvel::test::shared_corpus_file(relative), copy);
        std::filesystem::permissions(copy, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
        return copy;
    }

    TemporaryDirectory home { "quarvel-menu-dialog-window" };
    std::optional<VirtualDisplay> display;
};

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

char const* const simple_document = "docx/python-docx/features_steps_test_files_par-known-paragraphs.docx";

// The menu bar's titles, at the height of their labels.
struct MenuTitle {
    char const* name;
    int x;
};
constexpr MenuTitle menu_titles[] = { { "Edit", 112 }, { "View", 162 }, { "Format", 220 }, { "Insert", 280 }, { "Help", 334 } };
constexpr int title_y = 22;

// Where a menu opened by `title` drops: under its title, below the menu bar.
Box drop_below(MenuTitle const& title) { return { title.x - 20, 50, title.x + 60, 100 }; }

// A dialog opened through a row of the Format or Insert menu, with the tabs along its top.
struct DialogCase {
    char const* name;
    int menu_x;
    int row_x;
    int row_y;
    std::vector<std::pair<int, int>> other_tabs;
};

// The inside of a dialog window centred in the window, below its header.
Box dialog_inside(RgbaImage const& image) { return { image.width / 2 - 180, image.height / 2 - 170, image.width / 2 + 180, image.height / 2 + 170 }; }

// A row across the empty lower part of every dialog: the window's black fill.
Box black_row(RgbaImage const& image) { return { image.width / 2 - 180, image.height / 2 + 140, image.width / 2 + 180, image.height / 2 + 141 }; }

bool is_black(std::span<uint8_t const, 4> pixel)
{
    return pixel[0] == 0 && pixel[1] == 0 && pixel[2] == 0;
}

}

TEST_F(MenuDialogWindow, EachMenuDropsBelowItsTitleAndAClickElsewhereClosesIt)
{
    std::string const document = quarvel::test::shared_corpus_file(simple_document).string();
    std::string script = "wait laid-out\nscreenshot " + shot("before.png") + "\n";
    for (auto const& title : menu_titles) {
        script += "click " + std::to_string(title.x) + " " + std::to_string(title_y) + "\n";
        script += "screenshot " + shot(std::string(title.name) + ".png") + "\n";
        // A click on the empty part of the menu bar closes the menu.
        script += "click 700 " + std::to_string(title_y) + "\n";
        script += "screenshot " + shot(std::string(title.name) + "-closed.png") + "\n";
    }
    script += "close\n";
    ASSERT_EQ(run(document, script), 0);
    auto before = picture("before.png");
    ASSERT_FALSE(before.is_empty());
    for (auto const& title : menu_titles) {
        SCOPED_TRACE(title.name);
        auto open = picture(std::string(title.name) + ".png");
        auto closed = picture(std::string(title.name) + "-closed.png");
        ASSERT_FALSE(open.is_empty() || closed.is_empty());
        auto box = drop_below(title);
        auto opened = difference(before, open, box);
        EXPECT_GT(opened.pixels, 300) << "no menu below the title";
        EXPECT_LT(difference(before, closed, box).pixels, 20) << "the menu stayed open";
        // The menus of the titles left of it stay closed (menus drop rightwards, over the titles
        // to their right).
        for (auto const& other : menu_titles) {
            if (other.x < title.x - 80) {
                EXPECT_LT(difference(before, open, drop_below(other)).pixels, 20) << other.name << " opened too";
            }
        }
    }
}

TEST_F(MenuDialogWindow, EachDialogIsCentredInBlackItsTabsChangeItsContentAndEscapeClosesIt)
{
    std::vector<DialogCase> const cases = {
        { "page-setup", 220, 245, 65, { { 523, 173 }, { 560, 173 } } },
        { "paragraph", 220, 243, 88, { { 588, 173 } } },
        { "font", 220, 230, 111, { { 490, 173 } } },
        { "hyperlink", 280, 304, 157, {} },
    };
    std::string const document = quarvel::test::shared_corpus_file(simple_document).string();
    std::string script = "wait laid-out\nscreenshot " + shot("before.png") + "\n";
    for (auto const& dialog : cases) {
        std::string name = dialog.name;
        script += "click " + std::to_string(dialog.menu_x) + " " + std::to_string(title_y) + "\n";
        script += "click " + std::to_string(dialog.row_x) + " " + std::to_string(dialog.row_y) + "\n";
        script += "wait dialog\nscreenshot " + shot(name + "-0.png") + "\n";
        for (size_t tab = 0; tab < dialog.other_tabs.size(); ++tab) {
            script += "click " + std::to_string(dialog.other_tabs[tab].first) + " " + std::to_string(dialog.other_tabs[tab].second) + "\n";
            script += "screenshot " + shot(name + "-" + std::to_string(tab + 1) + ".png") + "\n";
        }
        script += "key Escape\nwait no-dialog\nscreenshot " + shot(name + "-closed.png") + "\n";
    }
    script += "close\n";
    ASSERT_EQ(run(document, script), 0);
    auto before = picture("before.png");
    ASSERT_FALSE(before.is_empty());
    int const row_width = black_row(before).right - black_row(before).left;
    EXPECT_LT(count_in(before, black_row(before), is_black), row_width / 2) << "black before any dialog opened";
    for (auto const& dialog : cases) {
        SCOPED_TRACE(dialog.name);
        std::string name = dialog.name;
        std::vector<RgbaImage> tabs;
        for (size_t tab = 0; tab <= dialog.other_tabs.size(); ++tab) {
            tabs.push_back(picture(name + "-" + std::to_string(tab) + ".png"));
            ASSERT_FALSE(tabs.back().is_empty());
            EXPECT_EQ(count_in(tabs.back(), black_row(before), is_black), row_width) << "tab " << tab << ": no black dialog fill";
        }
        EXPECT_GT(difference(before, tabs[0], dialog_inside(before)).pixels, 5000) << "no dialog over the page";
        // Each tab shows other content than every tab before it.
        for (size_t tab = 1; tab < tabs.size(); ++tab) {
            for (size_t earlier = 0; earlier < tab; ++earlier)
                EXPECT_GT(difference(tabs[earlier], tabs[tab], dialog_inside(before)).pixels, 300) << "tab " << tab << " looks like tab " << earlier;
        }
        auto closed = picture(name + "-closed.png");
        ASSERT_FALSE(closed.is_empty());
        EXPECT_LT(difference(before, closed, dialog_inside(before)).pixels, 50) << "Escape left the dialog's pixels";
    }
}
