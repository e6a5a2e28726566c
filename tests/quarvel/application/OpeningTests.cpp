/*
 * Checks what the application does when asked to open a file, a folder, an archive or a new
 * document. A request either leaves an error in the application's messages or reaches the loader
 * as a Preload, which the tests collect instead of loading anything. Opening a folder or a recent
 * file may first have to ask about unsaved work: the question comes up during frame(), so a test
 * makes the request, pushes the scripted answer and then runs the frame. The library's root, the
 * open documents and the settings file then show what changed.
 */
#include "FrameTestSupport.h"

#include "document/Redline.h"

#include "support/TestSupport.h"

#include <sys/stat.h>

using namespace quarvel;
using quarvel::test::read_text;
using quarvel::test::TemporaryDirectory;
using quarvel::test::write_text;
using Answer = quarvel::test::ScriptedDialogs::Answer;

namespace {

using quarvel::test::single_paragraph_source;

}

// Gtest builds a new fixture object for each test, so the application, the scripted answers and
// the temporary folder below start fresh every time.
class Opening : public quarvel::test::FrameFixture {
protected:
    // Scripted dialogs take their answers from scripted.script and record each question in
    // scripted.asked, so no test waits for a person.
    Opening()
        : FrameFixture(quarvel::test::FixtureDialogs::Scripted)
    {
    }

    // Returns the loads requested since the last look at the queue: sent() hands over what has
    // gathered, and requests of other kinds are dropped here. Tests that call this in a loop, or
    // discard its result first, rely on that to see just the loads of one step.
    std::vector<document::request::Preload> preloads()
    {
        std::vector<document::request::Preload> found;
        for (auto& request : sent()) {
            if (auto* preload = std::get_if<document::request::Preload>(&request))
                found.push_back(std::move(*preload));
        }
        return found;
    }

    // A copy of a corpus document, opened with the focus and typed into.
    document::DocumentHandle open_edited(std::string const& name)
    {
        auto path = folder.path() / name;
        std::filesystem::copy_file(single_paragraph_source, path, std::filesystem::copy_options::overwrite_existing);
        // A copied file can take over its source's permissions, and a read-only source would then
        // make a copy that can't be saved. The owner's read and write bits are set so that the
        // tests which save can write it.
        std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
        auto handle = application->open_focused(load(path.string()));
        frame();
        // The edit is only queued here. The next frame applies it, and that makes the document
        // count as changed; without that frame the check below would fail.
        application->editor.queue_operation(handle, cursor::EditOp(cursor::edit::InsertText { "abc" }));
        frame();
        EXPECT_TRUE(handle.read()->has_unsaved_changes());
        return handle;
    }

    size_t open_count() const { return application->document_manager.documents().size(); }

    TemporaryDirectory folder { "quarvel-opening" };
};

TEST_F(Opening, TheFileNameDecidesWhatLoads)
{
    struct Case {
        char const* name;
        // Nothing when the document goes to the loader.
        char const* error;
    };
    // The part after the last dot decides, in either case of letters. A leading dot doesn't start
    // an extension, so ".docx" has none while ".old.docx" has one. "memo." ends in a bare dot,
    // which counts as an extension of an unsupported kind and not as a missing one.
    Case const cases[] = {
        { "Report.DOCX", nullptr },
        { "notes.Pdf", nullptr },
        { ".old.docx", nullptr },
        { "old.doc", nullptr },
        { "scan.tiff", "ERROR: Unsupported file type: " },
        { "memo.", "ERROR: Unsupported file type: " },
        { "README", "ERROR: No file extension found for: " },
        { ".docx", "ERROR: No file extension found for: " },
        { "..", "ERROR: No file extension found for: " },
    };
    // Opened in the library folder, where a document is listed while it loads.
    application->document_manager.library.root = document::DirectoryNode("/cases");
    for (auto const& entry : cases) {
        SCOPED_TRACE(entry.name);
        std::string const path = "/cases/" + std::string(entry.name);
        // Messages pile up over the rows, so each row compares with the count from before its own
        // call.
        size_t const errors = application->messages.errors.size();
        // The bytes are handed in, so nothing has to exist under /cases. The last argument comes
        // out again as the request's flag, checked below.
        application->open_file_bytes(path, std::string("bytes"), true);
        auto loads = preloads();
        auto files = application->document_manager.library.root.all_files();
        // A document still loading is listed by its pending path, the one trace of it in the
        // library at this point.
        bool const filed = std::any_of(files.begin(), files.end(), [&](auto const& file) { return file.pending_path() == path; });
        if (entry.error) {
            EXPECT_TRUE(loads.empty());
            EXPECT_FALSE(filed);
            ASSERT_EQ(application->messages.errors.size(), errors + 1);
            EXPECT_EQ(application->messages.errors.back(), entry.error + ("\"" + path + "\""));
            // A refused name has neither a library entry nor a load, so the checks for an accepted
            // one don't apply.
            continue;
        }
        EXPECT_EQ(application->messages.errors.size(), errors);
        EXPECT_TRUE(filed);
        ASSERT_EQ(loads.size(), 1u);
        EXPECT_EQ(loads[0].path, path);
        // This guards the dereference that follows, as a request may carry no contents.
        ASSERT_TRUE(loads[0].contents);
        EXPECT_EQ(*loads[0].contents, "bytes");
        EXPECT_TRUE(loads[0].flag);
    }
}

