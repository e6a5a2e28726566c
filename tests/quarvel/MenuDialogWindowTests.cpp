/*
 * Drives the program's window with a script and judges its menus and dialogs by their pixels. Each
 * test builds one script for all its cases, runs the program once to exit status 0, and only then
 * reads the screenshots back. Every later picture is compared with before.png, taken once the
 * document is laid out and before anything is opened. Script and checks walk the same table of
 * cases and build the same file names, so a change to a name or suffix in one loop must be made in
 * the other.
 */
#include "ProgramWindowFixture.h"

#include <gtest/gtest.h>

using quarvel::platform::Process;
using quarvel::platform::RgbaImage;
using quarvel::test::Box;
using quarvel::test::count_in;
using quarvel::test::difference;
using quarvel::test::TemporaryDirectory;

class MenuDialogWindow : public quarvel::test::ProgramWindow { };

namespace {

char const* const simple_document = "docx/python-docx/features_steps_test_files_par-known-paragraphs.docx";

// The menu bar's titles, at the height of their labels.
struct MenuTitle {
    // Serves both as the item the script clicks and as the stem of the screenshots' names.
    char const* name;
    int x;
};
constexpr MenuTitle menu_titles[] = { { "Edit", 112 }, { "View", 162 }, { "Format", 220 }, { "Insert", 280 }, { "Help", 334 } };
constexpr int title_y = 22;

// Where a menu opened by `title` drops: under its title, below the menu bar.
Box drop_below(MenuTitle const& title) { return { title.x - 20, 50, title.x + 60, 100 }; }

// A dialog opened through a row of the Format or Insert menu, with the tabs along its top.
struct DialogCase {
    // Prefix of the dialog's screenshots: "font" gives font-0.png, font-1.png and font-closed.png.
    char const* name;
    char const* menu;
    char const* row;
    // The tab that shows on opening is not listed, so a dialog without further tabs has an empty
    // list and a single picture.
    std::vector<char const*> other_tabs;
};

// The inside of a dialog window centred in the window, below its header.
Box dialog_inside(RgbaImage const& image) { return { image.width / 2 - 180, image.height / 2 - 170, image.width / 2 + 180, image.height / 2 + 170 }; }

// A row across the empty lower part of every dialog: the window's black fill.
Box black_row(RgbaImage const& image) { return { image.width / 2 - 180, image.height / 2 + 140, image.width / 2 + 180, image.height / 2 + 141 }; }

// Exact match, with the fourth channel ignored: a fill of 1, 1, 1 would not count.
bool is_black(std::span<uint8_t const, 4> pixel)
{
    return pixel[0] == 0 && pixel[1] == 0 && pixel[2] == 0;
}

}

TEST_F(MenuDialogWindow, EachMenuDropsBelowItsTitleAndAClickElsewhereOrEscapeClosesIt)
{
    std::string const document = quarvel::test::shared_corpus_file(simple_document).string();
    std::string script = "wait laid-out\nscreenshot " + shot("before.png") + "\n";
    for (auto const& title : menu_titles) {
        script += std::string("click-item ") + title.name + "\n";
        script += "screenshot " + shot(std::string(title.name) + ".png") + "\n";
        // A click on the empty part of the menu bar closes the menu.
        script += "click 700 " + std::to_string(title_y) + "\n";
        script += "screenshot " + shot(std::string(title.name) + "-closed.png") + "\n";
        // So does Escape.
        script += std::string("click-item ") + title.name + "\n";
        script += "key Escape\n";
        script += "screenshot " + shot(std::string(title.name) + "-escaped.png") + "\n";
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
        // The box is 80 by 50, so 300 of its 4000 pixels must change for a menu to count as open,
        // while fewer than 20 may differ once it is closed.
        EXPECT_GT(opened.pixels, 300) << "no menu below the title";
        EXPECT_LT(difference(before, closed, box).pixels, 20) << "the menu stayed open";
        auto escaped = picture(std::string(title.name) + "-escaped.png");
        ASSERT_FALSE(escaped.is_empty());
        EXPECT_LT(difference(before, escaped, box).pixels, 20) << "Escape left the menu open";
        // The menus of the titles left of it stay closed (menus drop rightwards, over the titles
        // to their right).
        for (auto const& other : menu_titles) {
            // The distance of 80 keeps the two boxes apart: one ends at other.x + 60, the next
            // starts at title.x - 20. For Format at 220 the limit is 140, so Edit at 112 is
            // checked and View at 162 is not.
            if (other.x < title.x - 80) {
                EXPECT_LT(difference(before, open, drop_below(other)).pixels, 20) << other.name << " opened too";
            }
        }
    }
}

