#include "ProgramWindowFixture.h"


#include <gtest/gtest.h>

// Where keys go in the real window, typed through the X server: to the one that has the
// keyboard, and never to the document unasked; and the menu bar from the keyboard.
class KeyboardWindow : public quarvel::test::ProgramWindow { };

namespace {

// Places on the first page right of and below its only paragraph's end, apart, so that no two
// clicks make a double click: a click there puts the caret at the paragraph's end.
constexpr char const* on_the_page = "1100 300";
constexpr char const* lower_on_the_page = "1100 400";
constexpr char const* for_the_menu = "1000 500";

}

// Each situation types its own mark; only the document's own turns land in it.
TEST_F(KeyboardWindow, EachKeyGoesToWhoHasTheKeyboard)
{
    struct Case {
        char const* name;
        // What gives the keyboard to someone, then what closes it again.
        std::string before;
        std::string after;
        char const* mark;
        bool lands_in_the_document;
    };
    std::vector<Case> const cases = {
        { "the document, focused on opening", "", "", "kq1", true },
        { "the find bar's field", "key Ctrl+F\nwait text-field\n", "key Escape\n", "kq2", false },
        // The provider's address is greyed for a preset provider: a click on it takes the keyboard
        // from the page, and the field takes no text.
        { "a greyed settings field", "click-item Settings\nclick-item ##url\n", "", "kq3", false },
        { "the page again after a click on it", std::string("click ") + on_the_page + "\n", "", "kq4", true },
        { "the page's context menu", std::string("right-click ") + for_the_menu + "\n", "key Escape\n", "kq5", false },
        { "a dialog", "click-item Format\nclick-item Paragraph\nwait dialog\n", "key Escape\nwait no-dialog\n", "kq6", false },
        { "the menu bar, lit by Alt", "key Alt\n", "key Escape\n", "kq7", false },
        { "an open menu", "key Alt+E\n", "key Escape\nkey Escape\n", "kq8", false },
        { "the page once the menu bar is left", std::string("click ") + lower_on_the_page + "\n", "", "kq9", true },
        // Footnote's row shows no chord: Ctrl+Alt+F is not Ctrl+F, and no find bar takes the keys.
        { "the page after Ctrl+Alt+F", "key Ctrl+Alt+F\n", "", "kqa", true },
    };
    auto copy = own_copy("docx/mammoth/single-paragraph.docx");
    std::string script = "wait laid-out\n";
    for (auto const& c : cases)
        script += c.before + "text " + c.mark + "\n" + "wait laid-out\n" + c.after;
    script += "key Ctrl+S\nwait laid-out\nclose\n";
    ASSERT_EQ(run(copy.string(), script), 0);
    std::string const text = saved_text(copy);
    for (auto const& c : cases)
        EXPECT_EQ(text.find(c.mark) != std::string::npos, c.lands_in_the_document) << c.name << ": " << text;
    EXPECT_EQ(text, "kq1Walking on imported airkq4kq9kqa|");
}