// Only a document of the open folder is listed in the library while it loads; one outside it
// (or opened with no library) goes to the loader for its tab alone.
TEST_F(Opening, OnlyDocumentsOfTheLibraryFolderAreListedInIt)
{
    struct Case {
        char const* library;
        char const* path;
        bool listed;
    };
    // "/x/wide" begins with the same characters as "/x/w" but is another folder, so a plain
    // comparison of string prefixes would list its file wrongly. The last row has no library at
    // all.
    Case const cases[] = {
        { "/x/w", "/x/w/a.docx", true },
        { "/x/w", "/x/w/drafts/a.docx", true },
        { "/x/w", "/x/lib/a.docx", false },
        { "/x/w", "/x/wide/a.docx", false },
        { nullptr, "/x/lib/a.docx", false },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.path);
        // Replacing the root also clears the entry that the row before may have left. The null row
        // gets a default node, which has no path.
        application->document_manager.library.root = c.library ? document::DirectoryNode(c.library) : document::DirectoryNode();
        (void)preloads();
        application->open_file_bytes(c.path, std::string("bytes"), true);
        auto files = application->document_manager.library.root.all_files();
        bool const listed = std::any_of(files.begin(), files.end(), [&](auto const& file) { return file.pending_path() == c.path; });
        EXPECT_EQ(listed, c.listed);
        // The load is checked for every row: being outside the library changes the listing, not
        // whether the document opens.
        auto loads = preloads();
        ASSERT_EQ(loads.size(), 1u);
        EXPECT_EQ(loads[0].path, c.path);
    }
}

TEST_F(Opening, OnlyRegularFilesAreReadFromDisk)
{
    // All four names end in .docx, so they pass the check of the extension, and what decides is
    // what lies on the disk.
    std::string const memo = (folder.path() / "memo.docx").string();
    write_text(memo, "x");
    std::string const fifo = (folder.path() / "pipe.docx").string();
    // Opening a pipe for reading normally blocks until something writes to it. If open_file tried
    // to read this one, the test would hang instead of failing.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string const missing = (folder.path() / "missing.docx").string();
    std::string const subfolder = (folder.path() / "folder.docx").string();
    std::filesystem::create_directory(subfolder);

    for (auto const& refused : { fifo, missing, subfolder }) {
        SCOPED_TRACE(refused);
        application->open_file(refused);
        EXPECT_TRUE(preloads().empty());
        // The pipe, the missing file and the folder share one message; what tells them apart is
        // the path it quotes.
        EXPECT_EQ(application->messages.errors.back(), "ERROR: Couldn't parse document: \"" + refused + "\"");
    }
    application->open_file(memo);
    auto loads = preloads();
    ASSERT_EQ(loads.size(), 1u);
    // The file holds just "x", which is no real document. That is enough here, since the request
    // is examined and nothing parses the contents.
    EXPECT_EQ(loads[0].path, memo);
    EXPECT_TRUE(loads[0].flag);
}

// A path in a message is a quoted string: its quotes, backslashes and control characters
// escaped, so that no name can make the message say something else.
TEST_F(Opening, AMessageQuotesThePathItNames)
{
    struct Case {
        std::string name;
        std::string shown;
    };
    // The literals are escaped once for C++ and once for the message: the name a"b.tiff must be
    // shown as a\"b.tiff, and a newline as a backslash followed by n. The .tiff ending is there to
    // bring out an error that names the path.
    Case const cases[] = {
        { "a\"b.tiff", "a\\\"b.tiff" },
        { "back\\slash.tiff", "back\\\\slash.tiff" },
        { "two\nlines.tiff", "two\\nlines.tiff" },
    };
    for (auto const& entry : cases) {
        application->open_file_bytes("/dir/" + entry.name, std::string("bytes"), true);
        EXPECT_EQ(application->messages.errors.back(), "ERROR: Unsupported file type: \"/dir/" + entry.shown + "\"");
    }
}

