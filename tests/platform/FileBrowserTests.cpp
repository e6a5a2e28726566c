#include "platform/FileBrowser.h"

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include <gtest/gtest.h>

using quarvel::platform::FileBrowser;
using quarvel::platform::FileFilter;
namespace fs = std::filesystem;

namespace {

using Entries = std::vector<FileBrowser::Entry>;
using Paths = std::vector<std::string>;

class Tree {
public:
    Tree()
    {
        fs::remove_all(m_root);
        fs::create_directories(m_root);
        for (auto name : { "b.docx", "A.pdf", "c.DOCX", "notes.txt", ".hidden.docx" })
            std::ofstream(m_root / name) << "x";
        for (auto name : { "zeta", "Alpha", ".git" })
            fs::create_directory(m_root / name);
        std::ofstream(m_root / "Alpha" / "inner.docx") << "x";
    }
    ~Tree() { fs::remove_all(m_root); }
    std::string path(std::string const& name = {}) const { return name.empty() ? m_root.string() : (m_root / name).string(); }

private:
    fs::path m_root { fs::temp_directory_path() / ("quarvel-browser-" + std::to_string(::getpid())) };
};

}

TEST(FileBrowser, FoldersFirstThenFilesByNameWithoutHiddenOnes)
{
    Tree tree;
    FileBrowser open(FileBrowser::Mode::OpenFiles, tree.path());
    EXPECT_EQ(open.entries(), (Entries { { "Alpha", true }, { "zeta", true }, { "A.pdf", false }, { "b.docx", false }, { "c.DOCX", false }, { "notes.txt", false } }));

    // Saving shows the filter's files only; a folder picker folders only.
    FileBrowser save(FileBrowser::Mode::SaveFile, tree.path(), FileFilter { "Word Document", { "docx" } }, "new.docx");
    EXPECT_EQ(save.entries(), (Entries { { "Alpha", true }, { "zeta", true }, { "b.docx", false }, { "c.DOCX", false } }));
    FileBrowser folders(FileBrowser::Mode::PickFolder, tree.path());
    EXPECT_EQ(folders.entries(), (Entries { { "Alpha", true }, { "zeta", true } }));
}

TEST(FileBrowser, SeveralFilesWithCtrlAndShift)
{
    Tree tree;
    FileBrowser browser(FileBrowser::Mode::OpenFiles, tree.path());
    browser.click(2, FileBrowser::Click::Replace);
    browser.click(4, FileBrowser::Click::Toggle);
    EXPECT_EQ(browser.accept(), (Paths { tree.path("A.pdf"), tree.path("c.DOCX") }));
    browser.click(4, FileBrowser::Click::Toggle);
    browser.click(5, FileBrowser::Click::Range);
    EXPECT_EQ(browser.accept(), (Paths { tree.path("c.DOCX"), tree.path("notes.txt") })) << "the range starts at the last clicked";
    browser.click(2, FileBrowser::Click::Replace);
    browser.click(4, FileBrowser::Click::Range);
    EXPECT_EQ(browser.accept(), (Paths { tree.path("A.pdf"), tree.path("b.docx"), tree.path("c.DOCX") }));
    EXPECT_EQ(browser.field, "c.DOCX");
}

TEST(FileBrowser, ThePathFieldOpensAFileOrEntersAFolder)
{
    Tree tree;
    FileBrowser browser(FileBrowser::Mode::OpenFiles, tree.path());
    EXPECT_EQ(browser.accept(), std::nullopt) << "nothing chosen";
    browser.field = "Alpha";
    EXPECT_EQ(browser.accept(), std::nullopt);
    EXPECT_EQ(browser.folder(), tree.path("Alpha"));
    EXPECT_EQ(browser.entries(), (Entries { { "inner.docx", false } }));
    browser.field = "inner.docx";
    EXPECT_EQ(browser.accept(), (Paths { tree.path("Alpha") + "/inner.docx" }));
    browser.field = "/elsewhere/x.docx";
    EXPECT_EQ(browser.accept(), (Paths { "/elsewhere/x.docx" }));
    browser.go_up();
    EXPECT_EQ(browser.folder(), tree.path());
}

TEST(FileBrowser, SavingKeepsTheNameAcrossFolders)
{
    Tree tree;
    FileBrowser browser(FileBrowser::Mode::SaveFile, tree.path(), FileFilter { "Word Document", { "docx" } }, "contract.docx");
    browser.enter_entry(0);
    EXPECT_EQ(browser.folder(), tree.path("Alpha"));
    EXPECT_EQ(browser.field, "contract.docx");
    EXPECT_EQ(browser.accept(), (Paths { tree.path("Alpha") + "/contract.docx" }));
    // Clicking a file takes its name; clicking a folder keeps the typed one.
    browser.go_up();
    browser.click(3, FileBrowser::Click::Toggle);
    EXPECT_EQ(browser.field, "c.DOCX");
    browser.click(1, FileBrowser::Click::Replace);
    EXPECT_EQ(browser.field, "c.DOCX");
}

TEST(FileBrowser, AFolderPickerGivesTheChosenOrTheShownFolder)
{
    Tree tree;
    FileBrowser browser(FileBrowser::Mode::PickFolder, tree.path());
    EXPECT_EQ(browser.accept(), (Paths { tree.path() }));
    browser.click(1, FileBrowser::Click::Replace);
    EXPECT_EQ(browser.accept(), (Paths { tree.path("zeta") }));
    browser.enter(tree.path("b.docx"));
    EXPECT_EQ(browser.folder(), tree.path()) << "a file is no folder to enter";
}