// The menus from the keyboard, as a Word user drives them; each case ends with the saved text.
TEST_F(KeyboardWindow, MenusAreDrivenFromTheKeyboard)
{
    struct Case {
        char const* name;
        std::string keys;
        char const* text;
    };
    // Each case starts with "abc" typed at the start of the paragraph.
    std::vector<Case> const cases = {
        { "Alt+E opens Edit, Enter chooses its first row (Undo)", "key Alt+E\nkey Enter\n", "Walking on imported air|" },
        { "F10 lights File, Right goes to Edit, Down opens it, Down again lights Redo",
            "key Ctrl+Z\nwait laid-out\nkey F10\nkey ArrowRight\nkey ArrowDown\nkey ArrowDown\nkey Enter\n", "abcWalking on imported air|" },
        { "Up from Edit's first row wraps to its last; Escape closes the menu, then leaves the bar",
            "key Alt+E\nkey ArrowDown\nkey ArrowUp\nkey Escape\nkey Escape\ntext d\n", "abcdWalking on imported air|" },
        { "Alt lights the bar, a title's key opens its menu, Alt leaves", "key Alt\nkey E\nkey Alt\ntext d\n", "abcdWalking on imported air|" },
        { "a menu the pointer opened takes the arrows", "click-item Edit\nkey ArrowDown\nkey Enter\n", "Walking on imported air|" },
        { "a menu the pointer opened closes at one Escape and gives the keys back", "click-item Edit\nkey Escape\ntext d\n", "abcdWalking on imported air|" },
        { "Left from Edit goes to File's menu, Escape twice leaves it", "key Alt+E\nkey ArrowLeft\nkey Escape\nkey Escape\ntext d\n", "abcdWalking on imported air|" },
        { "Alt+E, Enter and text in one burst: the text after the chosen row is the document's", "together key Alt+E | key Enter | text d\n", "dWalking on imported air|" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        auto copy = own_copy("docx/mammoth/single-paragraph.docx", "keyboard.docx");
        std::string const script = "wait laid-out\ntext abc\nwait laid-out\n" + c.keys + "wait laid-out\nkey Ctrl+S\nwait laid-out\nclose\n";
        ASSERT_EQ(run(copy.string(), script), 0);
        EXPECT_EQ(saved_text(copy), c.text);
    }
}

// A row of the Format menu chosen from the keyboard opens its dialog, which then has the keys.
TEST_F(KeyboardWindow, AMenuRowChosenFromTheKeyboardOpensItsDialog)
{
    auto copy = own_copy("docx/mammoth/single-paragraph.docx");
    // Format's rows: Page Setup, Paragraph, Font. A row's first letter lights it and, when no
    // other row starts with it, chooses it.
    std::string const script = "wait laid-out\n"
                               "key Alt+O\n"
                               "key ArrowDown\n"
                               "key Enter\n"
                               "wait dialog Paragraph\n"
                               "text zz\n"
                               "key Escape\n"
                               "wait no-dialog\n"
                               "key Alt+O\n"
                               "key F\n"
                               "wait dialog Font\n"
                               "key Escape\n"
                               "wait no-dialog\n"
                               "text ok\n"
                               "wait laid-out\n"
                               "key Ctrl+S\n"
                               "wait laid-out\n"
                               "close\n";
    ASSERT_EQ(run(copy.string(), script), 0);
    EXPECT_EQ(saved_text(copy), "okWalking on imported air|");
}

// Every control of a dialog is reached from the keyboard: Tab and Shift+Tab go round them all,
// Space acts on a checkbox, a button or a list, the arrows and Enter choose in an open list,
// Enter acts on a focused button and elsewhere submits the dialog.
TEST_F(KeyboardWindow, TabReachesEveryControlOfADialogAndSpaceOrEnterActsOnIt)
{
    struct Case {
        char const* name;
        std::string keys;
        // Found in the saved main part, or (when `absent`) not.
        char const* written;
        bool absent;
    };
    std::string const hyperlink = "click-item Insert\nclick-item Hyperlink\nwait dialog\nkey Tab\ntext Acme\nkey Tab\ntext https://acme.example\n";
    std::vector<Case> const cases = {
        { "Space on a checkbox the Tab key reached, then Enter",
            "click-item Format\nclick-item Paragraph\nwait dialog\nclick-item Line and Page Breaks\nkey Tab\nkey Tab\nkey Space\nkey Enter\nwait no-dialog\n", "<w:keepNext", false },
        { "Space opens a list Shift+Tab reached, Up and Enter choose, Enter submits",
            "click-item Format\nclick-item Page Setup\nwait dialog\nkey Shift+Tab\nkey Shift+Tab\nkey Shift+Tab\nkey Shift+Tab\nkey Shift+Tab\nkey Space\nkey ArrowUp\nkey Enter\nkey Enter\nwait no-dialog\n",
            "w:orient=\"landscape\"", false },
        { "Space on OK after the fields", hyperlink + "key Tab\nkey Space\nwait no-dialog\n", "<w:hyperlink", false },
        { "Enter on Cancel", hyperlink + "key Tab\nkey Tab\nkey Enter\nwait no-dialog\n", "<w:hyperlink", true },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        auto copy = own_copy("docx/mammoth/single-paragraph.docx", "dialog.docx");
        std::string const script = "wait laid-out\n" + c.keys + "wait laid-out\ntext ok\nwait laid-out\nkey Ctrl+S\nwait laid-out\nclose\n";
        ASSERT_EQ(run(copy.string(), script), 0);
        std::string const part = saved_part(copy, "word/document.xml");
        ASSERT_FALSE(part.empty());
        EXPECT_EQ(part.find(c.written) == std::string::npos, c.absent) << part;
        // The dialog gave the keys back: the letters typed after it are in the document.
        EXPECT_NE(part.find("ok"), std::string::npos) << part;
    }
}

// Ctrl+A in a dialog's field selects the field's whole text, which the next letters replace:
// a number field the program filled in, and the file name a Save As dialog suggests.
TEST_F(KeyboardWindow, CtrlASelectsTheTextOfADialogField)
{
    auto copy = own_copy("docx/mammoth/single-paragraph.docx", "fields.docx");
    std::string const renamed = (home.path() / "renamed.docx").string();
    std::string const script = "wait laid-out\n"
                               "click-item Format\n"
                               "click-item Paragraph\n"
                               "wait dialog\n"
                               "click-item ##spacing_after\n"
                               "key Ctrl+A\n"
                               "text 24\n"
                               "key Enter\n"
                               "wait no-dialog\n"
                               "wait laid-out\n"
                               "key Ctrl+Shift+S\n"
                               "wait dialog Save As\n"
                               "click-item ##path\n"
                               "key Ctrl+A\n"
                               "text "
        + renamed
        + "\n"
          "key Enter\n"
          "wait no-dialog\n"
          "wait laid-out\n"
          "close\n";
    ASSERT_EQ(run(copy.string(), script), 0);
    ASSERT_TRUE(std::filesystem::exists(renamed));
    std::string const part = saved_part(renamed, "word/document.xml");
    EXPECT_NE(part.find("<w:spacing w:after=\"480\" />"), std::string::npos) << part;
}

// Keys and text that come in one burst, within one frame, reach each owner in the order typed:
// a Tab that moves a dialog's focus takes the text after it to the next field, an Escape that
// closes the dialog or a pop-up gives the text after it to the document.
TEST_F(KeyboardWindow, ABurstOfInputReachesEachOwnerInTurn)
{
    struct Case {
        char const* name;
        std::string keys;
        // The saved body text, and what the main part's relationships name.
        char const* text;
        char const* target;
    };
    std::string const hyperlink = "click-item Insert\nclick-item Hyperlink\nwait dialog\n";
    std::vector<Case> const cases = {
        { "text, Tab, text into a field a click focused: each field its own text", hyperlink + "click-item ##hyperlink_display\ntogether text ab | key Tab | text cd\nkey Enter\nwait no-dialog\n",
            "abWalking on imported air|", "Target=\"cd\"" },
        { "the same into a field the Tab key focused", hyperlink + "key Tab\ntogether text ab | key Tab | text cd\nkey Enter\nwait no-dialog\n", "abWalking on imported air|",
            "Target=\"cd\"" },
        { "Escape after text closes the dialog; the text after it is the document's",
            hyperlink + "click-item ##hyperlink_display\ntogether text ab | key Escape | text cd\nwait no-dialog\n", "cdWalking on imported air|", nullptr },
        { "Escape closes the page's context menu; the text after it is the document's",
            std::string("right-click ") + for_the_menu + "\nwait laid-out\ntogether key Escape | text cd\n", "Walking on imported aircd|", nullptr },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        auto copy = own_copy("docx/mammoth/single-paragraph.docx", "burst.docx");
        std::string const script = "wait laid-out\n" + c.keys + "wait laid-out\nkey Ctrl+S\nwait laid-out\nclose\n";
        ASSERT_EQ(run(copy.string(), script), 0);
        EXPECT_EQ(saved_text(copy), c.text);
        if (!c.target)
            continue;
        std::string const relationships = saved_part(copy, "word/_rels/document.xml.rels");
        EXPECT_NE(relationships.find(c.target), std::string::npos) << relationships;
    }
}

// Ctrl+A and the text after it in one burst into the find bar's field: the chord selects the
// query, which the text replaces.
TEST_F(KeyboardWindow, CtrlAAndTextInOneBurstReplaceTheQuery)
{
    auto copy = own_copy("docx/mammoth/single-paragraph.docx", "query.docx");
    std::string const script = "wait laid-out\n"
                               "key Ctrl+H\n"
                               "wait text-field\n"
                               "text zz\n"
                               "together key Ctrl+A | text on\n"
                               "wait find 1 of 1\n"
                               "click-item ##find_bar_replacement\n"
                               "text ON\n"
                               "click-item Replace All\n"
                               "wait laid-out\n"
                               "key Ctrl+S\n"
                               "wait laid-out\n"
                               "close\n";
    ASSERT_EQ(run(copy.string(), script), 0);
    EXPECT_EQ(saved_text(copy), "Walking ON imported air|");
}