TEST_F(Opening, ALoaderThatHasEndedGetsNothingAndNothingFails)
{
    // Dropping the receiving end stands for a loader that has stopped. Sending must then hand the
    // request back to the caller, which is what sent_back holds.
    loader_requests = {};
    document::ServerRequest request = document::request::Reset {};
    auto sent_back = app::send_loader_request(application->loader.requests, std::move(request));
    EXPECT_TRUE(sent_back.has_value());
    size_t const errors = application->messages.errors.size();
    application->open_file_bytes("/x/a.docx", std::nullopt, true);
    // Opening a file goes through without an error message even though nobody takes the request.
    EXPECT_EQ(application->messages.errors.size(), errors);
}

TEST_F(Opening, TheSameFolderAgainChangesNothing)
{
    application->open_folder(folder.string());
    frame();
    // An open document makes a needless reopening visible: opening another folder closes it, as
    // the end of this test shows.
    application->new_document(std::nullopt);
    frame();
    ASSERT_EQ(open_count(), 1u);
    // Held in memory only: a write of the settings would store it.
    application->storage.folders.push_back("/not/written");
    // The trailing slash makes the string differ while the folder stays the same, so comparing the
    // raw strings would not be enough.
    application->open_folder(folder.string() + "/");
    frame();
    EXPECT_EQ(open_count(), 1u);
    auto stored = settings.file.read();
    // The marker pushed into the list in memory is missing from the file, which proves that the
    // second call wrote no settings.
    EXPECT_EQ(std::count(stored.folders.begin(), stored.folders.end(), "/not/written"), 0);

    TemporaryDirectory other("quarvel-other");
    application->open_folder(other.string());
    frame();
    // The new document was not edited, so it closes without a question and no answer is scripted.
    EXPECT_EQ(open_count(), 0u) << "another folder closes what was open";
    EXPECT_EQ(application->document_manager.library.root.path, other.string());
    EXPECT_EQ(application->tools.active_tool, app::ToolPanel::Library);
}

TEST_F(Opening, RecentFoldersKeepTheLastFifteenNewestFirst)
{
    // Seventeen folders go into a list of fifteen: 1 and 2 drop off the end, leaving 17 at the
    // front and 3 at the back. No frame is run, so the list must already be stored when
    // open_folder returns.
    for (int i = 1; i <= 17; ++i)
        application->open_folder("/folders/" + std::to_string(i));
    auto folders = settings.file.read().folders;
    ASSERT_EQ(folders.size(), 15u);
    EXPECT_EQ(folders.front(), "/folders/17");
    EXPECT_EQ(folders.back(), "/folders/3");
    // A folder already in the list moves to the front. It takes no second place, so nothing else
    // is pushed out and the size stays 15.
    application->open_folder("/folders/9");
    folders = settings.file.read().folders;
    EXPECT_EQ(folders.size(), 15u);
    EXPECT_EQ(folders.front(), "/folders/9");
    EXPECT_EQ(std::count(folders.begin(), folders.end(), "/folders/9"), 1);
    EXPECT_EQ(settings.file.read().active_folder, "/folders/9");
}

TEST_F(Opening, AnArchiveKeepsTheTabsAndTheSettings)
{
    application->new_document(std::nullopt);
    frame();
    // The settings file is kept as text, so any change to it shows, including an archive being
    // added to the recent folders.
    auto before = read_text(settings.data_json());
    // The bytes are no real archive; the name, the root and the tabs are settled without a
    // readable one. The stem loses only the last extension, so "Exhibits.final.zip" gives
    // "Exhibits.final".
    application->open_zip_archive("/x/Exhibits.final.zip", std::make_shared<std::string const>("zip bytes"));
    // Named by its stem, its root is the archive's own file: no folder lies there.
    EXPECT_EQ(application->document_manager.library.root.name, "Exhibits.final");
    EXPECT_EQ(application->document_manager.library.root.path, "/x/Exhibits.final.zip");
    EXPECT_TRUE(application->document_manager.library.is_archive());
    EXPECT_EQ(open_count(), 1u);
    EXPECT_EQ(read_text(settings.data_json()), before);
    // The path "/" has no stem to take a name from, and null contents come with it. The library
    // then falls back to the name "archive".
    application->open_zip_archive("/", nullptr);
    EXPECT_EQ(application->document_manager.library.root.name, "archive");
    // A new document of one of its folders has none on disk.
    application->new_document("/x/Exhibits.final.zip/Contracts");
    frame();
    auto focused = application->document_manager.focused();
    ASSERT_TRUE(focused);
    // Without a path, a save can't try to write beneath the archive's file as if that were a
    // directory.
    EXPECT_FALSE(focused->read()->path);
    // Opening a folder makes the library a folder again.
    TemporaryDirectory folder("quarvel-after-archive");
    application->open_folder(folder.string());
    frame();
    EXPECT_FALSE(application->document_manager.library.is_archive());
}

