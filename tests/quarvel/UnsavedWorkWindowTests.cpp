#include "ProgramWindowFixture.h"

#include "quarvel/panels/AssistantSettings.h"
#include "support/ChatStubs.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using quarvel::platform::RgbaImage;
using quarvel::test::Box;
using quarvel::test::count_in;
using quarvel::test::is_gold;
using quarvel::test::is_red;
using quarvel::test::is_ink;
using quarvel::test::difference;

// The program's own keys, dialogs and files where a user's work could be lost.
class UnsavedWorkWindow : public quarvel::test::ProgramWindow {
protected:
    // The panes the program stored when it ended, as paths.
    std::vector<std::vector<std::string>> stored_panes() const
    {
        auto settings = nlohmann::json::parse(quarvel::test::read_text(home.path() / "data" / "com.Quarvel-Zivoz.quarvel" / "data.json"));
        std::vector<std::vector<std::string>> panes;
        for (auto const& pane : settings["panels"]) {
            auto& paths = panes.emplace_back();
            for (auto const& path : pane)
                paths.push_back(path.is_string() ? path.get<std::string>() : std::string());
        }
        return panes;
    }

    // Types each character of `text` as a key of its own, in frames of their own.
    static std::string typed(std::string_view text)
    {
        std::string script;
        for (char c : text)
            script += std::string("text ") + c + "\n";
        return script;
    }

    std::string shot_step(std::string const& name) const { return "screenshot " + shot(name) + "\n"; }

    // The assistant talks to a stub provider on a loopback port, as a user would set it up.
    void use_provider(quarvel::test::LoopbackHttpServer const& server)
    {
        auto directory = home.path() / "data" / "com.Quarvel-Zivoz.quarvel";
        quarvel::platform::MemoryCredentialStore credentials;
        quarvel::app::SettingsFile settings(directory.string(), credentials);
        auto storage = settings.read();
        quarvel::test::write_text(home.path() / "token", "sk-test\n");
        storage.provider = quarvel::app::provider_presets()[5];
        storage.provider.configuration.url = server.origin() + "/v1/chat/completions";
        storage.provider.configuration.model = "stub";
        storage.provider.configuration.location = quarvel::assistant::TokenLocation::file((home.path() / "token").string());
        settings.write(storage);
    }

    // Backspace pressed `count` times: a field's proposed text erased.
    static std::string erased(size_t count)
    {
        std::string script;
        for (size_t i = 0; i < count; ++i)
            script += "key Backspace\n";
        return script;
    }
};

namespace {

// The tab strip right of the library panel, and the page area under it.
constexpr Box tab_strip { 380, 44, 1280, 78 };
constexpr Box page_area { 380, 80, 1280, 700 };

}

// A run of typing in one place undoes in one step; moving the caret starts another.
TEST_F(UnsavedWorkWindow, TypingIsUndoneOneRunAtATime)
{
    auto copy = own_copy("docx/mammoth/single-paragraph.docx");
    std::string const script = "wait laid-out\n" + typed("Deal") + "key End\n" + typed("XY")
        + "key Ctrl+Z\n"
          "wait laid-out\n"
          "key Ctrl+Z\n"
          "wait laid-out\n"
          "text !\n"
          "wait laid-out\n"
          "key Ctrl+S\n"
          "wait laid-out\n"
          "close\n";
    ASSERT_EQ(run(copy.string(), script), 0);
    // "XY" went with the first Ctrl+Z and "Deal" with the second; the caret went back to where
    // "Deal" was typed.
    EXPECT_EQ(saved_text(copy), "!Walking on imported air|");
}

// The gold name and its "M" stand for unsaved changes: a save takes them away.
TEST_F(UnsavedWorkWindow, TheGoldMarkGoesOnceTheDocumentIsSaved)
{
    auto copy = own_copy("docx/mammoth/single-paragraph.docx");
    std::string const script = "wait laid-out\n"
                               "text x\n"
                               "wait laid-out\n"
        + shot_step("typed.png")
        + "key Ctrl+S\n"
          "wait laid-out\n"
        + shot_step("saved.png") + "close\n";
    ASSERT_EQ(run(copy.string(), script), 0);
    auto typed = picture("typed.png");
    auto saved = picture("saved.png");
    ASSERT_FALSE(typed.is_empty() || saved.is_empty());
    EXPECT_GT(count_in(typed, tab_strip, is_gold), 40) << "no gold name after typing";
    EXPECT_EQ(count_in(saved, tab_strip, is_gold), 0) << "the gold name stayed after the save";
    EXPECT_EQ(saved_text(copy), "xWalking on imported air|");
}

