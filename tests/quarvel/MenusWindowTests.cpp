#include "ProgramWindowFixture.h"

#include "CursorFixture.h"

#include "docx/elements/table/Tbl.h"
#include "docx/elements/table/TblPr.h"
#include "docx/elements/table/Tc.h"
#include "docx/elements/table/TcPr.h"
#include "docx/elements/table/Tr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <sys/wait.h>
#include <thread>

// Every menu, sub-menu and context menu opened through the real window and every row hovered:
// the program stays alive and draws each sub-menu's rows.
class MenusWindow : public quarvel::test::ProgramWindow {
protected:
    void SetUp() override
    {
        ProgramWindow::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Recent folders and files, so that File shows its Open Recent sub-menu with both.
        auto directory = home.path() / "data" / "com.Quarvel-Zivoz.quarvel";
        quarvel::platform::MemoryCredentialStore credentials;
        quarvel::app::SettingsFile settings(directory.string(), credentials);
        quarvel::app::Storage storage;
        storage.dark_mode = false;
        storage.install_id = "0123456789abcdef";
        storage.folders = { recent_folder().string() };
        storage.files = { recent_file().string() };
        std::filesystem::create_directories(recent_folder());
        quarvel::test::write_text(recent_file(), "not read");
        settings.write(storage);
    }

    std::filesystem::path recent_folder() const { return home.path() / "Matters"; }
    std::filesystem::path recent_file() const { return home.path() / "Old Lease.docx"; }

    // A lease summary: a line of text, then a table whose first row holds two cells.
    std::filesystem::path lease_summary() const
    {
        std::string const cell = "<w:tc><w:tcPr><w:tcW w:w=\"4500\" w:type=\"dxa\"/></w:tcPr><w:p><w:r><w:t>";
        std::string const body = "<w:p><w:r><w:t>Lease Summary</w:t></w:r></w:p>"
                                 "<w:tbl><w:tblPr><w:tblW w:w=\"9000\" w:type=\"dxa\"/></w:tblPr><w:tblGrid><w:gridCol w:w=\"4500\"/><w:gridCol w:w=\"4500\"/></w:tblGrid>"
                                 "<w:tr><w:trPr><w:trHeight w:val=\"900\"/></w:trPr>"
            + cell + "Tenant</w:t></w:r></w:p></w:tc>" + cell + "Jane Roe</w:t></w:r></w:p></w:tc></w:tr></w:tbl><w:p/>";
        auto bytes = quarvel::cursor::test::make_document(body).save_to_bytes(quarvel::docx::Docx::SaveMode::SaveAs);
        EXPECT_FALSE(bytes.is_error()) << (bytes.is_error() ? bytes.error().chain() : "");
        auto path = home.path() / "Lease Summary.docx";
        quarvel::test::write_text(path, bytes.is_error() ? std::string() : bytes.value());
        return path;
    }
};

// Where the menus are walked: with a document's text, in a table cell, in a PDF, with none.
enum class MenuWalkPlace : uint8_t {
    Document,
    TableCell,
    Pdf,
    Nothing,
};