// An archive named by a relative path is the archive of the working folder, by its whole path:
// neither a folder there of its stem's name nor the working folder itself.
TEST_F(Opening, AnArchiveOpenedByARelativePathIsRootedAtItsWholePath)
{
    auto const directory = std::filesystem::current_path().string();
    application->open_zip_archive("matter.zip", std::make_shared<std::string const>("zip bytes"));
    EXPECT_EQ(application->document_manager.library.root.path, directory + "/matter.zip");
    EXPECT_EQ(application->document_manager.library.root.name, "matter");
    // The folder "deeper" need not exist. Just the start of the path is checked, so the test
    // leaves open whether the dots are resolved, but the result must be absolute.
    application->open_zip_archive("./deeper/../matter.zip", std::make_shared<std::string const>("zip bytes"));
    EXPECT_TRUE(application->document_manager.library.root.path->starts_with(directory + "/"));
}

TEST_F(Opening, UnsavedChangesAreNeverDroppedUnasked)
{
    TemporaryDirectory other("quarvel-other");
    auto handle = open_edited("memo.docx");

    // Cancel: nothing changes.
    application->open_folder(other.string());
    // A number picks a button by its index: 0 saves, 1 discards the changes and 2 cancels. The
    // question is asked inside the next frame, so the answer has to be in place before it.
    scripted.script.push_back(size_t(2));
    frame();
    EXPECT_EQ(scripted.asked.back().kind, "choose");
    EXPECT_EQ(open_count(), 1u);
    // No folder had been opened before, so after a cancel the root must still have no path.
    EXPECT_FALSE(application->document_manager.library.root.path);

    // Save first: the folder opens once the document is written.
    std::string const path = (folder.path() / "memo.docx").string();
    // The text before the save is kept because a changed file is the evidence that the edit was
    // written and not thrown away.
    std::string const before = read_text(path);
    application->open_folder(other.string());
    scripted.script.push_back(size_t(0));
    // Saving and then opening the folder may not finish in a single frame, so a second one runs
    // before the result is checked.
    frame();
    frame();
    EXPECT_NE(read_text(path), before) << "saved before closing";
    EXPECT_EQ(open_count(), 0u);
    EXPECT_EQ(application->document_manager.library.root.path, other.string());
}

// A redline made here and never saved is asked about as unsaved work: all of it would go.
TEST_F(Opening, AGeneratedRedlineIsNeverDroppedUnasked)
{
    TemporaryDirectory other("quarvel-other");
    // The redline is built in memory from two texts. Nobody has typed into it, so a question that
    // depended on edits alone would miss it.
    auto redline = document::redline_texts("the old text", "the new text", comparison::BlacklineMode::Off);
    application->open_focused(std::move(redline));
    frame();
    ASSERT_EQ(open_count(), 1u);

    application->open_folder(other.string());
    scripted.script.push_back(size_t(2));
    frame();
    // Calling back() on an empty vector is undefined, so a question that was never asked has to
    // end the test here.
    ASSERT_FALSE(scripted.asked.empty());
    EXPECT_EQ(scripted.asked.back().kind, "choose");
    EXPECT_EQ(open_count(), 1u) << "cancelled: the redline stays";
    EXPECT_FALSE(application->document_manager.library.root.path);

    // Save, then the Save As dialog dismissed: nothing closes.
    application->open_folder(other.string());
    scripted.script.push_back(size_t(0));
    // Two answers are needed: the first chooses Save, and the empty one dismisses the Save As
    // dialog that follows. The dismissal must also abandon the folder change, or the redline would
    // be lost.
    scripted.script.push_back(std::monostate {});
    frame();
    frame();
    frame();
    ASSERT_FALSE(scripted.asked.empty());
    EXPECT_EQ(scripted.asked.back().kind, "save") << "a redline has no file of its own: Save is Save As";
    EXPECT_EQ(open_count(), 1u) << "not saved: the redline stays";
    EXPECT_FALSE(application->document_manager.library.root.path);

    application->open_folder(other.string());
    // Choosing not to save is the one answer in this test that lets the redline go and the other
    // folder open.
    scripted.script.push_back(size_t(1));
    frame();
    EXPECT_EQ(open_count(), 0u);
    EXPECT_EQ(application->document_manager.library.root.path, other.string());
}