// Files given on the command line open in that order, whatever order they load in, and the
// first given is shown.
TEST_F(UnsavedWorkWindow, CommandLineFilesOpenInTheOrderGiven)
{
    // The first is large and loads last.
    std::vector<std::string> const files {
        quarvel::test::shared_corpus_file("docx/poi/bug65649.docx").string(),
        quarvel::test::shared_corpus_file("docx/mammoth/single-paragraph.docx").string(),
        quarvel::test::shared_corpus_file("docx/pandoc/headers.docx").string(),
    };
    ASSERT_EQ(run(files, "wait laid-out\n" + shot_step("opened.png") + "close\n"), 0);
    EXPECT_EQ(stored_panes(), (std::vector<std::vector<std::string>> { files }));
    auto opened = picture("opened.png");
    ASSERT_FALSE(opened.is_empty());
    // The agreement's first page is full of text; the others hold a few lines.
    EXPECT_GT(count_in(opened, page_area, is_ink), 20000) << "the first file given is not the one shown";
}

// The same for files of the folder given with them, which open as documents of its library.
TEST_F(UnsavedWorkWindow, FilesOfTheLibraryGivenOnTheCommandLineOpenInTheOrderGiven)
{
    auto const library = home.path() / "library";
    std::filesystem::create_directories(library);
    std::vector<std::string> files;
    for (auto const* name : { "docx/poi/bug65649.docx", "docx/mammoth/single-paragraph.docx", "docx/pandoc/headers.docx" }) {
        auto const source = quarvel::test::shared_corpus_file(name);
        auto const copy = library / source.filename();
        std::filesystem::copy_file(source, copy);
        files.push_back(copy.string());
    }
    std::vector<std::string> arguments { library.string() };
    arguments.insert(arguments.end(), files.begin(), files.end());
    ASSERT_EQ(run(arguments, "wait laid-out\n" + shot_step("opened.png") + "close\n"), 0);
    EXPECT_EQ(stored_panes(), (std::vector<std::vector<std::string>> { files }));
    auto opened = picture("opened.png");
    ASSERT_FALSE(opened.is_empty());
    EXPECT_GT(count_in(opened, page_area, is_ink), 20000) << "the first file given is not the one shown";
}

namespace {

// The status bar along the bottom of the window.
Box status_bar(RgbaImage const& image)
{
    return { 0, image.height - 26, image.width, image.height };
}

}

// A failure stays in the status bar until the next action succeeds, then goes.
TEST_F(UnsavedWorkWindow, AFailureLeavesTheStatusBarAfterTheNextActionSucceeds)
{
    auto copy = own_copy("docx/mammoth/single-paragraph.docx");
    auto const broken = home.path() / "broken.docx";
    quarvel::test::write_text(broken, "not a package");
    std::string const script = "wait laid-out\n"
                               "wait status Couldn't parse document\n"
        + shot_step("failed.png")
        + "text x\n"
          "wait laid-out\n"
        + shot_step("typed.png")
        + "key Ctrl+S\n"
          "wait laid-out\n"
          "close\n";
    ASSERT_EQ(run({ copy.string(), broken.string() }, script), 0);
    auto failed = picture("failed.png");
    auto typed = picture("typed.png");
    ASSERT_FALSE(failed.is_empty() || typed.is_empty());
    EXPECT_GT(count_in(failed, status_bar(failed), is_red), 30) << "the failure is not shown";
    EXPECT_EQ(count_in(typed, status_bar(typed), is_red), 0) << "the failure stayed after typing";
    EXPECT_EQ(saved_text(copy), "xWalking on imported air|");
}

