#include "../application/FrameTestSupport.h"

#include "document/Backup.h"
#include "platform/Icon.h"
#include "platform/MemoryPasteboard.h"
#include "quarvel/DocumentLink.h"
#include "quarvel/Palette.h"
#include "quarvel/panels/LibraryMenu.h"
#include "quarvel/panels/LibraryPanel.h"
#include "quarvel/panels/LibraryRows.h"
#include "stdx/Base64.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace quarvel::app {

namespace {

using document::DirectoryNode;
using document::DocumentHandle;
using document::OpenDocument;

void write_file(std::filesystem::path const& path, std::string_view bytes)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

}

// The application's panels without a window, on a library folder in a temporary place; backups
// go to a data folder of the test's own.
class LibraryInterface : public testing::Test {
protected:
    LibraryInterface()
    {
        if (char const* previous = std::getenv("XDG_DATA_HOME"))
            m_previous_data_home = previous;
        ::setenv("XDG_DATA_HOME", data.string().c_str(), 1);
        application = Application::create(
            StartupContext {
                .services = Services { settings.credentials, pasteboard, dialogs, [](std::string const&) {}, [](std::function<void()> job) { job(); } },
                .settings_directory = settings.directory.string(),
                .print = [](std::string_view) {},
            },
            {});
        application->document_manager.library.root = DirectoryNode(folder.string());
    }
    ~LibraryInterface() override
    {
        if (m_previous_data_home)
            ::setenv("XDG_DATA_HOME", m_previous_data_home->c_str(), 1);
        else
            ::unsetenv("XDG_DATA_HOME");
    }

    DocumentHandle add(std::string const& name, std::string_view bytes = "bytes")
    {
        write_file(folder.path() / name, bytes);
        OpenDocument record = OpenDocument::blank();
        record.path = (folder.path() / name).string();
        record.file_name = std::filesystem::path(name).filename().string();
        return application->document_manager.add_loaded(std::move(record));
    }

    void frame(ImVec2 pointer = { -1, -1 }, bool down = false)
    {
        toolkit.frame(pointer, down, [&] { application->update(context); });
    }

    // The document row's menu, opened with the secondary button where the row is drawn, and one
    // of its rows clicked.
    void choose_in_row_menu(std::string const& file_name, std::string const& row)
    {
        auto update = [&] { application->update(context); };
        frame();
        ASSERT_TRUE(toolkit.click_item("library " + file_name, update, 1)) << file_name << " is not drawn";
        ASSERT_TRUE(toolkit.click_item(row, update)) << row << " is not drawn";
    }

    quarvel::test::SettingsFixture settings;
    quarvel::test::TemporaryDirectory folder { "quarvel-library" };
    quarvel::test::TemporaryDirectory data { "quarvel-library-data" };
    quarvel::test::ScriptedDialogs dialogs;
    platform::MemoryPasteboard pasteboard;
    quarvel::test::HeadlessToolkit toolkit;
    quarvel::test::FakeWindowCommands window;
    platform::InputQueue input;
    std::unique_ptr<Application> application;
    Frame context { window, input, toolkit.fonts };

private:
    std::optional<std::string> m_previous_data_home;
};

namespace {

ImGuiWindow* tree_window()
{
    for (ImGuiWindow* window : GImGui->Windows) {
        if (std::string_view(window->Name).find("##library_tree") != std::string_view::npos && window->Active)
            return window;
    }
    return nullptr;
}

}