TEST_F(Opening, CloseFolderAndOpenRecentAskToo)
{
    TemporaryDirectory other("quarvel-other");
    // A folder is opened first so that the library has a path to lose; otherwise its absence at
    // the end would prove nothing.
    application->open_folder(other.string());
    std::string const recent = (folder.path() / "recent.docx").string();
    write_text(recent, "x");
    auto handle = open_edited("memo.docx");
    std::string const path = (folder.path() / "memo.docx").string();
    std::string const before = read_text(path);
    (void)sent();

    application->open_recent_file(recent);
    // The empty answer is a dialog closed without choosing a button, and it counts as a cancel:
    // the document stays and no load is requested.
    scripted.script.push_back(std::monostate {});
    frame();
    EXPECT_EQ(open_count(), 1u) << "dismissed: nothing closes";
    EXPECT_TRUE(preloads().empty());

    // Don't Save: the folder closes, the changes go, the recent file loads.
    application->open_recent_file(recent);
    scripted.script.push_back(size_t(1));
    frame();
    EXPECT_EQ(open_count(), 0u);
    // Opening the recent file leaves the old folder too, so the library ends up with no path.
    EXPECT_FALSE(application->document_manager.library.root.path);
    // The file on disk is as it was, so the typed text was dropped and not written on the way out.
    EXPECT_EQ(read_text(path), before);
    auto loads = preloads();
    ASSERT_EQ(loads.size(), 1u);
    EXPECT_EQ(loads[0].path, recent);
}

TEST_F(Opening, NewDocumentsInAFolderNeverTakeAnExistingFile)
{
    // The plain name and the first numbered one are both taken, so the search has to go on to
    // "untitled 3.docx".
    write_text(folder.path() / "untitled.docx", "kept");
    write_text(folder.path() / "untitled 2.docx", "kept too");
    application->new_document(folder.string());
    frame();
    auto focused = application->document_manager.focused();
    ASSERT_TRUE(focused);
    EXPECT_EQ(focused->read()->path, (folder.path() / "untitled 3.docx").string());
    EXPECT_EQ(focused->read()->file_name, "untitled 3.docx");
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "untitled 3.docx")) << "nothing is written before a save";

    // The same folder again: the unsaved one is focused, not a second one made.
    application->new_document(std::nullopt);
    frame();
    // The count is taken after the document without a folder has moved the focus away, so the next
    // call has to bring the focus back and add nothing. "untitled 3.docx" isn't on disk yet, so
    // looking at the files alone could not find it.
    size_t const count = application->document_manager.unique_documents().size();
    application->new_document(folder.string());
    frame();
    EXPECT_EQ(application->document_manager.unique_documents().size(), count);
    EXPECT_EQ(application->document_manager.focused()->read()->path, (folder.path() / "untitled 3.docx").string());
    EXPECT_EQ(read_text(folder.path() / "untitled.docx"), "kept");
}

TEST_F(Opening, NewDocumentsWithoutAFolderHaveNoPath)
{
    // Both are made before a frame runs. They share a file name but have no path, so neither can
    // be mistaken for the other already being open.
    application->new_document(std::nullopt);
    application->new_document(std::nullopt);
    frame();
    auto documents = application->document_manager.unique_documents();
    ASSERT_EQ(documents.size(), 2u);
    for (auto const& handle : documents) {
        EXPECT_EQ(handle.read()->file_name, "untitled.docx");
        EXPECT_FALSE(handle.read()->path);
    }
}

TEST_F(Opening, ALoadedCopyOfAnOpenDocumentFocusesTheOpenOne)
{
    std::string const path = (folder.path() / "a.docx").string();
    std::filesystem::copy_file(single_paragraph_source, path);
    auto first = application->open_focused(load(path));
    frame();
    // Another document takes the focus, so that the return of the focus to the first one can be
    // seen.
    application->new_document(std::nullopt);
    frame();
    EXPECT_NE(*application->document_manager.focused(), first);
    auto again = application->open_focused(load(path));
    frame();
    // The handle given back is the open document's, not one for the copy just loaded, so the
    // caller goes on working with the document that may hold edits. The two documents counted
    // below are this one and the untitled one.
    EXPECT_EQ(again, first);
    EXPECT_EQ(*application->document_manager.focused(), first);
    EXPECT_EQ(application->document_manager.unique_documents().size(), 2u);
}
