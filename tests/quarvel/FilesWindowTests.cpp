#include "ProgramWindowFixture.h"

#include "CursorFixture.h"
#include "docx/parts/Sections.h"
#include "support/HostileFiles.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using quarvel::platform::RgbaImage;

// Files as the user meets them in the window: opened from the Open dialog, saved under a new
// name, a matter that cannot be fetched, the tabs of two panes, a page setup over every section,
// and the messages that name them.
class FilesWindow : public quarvel::test::ProgramWindow {
protected:
    nlohmann::json stored_settings() const { return nlohmann::json::parse(quarvel::test::read_text(home.path() / "data" / "com.Quarvel-Zivoz.quarvel" / "data.json")); }

    std::string shot_step(std::string const& name) const { return "screenshot " + shot(name) + "\n"; }

    // A writable copy of a small corpus document at `path`.
    static void small_document_at(std::filesystem::path const& path)
    {
        std::filesystem::copy_file(quarvel::test::shared_corpus_file("docx/mammoth/single-paragraph.docx"), path);
        std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    }

    // A library folder of the home, made anew with a small document at each of `documents`
    // (paths inside it) and its folders.
    std::filesystem::path library_of(std::initializer_list<std::filesystem::path> documents) const
    {
        auto const library = home.path() / "library";
        std::filesystem::remove_all(library);
        std::filesystem::create_directories(library);
        for (auto const& document : documents) {
            std::filesystem::create_directories((library / document).parent_path());
            small_document_at(library / document);
        }
        return library;
    }

    // Backspace pressed `count` times.
    static std::string erased(size_t count)
    {
        std::string script;
        for (size_t i = 0; i < count; ++i)
            script += "key Backspace\n";
        return script;
    }
};

// A file picked in the Open dialog is the file on disk: Ctrl+S writes over it without asking
// where, and a later change by another program is noticed and read again.
TEST_F(FilesWindow, AFileFromTheOpenDialogSavesOverItselfAndIsWatched)
{
    auto const picked = home.path() / "picked.docx";
    small_document_at(picked);
    auto const replacement = quarvel::test::shared_corpus_file("docx/pandoc/headers.docx");
    std::string const script = "key Ctrl+O\n"
                               "wait dialog\n"
                               "wait text-field\n"
                               "text "
        + picked.string()
        + "\n"
          "key Enter\n"
          "wait no-dialog\n"
          "wait focused picked.docx\n"
          "text x\n"
          "wait laid-out\n"
          "key Ctrl+S\n"
          "wait laid-out\n"
        + shot_step("saved.png")
        + "wait status read again\n"
          "wait laid-out\n"
          "snapshot "
        + shot("shown.docx")
        + "\n"
          "close\n";
    auto program = start({}, script);
    ASSERT_TRUE(program);
    ASSERT_TRUE(quarvel::test::wait_for_file(home.path() / "saved.png"));
    // Saved over the picked file, with no Save As in between.
    EXPECT_EQ(saved_text(picked), "xWalking on imported air|");
    // Another program replaces it the way word processors save.
    auto const fresh = home.path() / "replacement.tmp";
    std::filesystem::copy_file(replacement, fresh);
    std::filesystem::rename(fresh, picked);
    ASSERT_EQ(quarvel::test::wait_for_exit(*program, std::chrono::seconds(120)), 0) << "the outside change went unnoticed";
    EXPECT_EQ(saved_text(home.path() / "shown.docx"), saved_text(replacement));
}