TEST_F(MenuDialogWindow, EachDialogIsCentredInBlackItsTabsChangeItsContentAndEscapeClosesIt)
{
    std::vector<DialogCase> const cases = {
        { "page-setup", "Format", "Page Setup", { "Paper", "Layout" } },
        { "paragraph", "Format", "Paragraph", { "Line and Page Breaks" } },
        { "font", "Format", "Font", { "Advanced" } },
        { "hyperlink", "Insert", "Hyperlink", {} },
    };
    std::string const document = quarvel::test::shared_corpus_file(simple_document).string();
    std::string script = "wait laid-out\nscreenshot " + shot("before.png") + "\n";
    for (auto const& dialog : cases) {
        std::string name = dialog.name;
        script += std::string("click-item ") + dialog.menu + "\n";
        script += std::string("click-item ") + dialog.row + "\n";
        script += "wait dialog\nscreenshot " + shot(name + "-0.png") + "\n";
        for (size_t tab = 0; tab < dialog.other_tabs.size(); ++tab) {
            script += std::string("click-item ") + dialog.other_tabs[tab] + "\n";
            // Numbered from 1, since 0 is the picture taken on opening.
            script += "screenshot " + shot(name + "-" + std::to_string(tab + 1) + ".png") + "\n";
        }
        // The dialog must be gone before the next case clicks a menu title, and before the picture
        // that should match the page again.
        script += "key Escape\nwait no-dialog\nscreenshot " + shot(name + "-closed.png") + "\n";
    }
    script += "close\n";
    ASSERT_EQ(run(document, script), 0);
    auto before = picture("before.png");
    ASSERT_FALSE(before.is_empty());
    int const row_width = black_row(before).right - black_row(before).left;
    // Without this, a page already black along that row would let the fill check below pass with
    // no dialog drawn. The row is 360 pixels wide and one high, so fewer than 180 may be black.
    EXPECT_LT(count_in(before, black_row(before), is_black), row_width / 2) << "black before any dialog opened";
    for (auto const& dialog : cases) {
        SCOPED_TRACE(dialog.name);
        std::string name = dialog.name;
        std::vector<RgbaImage> tabs;
        // Runs one past the listed tabs to take in the opening picture: Page Setup, with two
        // listed, reads 0, 1 and 2.
        for (size_t tab = 0; tab <= dialog.other_tabs.size(); ++tab) {
            tabs.push_back(picture(name + "-" + std::to_string(tab) + ".png"));
            ASSERT_FALSE(tabs.back().is_empty());
            EXPECT_EQ(count_in(tabs.back(), black_row(before), is_black), row_width) << "tab " << tab << ": no black dialog fill";
        }
        EXPECT_GT(difference(before, tabs[0], dialog_inside(before)).pixels, 5000) << "no dialog over the page";
        // Each tab shows other content than every tab before it.
        for (size_t tab = 1; tab < tabs.size(); ++tab) {
            // Comparing neighbours alone would miss a third tab that shows the first one's content
            // again.
            for (size_t earlier = 0; earlier < tab; ++earlier)
                EXPECT_GT(difference(tabs[earlier], tabs[tab], dialog_inside(before)).pixels, 300) << "tab " << tab << " looks like tab " << earlier;
        }
        auto closed = picture(name + "-closed.png");
        ASSERT_FALSE(closed.is_empty());
        EXPECT_LT(difference(before, closed, dialog_inside(before)).pixels, 50) << "Escape left the dialog's pixels";
    }
}