namespace {

// A row of a menu, and the rows of its sub-menu when it opens one.
struct WalkedRow {
    std::string name;
    std::vector<std::string> submenu;
};

// How a menu is opened, its rows in order, and a row that nothing but the menu names (its
// going tells that the menu closed).
struct WalkedMenu {
    // "click-item File" or "right-click X Y".
    std::string opening;
    std::vector<WalkedRow> rows;
    std::string own_row;
};

std::vector<WalkedRow> walked_rows(std::vector<std::string> const& names)
{
    std::vector<WalkedRow> rows;
    for (auto const& name : names)
        rows.push_back({ name, {} });
    return rows;
}

// Opens each menu, rests the pointer on each row in turn and on each row of a sub-menu it
// opens (each waits until its row is drawn), then closes the menu.
std::string walk_script(std::vector<WalkedMenu> const& menus)
{
    std::string script;
    for (auto const& menu : menus) {
        script += menu.opening + "\n";
        for (auto const& row : menu.rows) {
            script += "pointer-item " + row.name + "\n";
            for (auto const& entry : row.submenu)
                script += "pointer-item " + entry + "\n";
        }
        // A click on the empty part of the menu bar closes the menu and its sub-menu.
        script += "click 700 22\nwait gone " + menu.own_row + "\n";
    }
    return script;
}

std::vector<std::string> const walked_insert_rows { "Table", "Comment", "Footnote", "Endnote", "Hyperlink", "Header", "Footer", "Page", "Section" };
std::vector<std::string> const walked_edit_rows { "Cut", "Copy", "Paste", "Copy Formatting", "Paste Formatting" };

WalkedMenu walked_file_menu(std::vector<std::string> const& recent)
{
    WalkedMenu menu { "click-item File", walked_rows({ "New...", "New Window", "Open...", "Open Folder..." }), "Exit" };
    menu.rows.push_back({ "Open Recent", recent });
    for (auto const& row : walked_rows({ "Save", "Save As", "Close", "Close Folder", "Exit" }))
        menu.rows.push_back(row);
    return menu;
}

WalkedMenu walked_edit_menu()
{
    std::vector<std::string> rows { "Undo", "Redo" };
    rows.insert(rows.end(), walked_edit_rows.begin(), walked_edit_rows.end());
    for (char const* row : { "Find", "Replace", "Find in Files", "Replace in Files" })
        rows.push_back(row);
    return { "click-item Edit", walked_rows(rows), "Undo" };
}

WalkedMenu const walked_view_menu { "click-item View", walked_rows({ "Library", "Search", "Redline", "Assistant", "Zoom In", "Zoom Out", "Reset Zoom" }), "Zoom In" };
WalkedMenu const walked_help_menu { "click-item Help", walked_rows({ "Documentation", "Submit Feedback", "Privacy Statement", "View License", "About" }), "About" };

// The canvas's context menu at a point of a document's text.
WalkedMenu walked_context_menu(int x, int y, std::vector<std::string> const& tail = {})
{
    std::vector<WalkedRow> rows = walked_rows({ "Highlight" });
    for (auto const& row : walked_rows(walked_edit_rows))
        rows.push_back(row);
    for (auto const& row : walked_rows({ "Page Setup", "Paragraph", "Font" }))
        rows.push_back(row);
    rows.push_back({ "Insert", walked_insert_rows });
    for (auto const& row : walked_rows(tail))
        rows.push_back(row);
    return { "right-click " + std::to_string(x) + " " + std::to_string(y), rows, "Highlight" };
}

// How the program ended: its wait status; nothing when it did not end in time (a hang,
// after which it is killed).
std::optional<int> program_end_status(pid_t program)
{
    auto const deadline = std::chrono::steady_clock::now() + std::chrono::minutes(10);
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        pid_t const done = waitpid(program, &status, WNOHANG);
        if (done == program)
            return status;
        if (done < 0)
            return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(program, SIGKILL);
    waitpid(program, nullptr, 0);
    return std::nullopt;
}

std::string walk_place_name(testing::TestParamInfo<MenuWalkPlace> const& info)
{
    switch (info.param) {
    case MenuWalkPlace::Document:
        return "Document";
    case MenuWalkPlace::TableCell:
        return "TableCell";
    case MenuWalkPlace::Pdf:
        return "Pdf";
    case MenuWalkPlace::Nothing:
        return "NoDocument";
    }
    return "Unknown";
}

}

class MenuWalk : public MenusWindow, public testing::WithParamInterface<MenuWalkPlace> { };