// Save on a read-only file says why, then Save As starts in the document's own folder.
TEST_F(UnsavedWorkWindow, SavingAReadOnlyFileSaysWhyAndSaveAsStartsInItsFolder)
{
    auto copy = own_copy("docx/mammoth/single-paragraph.docx");
    std::filesystem::permissions(copy, std::filesystem::perms::owner_read);
    std::string const original = quarvel::test::read_text(copy);
    std::string const script = "wait laid-out\n"
                               "key Ctrl+S\n"
                               "wait dialog\n"
        + shot_step("told.png")
        + "key Enter\n"
          "wait dialog\n"
          "wait text-field\n"
        + shot_step("save-as.png")
        + erased(std::string("single-paragraph.docx").size()) + "text kept copy\n"
          "key Enter\n"
          "wait no-dialog\n"
          "close\n";
    ASSERT_EQ(run(copy.string(), script), 0);
    auto told = picture("told.png");
    auto save_as = picture("save-as.png");
    ASSERT_FALSE(told.is_empty() || save_as.is_empty());
    EXPECT_GT(difference(told, save_as, { 0, 0, told.width, told.height }).pixels, 2000) << "Save As came without the reason";
    EXPECT_EQ(quarvel::test::read_text(copy), original);
    auto const written = home.path() / "kept copy.docx";
    ASSERT_TRUE(std::filesystem::exists(written)) << "Save As did not start in the document's folder";
    EXPECT_EQ(saved_text(written), "Walking on imported air|");
}

// Open starts in the focused document's folder: a name alone opens the file beside it.
TEST_F(UnsavedWorkWindow, OpenStartsInTheFocusedDocumentsFolder)
{
    auto copy = own_copy("docx/mammoth/single-paragraph.docx");
    auto beside = home.path() / "beside.docx";
    std::filesystem::copy_file(quarvel::test::shared_corpus_file("docx/pandoc/headers.docx"), beside);
    std::string const script = "wait laid-out\n"
                               "key Ctrl+O\n"
                               "wait dialog\n"
                               "wait text-field\n"
                               "text beside.docx\n"
                               "key Enter\n"
                               "wait no-dialog\n"
                               "wait laid-out\n"
                               "close\n";
    ASSERT_EQ(run(copy.string(), script), 0);
    EXPECT_EQ(stored_panes(), (std::vector<std::vector<std::string>> { { copy.string(), beside.string() } }));
}