// Save As leaves the original file listed in the library, where it was, and lists the new file
// where it was written.
// A tab of the last run whose file was missing at the start, opened from the Open dialog once
// the file is back, is the one shown: what is typed next goes into it, not into the reopened
// document that came first.
TEST_F(FilesWindow, AFileMissingWhenTheTabsCameBackOpensInFrontLater)
{
    auto const first = home.path() / "first.docx";
    auto const missing = home.path() / "missing.docx";
    auto const last = home.path() / "last.docx";
    small_document_at(first);
    small_document_at(last);
    // The last run ended in order with the three tabs open.
    auto settings = stored_settings();
    settings["panels"] = nlohmann::json::array({ nlohmann::json::array({ first.string(), missing.string(), last.string() }) });
    settings["clean_exit"] = true;
    quarvel::test::write_text(home.path() / "data" / "com.Quarvel-Zivoz.quarvel" / "data.json", settings.dump());
    auto const reopened = home.path() / "reopened.png";
    auto const back = home.path() / "back";
    std::string const script = "wait laid-out\n"
                               "wait focused first.docx\n"
        + shot_step("reopened.png") + "wait file " + back.string()
        + "\n"
          "key Ctrl+O\n"
          "wait dialog\n"
          "wait text-field\n"
          "text "
        + missing.string()
        + "\n"
          "key Enter\n"
          "wait no-dialog\n"
          "wait focused missing.docx\n"
          "text Q\n"
          "wait laid-out\n"
          "key Ctrl+S\n"
          "wait laid-out\n"
          "close\n";
    auto program = start({}, script);
    ASSERT_TRUE(program);
    ASSERT_TRUE(quarvel::test::wait_for_file(reopened)) << "the tabs of the last run did not come back";
    small_document_at(missing);
    quarvel::test::write_text(back, "");
    ASSERT_EQ(quarvel::test::wait_for_exit(*program, std::chrono::seconds(120)), 0) << "the document opened from the dialog was not the one shown";
    EXPECT_EQ(saved_text(missing), "QWalking on imported air|");
    EXPECT_EQ(saved_text(first), "Walking on imported air|");
}

TEST_F(FilesWindow, SaveAsKeepsTheOriginalInTheLibraryAndListsTheNewFile)
{
    auto const library = home.path() / "library";
    std::filesystem::create_directories(library / "drafts");
    small_document_at(library / "original.docx");
    std::string const script = "wait library\n"
                               "click-item library original.docx\n"
                               "wait focused original.docx\n"
                               "text y\n"
                               "wait laid-out\n"
                               "key Ctrl+Shift+S\n"
                               "wait dialog\n"
                               "wait text-field\n"
        + erased(std::string("original.docx").size()) + "text drafts/renamed\n"
        + "key Enter\n"
          "wait no-dialog\n"
          "wait focused renamed.docx\n"
          "pointer-item library original.docx\n"
          "pointer-item library renamed.docx\n"
          "pointer-item folder drafts\n"
          "close\n";
    ASSERT_EQ(run(library.string(), script), 0) << "a row of the library is missing";
    EXPECT_EQ(saved_text(library / "drafts" / "renamed.docx"), "yWalking on imported air|");
    EXPECT_EQ(saved_text(library / "original.docx"), "Walking on imported air|");
}

// With no document-management service configured, Open Matter says why and leaves the
// library, its tabs and the stored folders as they were.
TEST_F(FilesWindow, AFailedOpenMatterLeavesTheLibraryAndTabsAsTheyWere)
{
    auto const library = library_of({ "brief.docx", "lease.docx" });
    std::string const script = "wait library\n"
                               "click-item library brief.docx\n"
                               "wait focused brief.docx\n"
                               "key Ctrl+Shift+M\n"
                               "wait dialog\n"
                               "click-item ##matter_client\n"
                               "text 1001\n"
                               "click-item ##matter_matter\n"
                               "text 0042\n"
                               "key Enter\n"
                               "wait no-dialog\n"
                               "wait status Sign-in failed\n"
                               "pointer-item library lease.docx\n"
                               "pointer-item tab brief.docx\n"
                               "wait focused brief.docx\n"
                               "close\n";
    ASSERT_EQ(run(library.string(), script), 0) << "the library or the tab went";
    auto const settings = stored_settings();
    EXPECT_EQ(settings["active_folder"], library.string());
    ASSERT_TRUE(settings["folders"].is_array());
    ASSERT_FALSE(settings["folders"].empty());
    EXPECT_EQ(settings["folders"][0], library.string());
    for (auto const& folder : settings["folders"])
        EXPECT_EQ(folder.get<std::string>().find("vuzo"), std::string::npos) << folder;
}