// The walk of every menu where the user is: with a document's text, with the caret in a table
// cell (the context menu's table rows), with a PDF (its own context menu, Format and Insert
// greyed) and with no document (the start screen).
TEST_P(MenuWalk, HoveringEveryRowAndSubMenuKeepsTheProgramAlive)
{
    std::vector<std::string> const recent { recent_folder().string(), recent_file().string() };
    std::vector<std::string> arguments;
    std::string script;
    std::vector<WalkedMenu> menus;
    switch (GetParam()) {
    case MenuWalkPlace::Document:
    case MenuWalkPlace::TableCell: {
        arguments = { lease_summary().string() };
        script = "wait laid-out\n";
        menus = { walked_file_menu(recent), walked_edit_menu(), walked_view_menu, { "click-item Format", walked_rows({ "Page Setup", "Paragraph" }), "Paragraph" },
            { "click-item Insert", walked_rows(walked_insert_rows), "Section" }, walked_help_menu };
        // The title's line, or the first row's second cell.
        if (GetParam() == MenuWalkPlace::Document)
            menus.push_back(walked_context_menu(560, 176));
        else
            menus.push_back(walked_context_menu(900, 194, { "Delete Table", "Delete Row" }));
        break;
    }
    case MenuWalkPlace::Pdf:
        arguments = { own_copy("pdf/py-pdf/pdflatex-4-pages.pdf", "Exhibit A.pdf").string() };
        script = "wait page-image\n";
        menus = { walked_file_menu(recent), walked_edit_menu(), walked_view_menu, walked_help_menu, { "right-click 800 300", walked_rows({ "Highlight", "Cut", "Copy", "Paste", "Copy Formatting", "Paste Formatting" }), "Highlight" } };
        break;
    case MenuWalkPlace::Nothing:
        menus = { walked_file_menu(recent), walked_edit_menu(), walked_view_menu, walked_help_menu };
        break;
    }
    std::string const after = shot("walked.png");
    script += walk_script(menus) + "screenshot " + after + "\nclose\n";
    auto program = start(arguments, script);
    ASSERT_TRUE(program);
    auto const status = program_end_status(*program);
    ASSERT_TRUE(status) << "the walk did not end";
    ASSERT_FALSE(WIFSIGNALED(*status)) << "the program was killed by signal " << WTERMSIG(*status) << " (an abort is 6)";
    ASSERT_EQ(WEXITSTATUS(*status), 0) << "the walk stopped: a row or sub-menu was not drawn";
    EXPECT_TRUE(std::filesystem::exists(after)) << "no frame was drawn after the walk";
}

INSTANTIATE_TEST_SUITE_P(Contexts, MenuWalk, testing::Values(MenuWalkPlace::Document, MenuWalkPlace::TableCell, MenuWalkPlace::Pdf, MenuWalkPlace::Nothing), walk_place_name);

// With a menu open, a click on another menu's title opens that menu (the pointer on its way
// opens it first); a click on the title of the open menu closes it.
TEST_F(MenusWindow, AClickOnAnotherTitleOpensItsMenu)
{
    struct Title {
        char const* name;
        char const* first_row;
    };
    Title const titles[] = { { "File", "New Window" }, { "Edit", "Undo" }, { "View", "Zoom In" }, { "Format", "Page Setup" }, { "Insert", "Table" }, { "Help", "About" },
        { "Edit", "Undo" }, { "File", "New Window" } };
    // Each click comes from the window's left edge, over the menu bar, onto the title.
    std::string script = "wait laid-out\n";
    for (auto const& title : titles)
        script += std::string("click-item ") + title.name + "\npointer-item " + title.first_row + "\n";
    std::string const open = shot("open.png");
    std::string const closed = shot("closed.png");
    script += "screenshot " + open + "\nclick-item File\nwait gone New Window\nscreenshot " + closed + "\nclose\n";
    ASSERT_EQ(run(lease_summary().string(), script), 0) << "a menu did not open on its title's click, or stayed open on its own title's";
    auto const shown = picture("open.png");
    auto const gone = picture("closed.png");
    ASSERT_FALSE(shown.is_empty() || gone.is_empty());
    // File's menu drops below its title over the library panel; closed, the panel shows.
    EXPECT_GT(quarvel::test::difference(shown, gone, { 50, 50, 250, 300 }).pixels, 1000) << "the last menu was not drawn open, then closed";
}