namespace {

// Replaces a file the way other programs save: a new file renamed over the old.
void replace_on_disk(std::filesystem::path const& path, std::filesystem::path const& with)
{
    auto const fresh = path.parent_path() / "replacement.tmp";
    std::filesystem::copy_file(with, fresh);
    std::filesystem::permissions(fresh, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    std::filesystem::rename(fresh, path);
}

}

// Another program replaces the file of a document without unsaved edits: it is read again.
TEST_F(UnsavedWorkWindow, AFileReplacedOnDiskIsReadAgainWhenItHasNoUnsavedEdits)
{
    auto copy = own_copy("docx/mammoth/single-paragraph.docx");
    auto const replacement = quarvel::test::shared_corpus_file("docx/pandoc/headers.docx");
    std::string const script = "wait laid-out\n" + shot_step("before.png")
        + "wait status read again\n"
          "wait laid-out\n"
        + shot_step("after.png")
        + "key Ctrl+S\n"
          "wait laid-out\n"
          "close\n";
    auto program = start({ copy.string() }, script);
    ASSERT_TRUE(program);
    ASSERT_TRUE(quarvel::test::wait_for_file(home.path() / "before.png"));
    replace_on_disk(copy, replacement);
    ASSERT_EQ(quarvel::test::wait_for_exit(*program, std::chrono::seconds(120)), 0);
    auto before = picture("before.png");
    auto after = picture("after.png");
    ASSERT_FALSE(before.is_empty() || after.is_empty());
    EXPECT_GT(difference(before, after, page_area).pixels, 500) << "the page still shows the old content";
    // What the window holds and saves is the new file's content.
    EXPECT_EQ(saved_text(copy), saved_text(replacement));
}

// Replaced under unsaved edits, the user is asked; keeping them, Save then asks before it
// writes over the other program's file, and Overwrite leaves nothing unsaved.
TEST_F(UnsavedWorkWindow, AFileReplacedUnderUnsavedEditsAsksAndOverwriteClearsTheMark)
{
    auto copy = own_copy("docx/mammoth/single-paragraph.docx");
    std::string const script = "wait laid-out\n"
                               "text x\n"
                               "wait laid-out\n"
        + shot_step("edited.png")
        + "wait dialog\n"
        + shot_step("asked.png")
        + "key Escape\n"
          "wait no-dialog\n"
          "key Ctrl+S\n"
          "wait dialog\n"
          "key Enter\n"
          "wait no-dialog\n"
          "wait laid-out\n"
        + shot_step("saved.png") + "close\n";
    auto program = start({ copy.string() }, script);
    ASSERT_TRUE(program);
    ASSERT_TRUE(quarvel::test::wait_for_file(home.path() / "edited.png"));
    replace_on_disk(copy, quarvel::test::shared_corpus_file("docx/pandoc/headers.docx"));
    ASSERT_EQ(quarvel::test::wait_for_exit(*program, std::chrono::seconds(120)), 0);
    auto edited = picture("edited.png");
    auto asked = picture("asked.png");
    auto saved = picture("saved.png");
    ASSERT_FALSE(edited.is_empty() || asked.is_empty() || saved.is_empty());
    EXPECT_GT(difference(edited, asked, { 0, 0, edited.width, edited.height }).pixels, 2000) << "no question";
    EXPECT_EQ(saved_text(copy), "xWalking on imported air|");
    EXPECT_GT(count_in(edited, tab_strip, is_gold), 40);
    EXPECT_EQ(count_in(saved, tab_strip, is_gold), 0) << "the mark stayed after Overwrite";
}

// A link to a file outside the folder planted in the document's place while it is open:
// Keep Mine, Save, Overwrite replace the link with the document; the question names where the
// link leads, and the file there is never written.
TEST_F(UnsavedWorkWindow, OverwriteReplacesALinkPlantedInTheFilesPlaceAndNeverWritesThroughIt)
{
    std::filesystem::create_directories(home.path() / "matter");
    std::filesystem::create_directories(home.path() / "outside");
    auto copy = own_copy("docx/mammoth/single-paragraph.docx", "matter/doc.docx");
    auto const victim = home.path() / "outside" / "victim.docx";
    std::filesystem::copy_file(quarvel::test::shared_corpus_file("docx/pandoc/headers.docx"), victim);
    std::filesystem::permissions(victim, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    std::string const theirs = quarvel::test::read_text(victim);
    std::string const script = "wait laid-out\n"
                               "text x\n"
                               "wait laid-out\n"
        + shot_step("edited.png")
        + "wait dialog File changed\n"
          "click-item Keep Mine\n"
          "wait no-dialog\n"
          "key Ctrl+S\n"
          "wait dialog Save\n"
          "wait message victim.docx\n"
          "click-item Overwrite\n"
          "wait no-dialog\n"
          "wait laid-out\n"
          "close\n";
    auto program = start({ copy.string() }, script);
    ASSERT_TRUE(program);
    ASSERT_TRUE(quarvel::test::wait_for_file(home.path() / "edited.png"));
    std::filesystem::remove(copy);
    std::filesystem::create_symlink("../outside/victim.docx", copy);
    ASSERT_EQ(quarvel::test::wait_for_exit(*program, std::chrono::seconds(120)), 0);
    EXPECT_EQ(quarvel::test::read_text(victim), theirs) << "the save wrote through the link";
    EXPECT_FALSE(std::filesystem::is_symlink(copy));
    EXPECT_EQ(saved_text(copy), "xWalking on imported air|");
}

// Deleted on disk, the document stays open with its content as unsaved, and Save writes it
// anew.
TEST_F(UnsavedWorkWindow, AFileDeletedOnDiskStaysOpenAsUnsaved)
{
    auto copy = own_copy("docx/mammoth/single-paragraph.docx");
    auto const again = home.path() / "again.docx";
    std::string const script = "wait laid-out\n" + shot_step("opened.png")
        + "wait dialog\n"
        + shot_step("told.png")
        + "key Enter\n"
          "wait no-dialog\n"
          "wait laid-out\n"
        + shot_step("kept.png")
        + "key Ctrl+S\n"
          "wait dialog\n"
          "wait text-field\n"
        + erased(std::string("single-paragraph.docx").size()) + "text " + again.string() + "\n"
        + "key Enter\n"
          "wait no-dialog\n"
          "close\n";
    auto program = start({ copy.string() }, script);
    ASSERT_TRUE(program);
    ASSERT_TRUE(quarvel::test::wait_for_file(home.path() / "opened.png"));
    std::filesystem::remove(copy);
    ASSERT_EQ(quarvel::test::wait_for_exit(*program, std::chrono::seconds(120)), 0);
    auto opened = picture("opened.png");
    auto told = picture("told.png");
    auto kept = picture("kept.png");
    ASSERT_FALSE(opened.is_empty() || told.is_empty() || kept.is_empty());
    EXPECT_GT(difference(opened, told, { 0, 0, opened.width, opened.height }).pixels, 2000) << "nobody was told";
    EXPECT_GT(count_in(kept, tab_strip, is_gold), 40) << "not marked unsaved";
    EXPECT_LT(difference(opened, kept, page_area).pixels, 50) << "the content went";
    EXPECT_EQ(saved_text(again), "Walking on imported air|");
}

namespace {

// The library document's menu, and its Delete entry.
constexpr char const* library_delete = "right-click-item library Contract.docx\n"
                                       "click-item Delete\n";

}

// Deleting a document with unsaved edits from the library asks about the edits first; saved,
// they are in the backup, and the status bar tells where it is.
TEST_F(UnsavedWorkWindow, ALibraryDeleteAsksAboutUnsavedEditsAndTellsWhereTheBackupIs)
{
    auto const library = home.path() / "library";
    std::filesystem::create_directories(library);
    auto const document = library / "Contract.docx";
    std::filesystem::copy_file(quarvel::test::shared_corpus_file("docx/mammoth/single-paragraph.docx"), document);
    std::filesystem::permissions(document, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    std::string const script = "wait laid-out\n"
                               "text x\n"
                               "wait laid-out\n"
        + std::string(library_delete) + "wait dialog\n" + shot_step("unsaved.png")
        + "key Enter\n"
          "wait dialog\n"
        + shot_step("delete.png")
        + "key Enter\n"
          "wait no-dialog\n"
          "wait status A backup copy is kept at\n"
        + shot_step("deleted.png") + "close\n";
    ASSERT_EQ(run({ library.string(), document.string() }, script), 0);
    auto unsaved = picture("unsaved.png");
    auto deleted = picture("delete.png");
    ASSERT_FALSE(unsaved.is_empty() || deleted.is_empty());
    // Two questions: the unsaved edits, then the deletion.
    EXPECT_GT(difference(unsaved, deleted, { 0, 0, unsaved.width, unsaved.height }).pixels, 300);
    EXPECT_FALSE(std::filesystem::exists(document));
    // The saved edits are in the backup.
    std::vector<std::string> backed_up;
    for (auto const& entry : std::filesystem::directory_iterator(home.path() / "data" / "com.Quarvel-Zivoz.quarvel" / "backups"))
        backed_up.push_back(saved_text(entry.path()));
    EXPECT_EQ(backed_up, (std::vector<std::string> { "xWalking on imported air|" }));
}

// A read-only file is not deleted: the user is told, and the file and its tab stay.
TEST_F(UnsavedWorkWindow, ALibraryDeleteOfAReadOnlyFileSaysWhyAndKeepsIt)
{
    auto const library = home.path() / "library";
    std::filesystem::create_directories(library);
    auto const document = library / "Contract.docx";
    std::filesystem::copy_file(quarvel::test::shared_corpus_file("docx/mammoth/single-paragraph.docx"), document);
    std::filesystem::permissions(document, std::filesystem::perms::owner_read);
    std::string const script = "wait laid-out\n" + std::string(library_delete)
        + "wait dialog\n"
          "key Enter\n"
          "wait dialog\n"
        + shot_step("refused.png")
        + "key Enter\n"
          "wait no-dialog\n"
          "wait status read-only\n"
          "close\n";
    ASSERT_EQ(run({ library.string(), document.string() }, script), 0);
    EXPECT_FALSE(picture("refused.png").is_empty());
    EXPECT_EQ(saved_text(document), "Walking on imported air|");
    EXPECT_EQ(stored_panes(), (std::vector<std::vector<std::string>> { { document.string() } }));
}

namespace {

// The box of the pixels that differ between two pictures.
Box changed_box(RgbaImage const& a, RgbaImage const& b)
{
    Box box { a.width, a.height, 0, 0 };
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
            auto p = a.pixel(x, y);
            auto q = b.pixel(x, y);
            if (p[0] != q[0] || p[1] != q[1] || p[2] != q[2]) {
                box.left = std::min(box.left, x);
                box.top = std::min(box.top, y);
                box.right = std::max(box.right, x + 1);
                box.bottom = std::max(box.bottom, y + 1);
            }
        }
    }
    return box;
}

// The rightmost column inside the box (its outline left out) with a pixel unlike the box's
// fill, taken just inside its bottom left corner.
int rightmost_ink(RgbaImage const& image, Box box)
{
    auto fill = image.pixel(box.left + 2, box.bottom - 3);
    for (int x = box.right - 2; x > box.left; --x) {
        for (int y = box.top; y < box.bottom; ++y) {
            auto p = image.pixel(x, y);
            if (std::abs(int(p[0]) - int(fill[0])) + std::abs(int(p[1]) - int(fill[1])) + std::abs(int(p[2]) - int(fill[2])) > 60)
                return x;
        }
    }
    return box.left;
}

}

// The tab menu of the last tab offers no Move Right, and its shortcuts are drawn whole.
TEST_F(UnsavedWorkWindow, TheLastTabsMenuHasNoMoveRightAndShowsItsShortcutsWhole)
{
    auto a = home.path() / "a.docx";
    auto b = home.path() / "b.docx";
    for (auto const& path : { a, b })
        std::filesystem::copy_file(quarvel::test::shared_corpus_file("docx/mammoth/single-paragraph.docx"), path);
    // The tabs "a.docx" and "b.docx" side by side; each menu opens at the pointer, which then
    // moves off it so that no row is lit.
    std::string const script = "wait laid-out\n" + shot_step("none.png")
        + "right-click-item tab a.docx\n"
          "pointer 1000 600\n"
        + shot_step("first.png")
        + "key Escape\n"
          "right-click-item tab b.docx\n"
          "pointer 1000 600\n"
        + shot_step("last.png")
        + "key Escape\n"
          "close\n";
    ASSERT_EQ(run({ a.string(), b.string() }, script), 0);
    auto none = picture("none.png");
    auto first = picture("first.png");
    auto last = picture("last.png");
    ASSERT_FALSE(none.is_empty() || first.is_empty() || last.is_empty());
    Box const first_menu = changed_box(none, first);
    Box const last_menu = changed_box(none, last);
    ASSERT_FALSE(first_menu.is_empty() || last_menu.is_empty());
    // One row fewer.
    int const rows_apart = (first_menu.bottom - first_menu.top) - (last_menu.bottom - last_menu.top);
    EXPECT_GE(rows_apart, 15) << "the last tab's menu is as long as the first's";
    EXPECT_LE(rows_apart, 30);
    // "Ctrl+F4" ends inside the menu's margin: Close is the second row of the last tab's menu.
    Box const close_row { last_menu.left, last_menu.top + 24, last_menu.right, last_menu.top + 44 };
    EXPECT_GE(last_menu.right - rightmost_ink(last, close_row), 5) << "the shortcut runs into the menu's edge";
}

namespace {

// The white page sheets across the page area at one height, counted left to right: one per
// pane that shows a document.
int sheets_across(RgbaImage const& image, int y)
{
    int sheets = 0;
    bool in_sheet = false;
    for (int x = page_area.left; x < page_area.right; ++x) {
        auto p = image.pixel(x, y);
        bool const white = p[0] == 255 && p[1] == 255 && p[2] == 255;
        sheets += white && !in_sheet ? 1 : 0;
        in_sheet = white;
    }
    return sheets;
}

}

// A document the assistant creates lives only in memory: closing it asks first, and Save
// writes it where the user says.
TEST_F(UnsavedWorkWindow, ADocumentTheAssistantCreatedAsksBeforeItCloses)
{
    quarvel::test::LoopbackHttpServer server(quarvel::test::LoopbackHttpServer::scripted({
        quarvel::test::chat_tool_call("c1", "create_document", R"({"filename":"draft.docx","paragraphs":["First clause.","Second clause."]})"),
        quarvel::test::chat_answer("Created."),
    }));
    use_provider(server);
    auto const target = home.path() / "kept draft";
    std::string const script = "key Ctrl+Shift+K\n"
                               "wait text-field\n"
                               "text Draft two clauses\n"
                               "key Enter\n"
                               "wait assistant-answer\n"
                               "wait laid-out\n"
        + shot_step("created.png")
        + "key Ctrl+F4\n"
          "wait dialog\n"
        + shot_step("asked.png")
        + "key Escape\n"
          "wait no-dialog\n"
          "key Ctrl+S\n"
          "wait dialog\n"
          "wait text-field\n"
        + erased(std::string("draft.docx").size()) + "text " + target.string() + "\n"
        + "key Enter\n"
          "wait no-dialog\n"
          "close\n";
    ASSERT_EQ(run(std::vector<std::string> {}, script), 0);
    auto created = picture("created.png");
    auto asked = picture("asked.png");
    ASSERT_FALSE(created.is_empty() || asked.is_empty());
    EXPECT_GT(count_in(created, tab_strip, is_gold), 40) << "the new document is not marked unsaved";
    EXPECT_EQ(saved_text(home.path() / "kept draft.docx"), "First clause.|Second clause.|");
}

// Two turns that edit a document share one redline pane; undoing their edits closes it.
TEST_F(UnsavedWorkWindow, AssistantEditsShareOneRedlinePaneThatGoesWithTheirUndo)
{
    auto edit = [](std::string id, std::string text) {
        return quarvel::test::chat_tool_call(std::move(id), "batch_edit", R"({"document_index":0,"edits":[{"paragraph_id":0,"new_text":")" + text + R"("}]})");
    };
    quarvel::test::LoopbackHttpServer server(quarvel::test::LoopbackHttpServer::scripted({
        edit("c1", "Walking on borrowed air"),
        quarvel::test::chat_answer("Changed."),
        edit("c2", "Running on borrowed air"),
        quarvel::test::chat_answer("Changed again."),
    }));
    use_provider(server);
    auto copy = own_copy("docx/mammoth/single-paragraph.docx");
    std::string const script = "wait laid-out\n" + shot_step("alone.png")
        + "key Ctrl+Shift+K\n"
          "wait text-field\n"
          "text Change the verb\n"
          "key Enter\n"
          "wait assistant-answer\n"
          "text And again\n"
          "key Enter\n"
          "wait assistant-answer\n"
          "key Ctrl+Shift+K\n"
          "wait laid-out\n"
        + shot_step("two-turns.png")
        + "click-item tab single-paragraph.docx\n"
          "wait laid-out\n"
          "key Ctrl+Z\n"
          "wait laid-out\n"
          "key Ctrl+Z\n"
          "wait laid-out\n"
        + shot_step("undone.png") + "close\n";
    ASSERT_EQ(run(copy.string(), script), 0);
    auto alone = picture("alone.png");
    auto two_turns = picture("two-turns.png");
    auto undone = picture("undone.png");
    ASSERT_FALSE(alone.is_empty() || two_turns.is_empty() || undone.is_empty());
    int const y = 400;
    EXPECT_EQ(sheets_across(alone, y), 1);
    EXPECT_EQ(sheets_across(two_turns, y), 2) << "one pane for the document and one for its redline";
    EXPECT_EQ(sheets_across(undone, y), 1) << "the redline stayed after its edits were undone";
    EXPECT_EQ(server.requests().size(), 4u);
}