TEST(LibraryRows, BadgesStatusIconsAndWidths)
{
    EXPECT_EQ(row_badge(true, DocumentStatus::OcrRunning), "M");
    EXPECT_EQ(row_badge(false, DocumentStatus::OcrRunning), "OCR");
    EXPECT_EQ(row_badge(false, DocumentStatus::Editable), "");
    EXPECT_EQ(badge_color(Palette::white), (stdx::Color { 128, 128, 128, 128 }));
    EXPECT_EQ(badge_color(platform::opaque(0xE2C06E)), (stdx::Color { 113, 96, 55, 128 }));
    EXPECT_EQ(row_name_width(200, ""), 190);
    EXPECT_EQ(row_name_width(200, "M"), 176);
    EXPECT_EQ(row_name_width(200, "OCR"), 151);

    struct Case {
        DocumentStatus status;
        bool locked;
        std::optional<platform::Icon> icon;
        stdx::Color color;
    };
    Case const cases[] = {
        { DocumentStatus::OcrRunning, false, std::nullopt, {} },
        { DocumentStatus::ReadOnly, true, platform::Icon::Lock, Palette::red },
        { DocumentStatus::ReadOnly, false, platform::Icon::Note, Palette::red },
        { DocumentStatus::Editable, true, platform::Icon::Lock, Palette::accent },
        { DocumentStatus::Editable, false, platform::Icon::Note, Palette::accent },
        { DocumentStatus::NotOpen, false, platform::Icon::Note, Palette::grey },
    };
    for (auto const& c : cases) {
        auto icon = status_icon(c.status, c.locked);
        ASSERT_EQ(icon.has_value(), c.icon.has_value()) << int(c.status);
        if (!icon)
            continue;
        EXPECT_EQ(icon->glyph, platform::icon_text(*c.icon)) << int(c.status);
        EXPECT_EQ(icon->color, c.color) << int(c.status);
    }
}

TEST(DocumentLink, PayloadLengthsAndTheEscapedAnchor)
{
    struct Case {
        std::string path;
        std::string payload;
    };
    Case const cases[] = {
        { "/a", "L2E=" },
        { "/ab", "L2Fi" },
        { "/abc", "L2FiYw==" },
        { "/\xC3\xBC", "L8O8" },
    };
    for (auto const& c : cases) {
        auto link = DocumentLink::encode(c.path);
        EXPECT_EQ(link, "quarvel://open/?p=" + c.payload) << c.path;
        EXPECT_EQ(DocumentLink::decode(link), c.path) << c.path;
    }
    std::string const path = "/tmp/A & B <draft> \"v2\".docx";
    std::string const link = DocumentLink::encode(path);
    EXPECT_EQ(document_link_html(path), "<a href=\"" + link + "\">/tmp/A &amp; B &lt;draft&gt; &quot;v2&quot;.docx</a>");
}

TEST_F(LibraryInterface, GetLinkRowOnlyForADocumentWithAPathAndWritingNothingUntilClicked)
{
    auto saved = add("a.docx");
    auto untitled = DocumentHandle::make(OpenDocument::blank());
    float saved_height = 0;
    float untitled_height = 0;
    toolkit.frame({ -1, -1 }, false, [&] {
        ImGui::Begin("menu");
        float top = ImGui::GetCursorPosY();
        get_link_menu(toolkit.fonts, pasteboard, untitled);
        untitled_height = ImGui::GetCursorPosY() - top;
        top = ImGui::GetCursorPosY();
        get_link_menu(toolkit.fonts, pasteboard, saved);
        saved_height = ImGui::GetCursorPosY() - top;
        ImGui::End();
    });
    EXPECT_EQ(untitled_height, 0);
    EXPECT_GT(saved_height, 0);
    EXPECT_TRUE(pasteboard.read(platform::PasteboardFlavour::Text).is_error());
}

// The panel's own rename state: the typed name belongs to the one document being renamed, and
// goes whole when the field closes.
TEST(LibraryRename, TheTypedNameIsTheRenamedDocumentsOnly)
{
    app::LibraryRename rename;
    auto a = document::DocumentHandle::make(document::OpenDocument::blank());
    auto b = document::DocumentHandle::make(document::OpenDocument::blank());
    EXPECT_FALSE(rename.text_for(a));
    rename.renaming = std::pair(a, std::string("renamed"));
    rename.message = "taken";
    rename.has_focus = true;
    EXPECT_EQ(rename.text_for(a), std::optional<std::string_view>("renamed"));
    EXPECT_FALSE(rename.text_for(b));
    rename.end();
    EXPECT_FALSE(rename.text_for(a));
    EXPECT_FALSE(rename.message);
    EXPECT_FALSE(rename.has_focus);
}