// The language list opens with the current language in view: a language next to it, far
// down the list, is there to be clicked, and the choice is stored.
TEST_F(MenusWindow, TheLanguageListOpensAtTheCurrentLanguage)
{
    auto directory = home.path() / "data" / "com.Quarvel-Zivoz.quarvel";
    quarvel::platform::MemoryCredentialStore credentials;
    quarvel::app::SettingsFile settings(directory.string(), credentials);
    auto storage = settings.read();
    storage.language = "vi";
    settings.write(storage);
    ASSERT_EQ(run(std::vector<std::string> {}, "key Ctrl+Shift+J\nclick-item ##language\nclick-item uk\nwait gone sv\nclose\n"), 0)
        << "the list did not show the languages next to the current one";
    EXPECT_EQ(settings.read().language, std::optional<std::string>("uk"));
}

// A table put into a cell through the page's context menu fits the cell: both of its columns
// lie within the cell, so the second takes what is typed after the first and is saved with it.
TEST_F(MenusWindow, ATableInsertedInACellFitsTheCell)
{
    auto const path = lease_summary();
    // The first row's second cell, its context menu's Insert, then a row in each new column.
    std::string const script = "wait laid-out\nclick 900 194\nright-click 900 194\npointer-item Insert\nclick-item Table\nwait laid-out\n"
                               "text Left\nkey ArrowRight\ntext Right\nkey Ctrl+S\nwait laid-out\nclose\n";
    ASSERT_EQ(run(path.string(), script), 0);
    auto const saved = saved_document(path);
    auto const& body = saved.docx.document.body.children;
    auto const outer = std::find_if(body.begin(), body.end(), [](auto const& element) { return element.is(quarvel::docx::Kind::Tbl); });
    ASSERT_NE(outer, body.end());
    quarvel::docx::Tbl const* nested = nullptr;
    int64_t cell_width = 0;
    for (auto const& row : outer->as<quarvel::docx::Tbl>()->children) {
        if (auto const* tr = row.as<quarvel::docx::Tr>()) {
            for (auto const& cell : tr->children) {
                auto const* tc = cell.as<quarvel::docx::Tc>();
                if (!tc)
                    continue;
                for (auto const& child : tc->children) {
                    if (auto const* table = child.as<quarvel::docx::Tbl>()) {
                        nested = table;
                        cell_width = int64_t(tc->tc_pr()->tc_w()->width());
                    }
                }
            }
        }
    }
    ASSERT_NE(nested, nullptr) << "no table was put into the cell";
    ASSERT_NE(nested->tbl_pr()->tbl_w(), nullptr);
    EXPECT_LE(int64_t(nested->tbl_pr()->tbl_w()->width()), cell_width) << "the new table reaches past its cell";
    EXPECT_NE(saved.plain_text().find("Left\nRight\nJane Roe"), std::string::npos) << saved.plain_text();
}

// Two quick clicks on the rows of menus that stand over the page are no double-click on the
// page: the word at the caret is not selected, and the text typed next goes in beside it.
TEST_F(MenusWindow, QuickClicksOnMenuRowsOverThePageSelectNothing)
{
    auto const path = lease_summary();
    std::string const script = "wait laid-out\n"
                               "key Ctrl+Home\n"
                               "right-click-item tab Lease Summary.docx\n"
                               "click-item Pin\n"
                               "right-click-item tab Lease Summary.docx\n"
                               "click-item Unpin\n"
                               "text Q\n"
                               "key Ctrl+S\n"
                               "wait laid-out\n"
                               "close\n";
    ASSERT_EQ(run(path.string(), script), 0);
    auto const text = saved_document(path).plain_text();
    EXPECT_EQ(text.substr(0, std::min<size_t>(text.size(), 14)), "QLease Summary") << text;
}