namespace {

// The line along the top of a tab its pane shows: the accent colour, or its fainter form in
// a pane without the focus.
bool is_tab_mark(std::span<uint8_t const, 4> pixel)
{
    return pixel[2] > 100 && pixel[2] > pixel[0] + 60;
}

struct MarkRun {
    int left;
    int right;
};

// The runs of tab-mark pixels along the strip's row with the most of them.
std::vector<MarkRun> tab_marks(RgbaImage const& image)
{
    std::vector<MarkRun> best;
    int best_pixels = 0;
    for (int y = 30; y < 70; ++y) {
        std::vector<MarkRun> runs;
        int pixels = 0;
        for (int x = 0; x < image.width; ++x) {
            if (!is_tab_mark(image.pixel(x, y)))
                continue;
            ++pixels;
            if (!runs.empty() && runs.back().right == x)
                runs.back().right = x + 1;
            else
                runs.push_back({ x, x + 1 });
        }
        std::erase_if(runs, [](MarkRun const& run) { return run.right - run.left < 20; });
        if (pixels > best_pixels) {
            best_pixels = pixels;
            best = runs;
        }
    }
    return best;
}

}

// Two panes: after Move Right each pane's strip marks the tab that pane shows, the pane
// without the focus too.
TEST_F(FilesWindow, EachPanesStripMarksTheTabItShows)
{
    std::vector<std::string> paths;
    // The tab the first pane shows has the longest name, so that its mark is told apart.
    for (auto const* name : { "a.docx", "b.docx", "the-long-named-one.docx", "d.docx" }) {
        small_document_at(home.path() / name);
        paths.push_back((home.path() / name).string());
    }
    std::string const script = "wait laid-out\n"
                               "click-item tab the-long-named-one.docx\n"
                               "wait focused the-long-named-one.docx\n"
                               "right-click-item tab b.docx\n"
                               "click-item Move Right\n"
                               "wait focused b.docx\n"
                               "pointer 1000 600\n"
        + shot_step("panes.png") + "close\n";
    ASSERT_EQ(run(paths, script), 0);
    auto panes = picture("panes.png");
    ASSERT_FALSE(panes.is_empty());
    auto const marks = tab_marks(panes);
    ASSERT_EQ(marks.size(), 2u) << "not one marked tab in each pane";
    // Left: the long name the first pane shows; right: b.docx, focused.
    int const left_width = marks[0].right - marks[0].left;
    int const right_width = marks[1].right - marks[1].left;
    EXPECT_GT(left_width, right_width + 60) << "the first pane marks another tab than the one it shows";
}

// "Whole document" in Page Setup changes every section of a three-section file, as saved.
TEST_F(FilesWindow, PageSetupForTheWholeDocumentSetsEverySection)
{
    auto const path = home.path() / "sections.docx";
    quarvel::test::write_text(path, quarvel::test::shared_header_package(3, 1, quarvel::test::PageSizes::OnePerSection));
    std::string const script = "wait laid-out\n"
                               "click-item Format\n"
                               "click-item Page Setup\n"
                               "wait dialog\n"
                               "click-item ##orientation\n"
                               "click-item Landscape\n"
                               "click-item ##top\n"
                               "key End\n"
        + erased(4)
        + "text 50\n"
          "click-item ##apply_to\n"
          "click-item Whole document\n"
          "click-item OK\n"
          "wait no-dialog\n"
          "wait laid-out\n"
          "key Ctrl+S\n"
          "wait laid-out\n"
          "close\n";
    ASSERT_EQ(run(path.string(), script), 0);
    auto saved = saved_document(path);
    auto sections = quarvel::docx::document_sections(saved.docx);
    ASSERT_EQ(sections.size(), 3u);
    for (size_t n = 0; n < sections.size(); ++n) {
        SCOPED_TRACE(n);
        ASSERT_TRUE(sections[n]->pg_sz() && sections[n]->pg_mar());
        EXPECT_TRUE(sections[n]->page_size().landscape);
        // The first section's page, turned.
        EXPECT_EQ(sections[n]->page_size().width, 15840u);
        EXPECT_EQ(sections[n]->page_size().height, 12250u);
        EXPECT_EQ(sections[n]->page_margins().top, 1000);
        EXPECT_EQ(sections[n]->page_margins().left, 1440u);
    }
}