TEST_F(LibraryInterface, RenameRefusesATakenNameAndKeepsTheField)
{
    auto a = add("a.docx", "mine");
    add("b.docx", "theirs");
    auto& library = application->tools.library_rename;
    library.renaming = std::pair(a, std::string("b.docx"));
    commit_library_rename(application->panel_targets());
    ASSERT_TRUE(library.renaming.has_value());
    ASSERT_TRUE(library.message.has_value());
    EXPECT_NE(library.message->find("exists"), std::string::npos);
    EXPECT_TRUE(application->commands.has<app::command::FocusLibraryRename>());
    ASSERT_FALSE(application->messages.errors.empty());
    EXPECT_NE(application->messages.errors.back().find("b.docx"), std::string::npos);
    EXPECT_EQ(quarvel::test::read_file(folder.path() / "a.docx"), "mine");
    EXPECT_EQ(quarvel::test::read_file(folder.path() / "b.docx"), "theirs");

    // Another name goes through: the file, its record and its entry move; the field closes.
    library.renaming = std::pair(a, std::string("c.docx"));
    commit_library_rename(application->panel_targets());
    EXPECT_FALSE(library.renaming.has_value());
    EXPECT_FALSE(library.message.has_value());
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "a.docx"));
    EXPECT_EQ(quarvel::test::read_file(folder.path() / "c.docx"), "mine");
    EXPECT_EQ(a.read()->path, (folder.path() / "c.docx").string());
    EXPECT_EQ(a.read()->file_name, "c.docx");
    // The backup went to the data folder.
    EXPECT_TRUE(std::filesystem::exists(data.path() / "com.Quarvel-Zivoz.quarvel" / "backups" / document::backup_name("mine", "docx")));
}

TEST_F(LibraryInterface, TypingABadNameInTheFieldShowsWhyAndKeepsIt)
{
    auto a = add("a.docx", "mine");
    auto& library = application->tools.library_rename;
    choose_in_row_menu("a.docx", "Rename...");
    ASSERT_TRUE(library.renaming.has_value());
    EXPECT_EQ(library.renaming->second, "a.docx");

    frame();
    frame();
    EXPECT_TRUE(library.has_focus);
    EXPECT_FALSE(application->commands.has<app::command::FocusLibraryRename>());
    // The field took the keyboard with its whole text selected: typing replaces it.
    ImGui::GetIO().AddInputCharactersUTF8("x");
    frame();
    EXPECT_EQ(library.renaming->second, "x");
    // A click elsewhere takes the keyboard from the field: the name is refused.
    toolkit.frame({ 1000, 400 }, true, [&] { application->update(context); });
    frame({ 1000, 400 });
    ASSERT_TRUE(library.renaming.has_value());
    ASSERT_TRUE(library.message.has_value());
    EXPECT_NE(library.message->find(".docx"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(folder.path() / "a.docx"));
    EXPECT_EQ(a.read()->path, (folder.path() / "a.docx").string());
}

TEST_F(LibraryInterface, EscapeInTheFieldDropsTheRename)
{
    auto a = add("a.docx", "mine");
    auto& library = application->tools.library_rename;
    choose_in_row_menu("a.docx", "Rename...");
    frame();
    frame();
    ASSERT_TRUE(library.has_focus);
    ImGuiIO& io = ImGui::GetIO();
    constexpr int escape = 27;
    io.KeyMap[ImGuiKey_Escape] = escape;
    io.AddInputCharactersUTF8("b.docx");
    frame();
    io.KeysDown[escape] = true;
    frame();
    io.KeysDown[escape] = false;
    frame();
    EXPECT_FALSE(library.renaming.has_value());
    EXPECT_FALSE(library.has_focus);
    EXPECT_EQ(a.read()->path, (folder.path() / "a.docx").string());
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "b.docx"));
    // Dropped, not committed: no backup was taken.
    EXPECT_FALSE(std::filesystem::exists(data.path() / "com.Quarvel-Zivoz.quarvel" / "backups"));
}

TEST_F(LibraryInterface, TheRenameFieldOutOfSightStillTakesTheKeyboard)
{
    for (int i = 0; i < 100; ++i)
        add("file " + std::to_string(i) + ".docx");
    auto& library = application->tools.library_rename;
    // The wheel over the list brings the last row into sight; its menu's Rename.
    frame();
    ImGuiWindow* tree = tree_window();
    ASSERT_NE(tree, nullptr);
    ImVec2 const over_list(tree->Pos.x + 40, tree->Pos.y + 60);
    for (int turn = 0; turn < 200 && !quarvel::test::HeadlessToolkit::centre_of("library file 99.docx"); ++turn) {
        ImGui::GetIO().MouseWheel = -5;
        frame(over_list);
    }
    choose_in_row_menu("file 99.docx", "Rename...");
    frame();
    EXPECT_TRUE(library.has_focus);
    // Scrolled back up, the field is out of sight and keeps the keyboard.
    for (int turn = 0; turn < 40; ++turn) {
        ImGui::GetIO().MouseWheel = 5;
        frame(over_list);
    }
    frame();
    EXPECT_FALSE(quarvel::test::HeadlessToolkit::centre_of("library file 99.docx"));
    EXPECT_TRUE(library.has_focus);
    // Its folder closed with a click on the folder's header: the field is gone, and with it the
    // hold on the keyboard; the click took the unchanged name.
    ASSERT_TRUE(toolkit.click_item("folder " + folder.path().filename().string(), [&] { application->update(context); }));
    frame();
    frame();
    EXPECT_FALSE(library.has_focus);
    EXPECT_FALSE(quarvel::test::HeadlessToolkit::centre_of("library file 0.docx")) << "the folder stayed open";
    EXPECT_TRUE(std::filesystem::exists(folder.path() / "file 99.docx"));
}

TEST_F(LibraryInterface, DeleteAsksFirstAndKeepsTheFileOnCancel)
{
    auto a = add("a.docx", "mine");
    application->storage.files = { (folder.path() / "a.docx").string(), "/elsewhere.docx" };
    for (bool answer : { false, true }) {
        choose_in_row_menu("a.docx", "Delete");
        ASSERT_FALSE(dialogs.asked.empty());
        ASSERT_EQ(dialogs.asked.back().kind, "confirm");
        dialogs.script.push_back(answer);
        dialogs.draw();
        EXPECT_EQ(std::filesystem::exists(folder.path() / "a.docx"), !answer);
        EXPECT_EQ(application->document_manager.library_holds(a), !answer);
    }
    EXPECT_EQ(application->storage.files, std::vector<std::string> { "/elsewhere.docx" });
}

TEST_F(LibraryInterface, FailedPasteReachesTheStatusBar)
{
    add("a.docx");
    add("sub/b.docx");
    // Cut, then Paste on the row of the other folder twice: the second has nothing to move.
    choose_in_row_menu("a.docx", "Cut");
    choose_in_row_menu("b.docx", "Paste");
    choose_in_row_menu("b.docx", "Paste");
    EXPECT_TRUE(std::filesystem::exists(folder.path() / "sub" / "a.docx"));
    ASSERT_EQ(application->messages.errors.size(), 1u);
    EXPECT_NE(application->messages.errors.back().find("a.docx"), std::string::npos);
}

TEST_F(LibraryInterface, TheTreeIsDrawnTo256LevelsAndOnlyRowsInSightAreLaidOut)
{
    // 300 nested folders, one document in each.
    std::filesystem::path level = folder.path();
    for (int depth = 0; depth < 300; ++depth) {
        level /= "d";
        application->document_manager.library.root.insert_path((level / "f.docx").string());
    }
    frame();
    frame();
    ImGuiWindow* tree = tree_window();
    ASSERT_NE(tree, nullptr);
    // The root and the 256 folders below it, each with its header and (but the root) one file
    // row; the 44 documents deeper than that are rows of the root, refused.
    float const row = ImGui::GetFrameHeight() + ImGui::GetStyle().ItemSpacing.y;
    float const rows = (tree->ContentSize.y + ImGui::GetStyle().ItemSpacing.y) / row;
    EXPECT_NEAR(rows, 257 + 256 + 44, 1.0f);
    auto const& root_files = application->document_manager.library.root.files;
    ASSERT_EQ(root_files.size(), 44u);
    EXPECT_TRUE(root_files.front().refusal);
}

}