// A file that does not open is named in the message by its path as a quoted string.
TEST_F(FilesWindow, TheMessageOfAFileThatDoesNotOpenQuotesItsPath)
{
    auto const path = home.path() / "a\"b.docx";
    quarvel::test::write_text(path, "not a package");
    std::string const quoted = "\"" + home.path().string() + "/a\\\"b.docx\"";
    std::string const script = "wait status ERROR: Couldn't parse document: " + quoted + "\nclose\n";
    EXPECT_EQ(run(path.string(), script), 0) << "no message naming " << quoted;
}

// Ctrl+S on a read-only file says why it cannot be saved over, and Save As waits behind that
// message: once Enter answers it, Save As shows at once, with no further key or move of the
// pointer to wake the window, also once the caret has stopped blinking (the wait is told only
// after frames the window draws by itself).
TEST_F(FilesWindow, ADialogWaitingBehindAnotherShowsOnceThatOneCloses)
{
    auto const path = home.path() / "locked.docx";
    ASSERT_FALSE(quarvel::cursor::test::make_document("<w:p><w:r><w:t>Final version</w:t></w:r></w:p>").save(path).is_error());
    std::filesystem::permissions(path, std::filesystem::perms::owner_read);
    std::string const script = "wait laid-out\n"
                               "key Ctrl+S\n"
                               "wait message read-only\n"
                               "expect-frames 1000 11\n"
                               "key Enter\n"
                               "wait dialog Save As\n"
                               "click-item Cancel\n"
                               "wait no-dialog\n"
                               "close\n";
    EXPECT_EQ(run(path.string(), script), 0);
    std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

// A dialog that waits behind another comes on screen once that one is answered, with no
// further input: every wait for a dialog holds only when the window drew it by itself.
TEST_F(FilesWindow, ADialogQueuedBehindAnotherShowsWhenThatOneIsAnswered)
{
    struct Case {
        char const* name;
        // Opened before the script, when given.
        char const* corpus_document;
        std::string script;
        char const* saved_name;
    };
    std::string const closing_target = (home.path() / "closing.docx").string();
    Case const cases[] = {
        { "a converted document saved: the message, then Save As", "doc/poi/footnote.doc",
            "wait laid-out\ntext x\nwait laid-out\nkey Ctrl+S\nwait dialog Save\nkey Enter\nwait dialog Save As\nkey Enter\nwait no-dialog\nwait laid-out\nclose\n",
            "footnote.docx" },
        { "a new document saved from the close question", nullptr,
            "key Ctrl+N\nwait laid-out\ntext x\nwait laid-out\nclose\nwait dialog Close Quarvel\nclick-item Save\nwait dialog Save As\nclick-item ##path\nkey Ctrl+A\ntext "
                + closing_target + "\nkey Enter\n",
            "closing.docx" },
    };
    for (auto const& entry : cases) {
        SCOPED_TRACE(entry.name);
        std::vector<std::string> arguments;
        if (entry.corpus_document)
            arguments.push_back(own_copy(entry.corpus_document).string());
        ASSERT_EQ(run(arguments, entry.script), 0);
        auto const saved = home.path() / entry.saved_name;
        ASSERT_TRUE(std::filesystem::exists(saved));
        EXPECT_TRUE(saved_text(saved).starts_with("x")) << saved_text(saved);
    }
}

// An open document renamed in the library, or cut and pasted into another of its folders, is
// reopened from its new file at the next start: the settings file names where it went.
TEST_F(FilesWindow, ADocumentRenamedOrMovedInTheLibraryComesBackFromItsNewFile)
{
    struct Case {
        char const* name;
        std::string steps;
        std::filesystem::path moved_to;
        // The tabs stored: the moved document where it went, beside the one opened to paste.
        nlohmann::json stored;
    };
    auto const library = home.path() / "library";
    std::vector<Case> const cases {
        { "rename",
            "right-click-item library brief.docx\n"
            "click-item Rename...\n"
            "wait text-field\n"
            "key Ctrl+A\n"
            "text renamed.docx\n"
            "key Enter\n"
            "pointer-item library renamed.docx\n",
            library / "renamed.docx", nlohmann::json::array({ nlohmann::json::array({ (library / "renamed.docx").string() }) }) },
        // The menu with Paste is that of a document read: the one in the other folder is opened.
        { "cut and paste",
            "click-item library lease.docx\n"
            "wait focused lease.docx\n"
            "right-click-item library brief.docx\n"
            "click-item Cut\n"
            "right-click-item library lease.docx\n"
            "click-item Paste\n"
            "wait file "
                + (library / "drafts" / "brief.docx").string() + "\n",
            library / "drafts" / "brief.docx", 
            nlohmann::json::array({ nlohmann::json::array({ (library / "drafts" / "brief.docx").string(), (library / "drafts" / "lease.docx").string() }) }) },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        library_of({ "brief.docx", "drafts/lease.docx" });
        std::string const script = "wait library\n"
                                   "click-item library brief.docx\n"
                                   "wait focused brief.docx\n"
                                   "wait laid-out\n"
            + c.steps + "wait laid-out\nclose\n";
        ASSERT_EQ(run(library.string(), script), 0);
        ASSERT_TRUE(std::filesystem::exists(c.moved_to));
        auto const panels = stored_settings()["panels"];
        EXPECT_EQ(panels, c.stored) << "the stored tabs are not the documents' files";
    }
}

// A document deleted from the library while open leaves the stored tabs with it: the next start
// does not look for its file.
TEST_F(FilesWindow, ADocumentDeletedInTheLibraryLeavesTheStoredTabs)
{
    auto const library = library_of({ "brief.docx", "lease.docx" });
    std::string const script = "wait library\n"
                               "click-item library brief.docx\n"
                               "wait focused brief.docx\n"
                               "wait laid-out\n"
                               "click-item library lease.docx\n"
                               "wait focused lease.docx\n"
                               "wait laid-out\n"
                               "right-click-item library brief.docx\n"
                               "click-item Delete\n"
                               "wait dialog\n"
                               "click-item OK\n"
                               "wait no-dialog\n"
                               "wait laid-out\n"
                               "close\n";
    ASSERT_EQ(run(library.string(), script), 0);
    ASSERT_FALSE(std::filesystem::exists(library / "brief.docx")) << "the document was not deleted";
    EXPECT_EQ(stored_settings()["panels"], nlohmann::json::array({ nlohmann::json::array({ (library / "lease.docx").string() }) })) << "the deleted document's tab is stored";
}

// Open Folder closes the tabs of the library before it: the next start brings the new library
// without them.
TEST_F(FilesWindow, TheTabsOfALibraryLeftForAnotherAreNotStored)
{
    auto const first = home.path() / "first";
    auto const second = home.path() / "second";
    std::filesystem::create_directories(first);
    std::filesystem::create_directories(second);
    small_document_at(first / "brief.docx");
    small_document_at(second / "lease.docx");
    std::string const script = "wait library\n"
                               "click-item library brief.docx\n"
                               "wait focused brief.docx\n"
                               "wait laid-out\n"
                               "key Ctrl+Shift+O\n"
                               "wait dialog\n"
                               "wait text-field\n"
                               "key Ctrl+A\n"
                               "text "
        + second.string()
        + "\n"
          "key Enter\n"
          "wait no-dialog\n"
          "wait library\n"
          "pointer-item library lease.docx\n"
          "close\n";
    ASSERT_EQ(run(first.string(), script), 0);
    auto const stored = stored_settings();
    EXPECT_EQ(stored["active_folder"], second.string());
    EXPECT_EQ(stored["panels"].dump().find("brief.docx"), std::string::npos) << "a tab of the library left is stored: " << stored["panels"].dump();
}