namespace quarvel::app {

namespace {

// The paths of a listing: `count` documents, `per_folder` to a folder one level below `base`
// ("folder-000001/contract-0000001.docx" ...), in the order the watcher reports them.
std::vector<document::PendingFile> library_listing(std::filesystem::path const& base, size_t count, size_t per_folder)
{
    std::vector<document::PendingFile> files;
    files.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "folder-%06zu/contract-%07zu.docx", i / per_folder + 1, i + 1);
        files.push_back(document::PendingFile { (base / name).string(), std::nullopt, false, std::nullopt, std::nullopt });
    }
    return files;
}

}

// A library of 100,000 documents spread over folders, of 1,000,000 in one folder, or of 100,000
// folders one document each: the rows are built again once for each batch the watcher brings
// and never for a frame of its own, and a frame draws the rows in sight alone. A subfolder's
// header clicked closes it, its rows gone with it, and clicked again opens it.
TEST_F(LibraryInterface, AFrameDrawsTheRowsInSightAndTheRowsAreBuiltOnlyWhenTheTreeChanges)
{
    struct Case {
        char const* what;
        size_t count;
        size_t per_folder;
    };
    Case const cases[] = {
        { "100,000 documents in 1,000 folders", 100'000, 100 },
        { "1,000,000 documents in one folder", 1'000'000, 1'000'000 },
        { "100,000 folders one deep", 100'000, 1 },
    };
    constexpr size_t batches = 8;
    auto& outline = application->tools.library_outline;
    auto& root = application->document_manager.library.root;
    auto update = [&] { application->update(context); };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        root = DirectoryNode(folder.string());
        auto files = library_listing(folder.path(), c.count, c.per_folder);
        size_t const folders = (c.count + c.per_folder - 1) / c.per_folder;
        size_t const batch = (files.size() + batches - 1) / batches;
        for (size_t from = 0; from < files.size(); from += batch) {
            std::vector<document::PendingFile> part(std::make_move_iterator(files.begin() + long(from)), std::make_move_iterator(files.begin() + long(std::min(files.size(), from + batch))));
            std::vector<document::LibraryFile> added;
            root.insert_paths(std::move(part), added);
            size_t const built = outline.builds();
            frame();
            EXPECT_EQ(outline.builds(), built + 1) << "a batch at " << from;
        }
        // The root's header, each folder's, each document's.
        EXPECT_EQ(outline.row_count(), 1 + folders + c.count);
        size_t const built = outline.builds();
        for (int i = 0; i < 3; ++i) {
            frame();
            EXPECT_LE(outline.rows_drawn(), 60u);
            EXPECT_GE(outline.rows_drawn(), 10u);
        }
        EXPECT_EQ(outline.builds(), built) << "built again without a change of the tree";

        // The first subfolder closed and opened again with clicks on its header.
        std::string const first = "library contract-0000001.docx";
        EXPECT_TRUE(quarvel::test::HeadlessToolkit::centre_of(first));
        ASSERT_TRUE(toolkit.click_item("folder folder-000001", update));
        frame();
        EXPECT_FALSE(quarvel::test::HeadlessToolkit::centre_of(first)) << "the folder stayed open";
        EXPECT_EQ(outline.row_count(), 1 + folders + c.count - std::min(c.count, c.per_folder));
        ASSERT_TRUE(toolkit.click_item("folder folder-000001", update));
        frame();
        EXPECT_TRUE(quarvel::test::HeadlessToolkit::centre_of(first)) << "the folder stayed closed";
        EXPECT_EQ(outline.row_count(), 1 + folders + c.count);
        EXPECT_LE(outline.builds(), built + 2);
    }
}

}
