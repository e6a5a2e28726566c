/*
 * Tests the Redliner: which documents it lists, what reverting one does to the record and its
 * file, and how its row and menu lead there. Each test works on copies of corpus files in a
 * temporary folder, edited through a real editor. The revert tests mostly call revert_document
 * directly, with a backup callback of their own that records or refuses the backup. The last two
 * go through drawn controls instead, where a frame must have drawn a row before it can be clicked.
 * Throughout, the file's bytes are read before and after, since a revert may change the record in
 * memory without writing the file.
 */
#include "../application/FrameTestSupport.h"

#include "document/Editor.h"
#include "document/LoadDocx.h"
#include "quarvel/panels/RedlinerPanel.h"
#include "quarvel/panels/RedlinerRow.h"
#include "support/TestSupport.h"

#include <cstdlib>

using namespace quarvel;
using app::RedlinerPanel;
using app::RevertOutcome;
using app::RevertOptions;
using quarvel::test::read_text;
using quarvel::test::TemporaryDirectory;

namespace {

using quarvel::test::single_paragraph_source;
std::string const locked_source = quarvel::test::shared_corpus_file("docx/poi/bug53475-password-is-pass.docx").string();

// Inserts at the default caret position. The request is queued and drained at once, so the edit is
// in the record when this returns, and the count of 1 confirms that the editor took it.
void type_into(document::DocumentHandle const& handle, std::string text)
{
    document::Editor editor;
    editor.queue_request(handle, cursor::EditRequest(cursor::EditTarget::caret({}), cursor::EditOp(cursor::edit::InsertText { std::move(text) })));
    EXPECT_EQ(editor.drain(), 1u);
}

}

class Redliner : public quarvel::test::FrameFixture {
protected:
    Redliner()
    {
        // Backups go to a data folder of the test's own.
        setenv("XDG_DATA_HOME", (folder.path() / "data").c_str(), 1);
    }
    // Removes the variable so that later tests in the process do not look for data in this test's
    // folder.
    ~Redliner() override { unsetenv("XDG_DATA_HOME"); }

    // A copy of the corpus file in the test folder, loaded as a record that may be saved over
    // its file.
    document::OpenDocument copy_and_load(std::string const& name, std::string const& from = single_paragraph_source)
    {
        auto path = folder.path() / name;
        std::filesystem::copy_file(from, path, std::filesystem::copy_options::overwrite_existing);
        // A copied file takes over the permissions of its source, so a read-only corpus file would
        // give a copy that cannot be saved over.
        std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
        return load(path.string());
    }

    // Opens the copy in the application itself and draws one frame, unlike copy_and_load, whose
    // record belongs to no document list yet.
    document::DocumentHandle open(std::string const& name)
    {
        auto handle = application->open_focused(copy_and_load(name));
        frame();
        return handle;
    }

    std::string path_of(std::string const& name) const { return (folder.path() / name).string(); }

    // Asks the panel's own listing function, not the drawn rows, so no frame is needed between an
    // edit and the check.
    std::vector<std::string> listed_names() const
    {
        std::vector<std::string> names;
        for (auto const& handle : RedlinerPanel::listed_documents(application->document_manager))
            names.push_back(handle.read()->file_name);
        return names;
    }

    // The named control clicked where it is drawn, with the primary or the secondary button.
    void left_click(std::string const& name)
    {
        ASSERT_TRUE(toolkit.click_item(name, [&] { application->update(context); })) << name << " is not drawn";
        input.clear();
    }
    void right_click(std::string const& name)
    {
        // The final 1 picks the secondary button; left_click leaves it out and gets the primary
        // one.
        ASSERT_TRUE(toolkit.click_item(name, [&] { application->update(context); }, 1)) << name << " is not drawn";
        input.clear();
    }

    TemporaryDirectory folder { "quarvel-redliner" };
};

namespace {

// The Redliner's row of the edited document, and its menu's rows.
std::string const memo_row = "redliner memo.docx";
// Menu entries are found by their label alone, while the row's name is "redliner " followed by the
// file name.
std::string const redline_entry = "Redline";
std::string const revert_entry = "Revert";

}

TEST_F(Redliner, OnlyDocumentsWithEditsInEffectAreListed)
{
    // Memo is opened before brief, so a list kept in opening order would fail the check for path
    // order below.
    auto memo = open("memo.docx");
    auto brief = open("brief.docx");
    EXPECT_TRUE(listed_names().empty());

    type_into(brief, "x");
    EXPECT_EQ(listed_names(), std::vector<std::string> { "brief.docx" });
    type_into(memo, "y");
    // In the order of the open-document list (by path).
    EXPECT_EQ(listed_names(), (std::vector<std::string> { "brief.docx", "memo.docx" }));

    // Brief had a single edit, so one undo leaves none in effect and it drops off the list
    // although it is still open.
    document::undo(*brief.write());
    EXPECT_EQ(listed_names(), std::vector<std::string> { "memo.docx" });

    // A generated document is never listed, edited or not.
    memo.write()->generated = true;
    EXPECT_TRUE(listed_names().empty());
}

TEST_F(Redliner, RevertOfAnEditedDocumentWritesTheBaseAfterABackup)
{
    auto handle = open("memo.docx");
    std::string const path = path_of("memo.docx");
    // Bytes and text are both kept: the text shows that the content came back, the bytes whether
    // the file was written at all.
    std::string const original_bytes = read_text(path);
    std::string const original_text = handle.read()->plain_text();
    type_into(handle, "Inserted words. ");
    ASSERT_NE(handle.read()->plain_text(), original_text);

    std::vector<std::string> backed_up;
    RevertOptions options;
    // Runs in the middle of the revert. Returning an empty result means success and lets the write
    // go ahead.
    options.backup = [&](std::string const& file) -> stdx::ErrorOr<void> {
        // The file is still the one on disk when it is backed up.
        EXPECT_EQ(read_text(file), original_bytes);
        backed_up.push_back(file);
        return {};
    };
    auto outcome = app::revert_document(handle, application->commands, options);
    ASSERT_FALSE(outcome.is_error()) << outcome.error().chain();
    EXPECT_EQ(outcome.value(), RevertOutcome::Written);
    // One entry with this path: the backup was asked for exactly once, and for the right file.
    EXPECT_EQ(backed_up, std::vector<std::string> { path });

    auto record = handle.read();
    EXPECT_EQ(record->plain_text(), original_text);
    ASSERT_TRUE(record->history);
    // Position 0 together with an empty list means the history starts afresh, with nothing left to
    // undo.
    EXPECT_EQ(record->history->position(), 0u);
    EXPECT_TRUE(record->history->entries().empty());
    // Memory and file now hold the same content, so nothing counts as unsaved.
    EXPECT_FALSE(record->has_unsaved_changes());
    EXPECT_EQ(record->cursor, cursor::Cursor::start_of(cursor::Story::body()));
    EXPECT_FALSE(record->selection.active);
    // The file was written, and reads back as the original text.
    EXPECT_NE(read_text(path), original_bytes);
    // The written package differs in bytes from the first one even though its text is the same, so
    // the text is compared after loading it anew.
    auto reloaded = document::load_docx(path, std::make_shared<std::string const>(read_text(path)));
    ASSERT_FALSE(reloaded.is_error());
    EXPECT_EQ(reloaded.value().plain_text(), original_text);
}

TEST_F(Redliner, ARevertedDocumentStartsAgainFromItsBaseReadFromItsBytes)
{
    auto handle = open("memo.docx");
    std::string const original_text = handle.read()->plain_text();
    // As the loader hands a shown document over: its base read again from its bytes.
    {
        // The braces end this write access before type_into edits the same record.
        auto record = handle.write();
        record->spare_base = document::BaseModel::from_package(record->docx.archive->bytes());
    }
    type_into(handle, "Inserted words. ");
    RevertOptions options;
    options.backup = [](std::string const&) -> stdx::ErrorOr<void> { return {}; };
    auto outcome = app::revert_document(handle, application->commands, options);
    ASSERT_FALSE(outcome.is_error()) << outcome.error().chain();
    EXPECT_EQ(outcome.value(), RevertOutcome::Written);
    {
        auto record = handle.read();
        EXPECT_EQ(record->plain_text(), original_text);
        ASSERT_TRUE(record->history);
        // The new history must have a base with a package behind it, as the later comparison saves
        // that base to bytes.
        EXPECT_TRUE(record->history->shared_base().package());
    }
    // What is typed after the revert never reaches the base.
    type_into(handle, "Typed again. ");
    EXPECT_NE(handle.read()->plain_text(), original_text);
    document::undo(*handle.write());
    EXPECT_EQ(handle.read()->plain_text(), original_text);
    // After the undo the record is back at its base, so both must save to the same bytes. Words
    // that had leaked into the base would make the two differ.
    EXPECT_EQ(handle.read()->history->base()->save_to_bytes().value(), handle.read()->docx.save_to_bytes().value());
}

TEST_F(Redliner, RevertNeverWritesWhatMustNotBeWrittenOver)
{
    // Each case copies the file in from under name, lets prepare bring the record into the state
    // in question, and expects the outcome. That no backup is made and no byte changes is checked
    // for all of them alike.
    struct Case {
        char const* what;
        char const* name;
        std::string from;
        std::function<void(document::DocumentHandle const&)> prepare;
        RevertOutcome outcome;
    };
    // Two refusals are told apart. NothingRestored covers the unedited, locked and PDF records;
    // NotWritable covers edited ones whose file must not be replaced. The converted case has the
    // same content and edit as a writable document and differs by its .doc name.
    std::vector<Case> cases {
        // Nothing to go back to: the file is not rewritten either.
        { "never edited", "unedited.docx", single_paragraph_source, [](auto const&) {}, RevertOutcome::NothingRestored },
        // Opens as a blank locked package; its encrypted bytes must survive.
        { "locked package", "locked.docx", locked_source, [](auto const& handle) {
             // The history is put in by hand, so the locked record does have a base, and the
             // outcome must still be NothingRestored.
             auto record = handle.write();
             ASSERT_TRUE(record->locked);
             record->history.emplace(record->docx.clone());
         },
            RevertOutcome::NothingRestored },
        { "read-only record", "read-only.docx", single_paragraph_source, [](auto const& handle) {
             type_into(handle, "edit ");
             handle.write()->read_only = true;
         },
            RevertOutcome::NotWritable },
        { "from a .zip library", "archived.docx", single_paragraph_source, [](auto const& handle) {
             type_into(handle, "edit ");
             // Without a file stamp the record stands for one that has no file of its own on disk,
             // though here the copy exists and can be checked for changes.
             handle.write()->file_stamp.reset();
         },
            RevertOutcome::NotWritable },
        { "converted", "converted.doc", single_paragraph_source, [](auto const& handle) { type_into(handle, "edit "); }, RevertOutcome::NotWritable },
        { "a PDF", "scan.pdf", single_paragraph_source, [](auto const& handle) {
             type_into(handle, "edit ");
             handle.write()->is_pdf = true;
         },
            RevertOutcome::NothingRestored },
    };
    for (auto const& entry : cases) {
        SCOPED_TRACE(entry.what);
        // The handle is made directly and not opened in the application, so no pane or frame plays
        // a part.
        auto handle = document::DocumentHandle::make(copy_and_load(entry.name, entry.from));
        // Read before prepare runs, so a write during the preparation would show up as well.
        std::string const bytes = read_text(path_of(entry.name));
        entry.prepare(handle);

        bool backed_up = false;
        RevertOptions options;
        // The callback reports success, so a revert that wrongly got this far would go on to write
        // and fail the byte check too.
        options.backup = [&](std::string const&) -> stdx::ErrorOr<void> {
            backed_up = true;
            return {};
        };
        auto outcome = app::revert_document(handle, application->commands, options);
        ASSERT_FALSE(outcome.is_error()) << outcome.error().chain();
        EXPECT_EQ(outcome.value(), entry.outcome);
        EXPECT_FALSE(backed_up);
        EXPECT_EQ(read_text(path_of(entry.name)), bytes);
    }
}

TEST_F(Redliner, AFailedBackupOrSaveLeavesTheFileAndMarksTheDocumentUnsaved)
{
    auto handle = open("memo.docx");
    std::string const path = path_of("memo.docx");
    type_into(handle, "first ");
    // Saved with the edit: the file no longer holds the base.
    ASSERT_EQ(handle.write()->save().value(), document::SaveOutcome::Saved);
    // From here three states differ: the base, the file with "first ", and the record with "first
    // " and "second ". Reverting therefore leaves a record that does not match its file.
    std::string const saved_bytes = read_text(path);
    type_into(handle, "second ");

    RevertOptions no_backup;
    // The backup comes before the write, so its failure must stop the revert while the file is
    // still untouched.
    no_backup.backup = [](std::string const&) -> stdx::ErrorOr<void> { return stdx::Report("the backup folder is not writable"); };
    auto outcome = app::revert_document(handle, application->commands, no_backup);
    ASSERT_TRUE(outcome.is_error());
    // The error chain has to name the step that failed, not just the reason given by the callback.
    EXPECT_NE(outcome.error().chain().find("backed up"), std::string::npos) << outcome.error().chain();
    EXPECT_EQ(read_text(path), saved_bytes);
    // Reverted in memory, which is not what the file holds.
    EXPECT_EQ(handle.read()->history->position(), 0u);
    EXPECT_TRUE(handle.read()->has_unsaved_changes());

    // The first attempt already took the record back to its base, so a new edit is needed for the
    // second to have something to revert.
    type_into(handle, "third ");
    RevertOptions failing_write;
    failing_write.backup = [](std::string const&) -> stdx::ErrorOr<void> { return {}; };
    // Replaces the step that writes the file, so the backup succeeds and the save fails after it.
    failing_write.save.write = [](int, stdx::AtomicFile::Writer const&) -> stdx::ErrorOr<void> { return stdx::Report("disk full"); };
    outcome = app::revert_document(handle, application->commands, failing_write);
    ASSERT_TRUE(outcome.is_error());
    EXPECT_EQ(read_text(path), saved_bytes);
    EXPECT_TRUE(handle.read()->has_unsaved_changes());
}

TEST_F(Redliner, AFileChangedOnDiskIsNotWrittenOverWithoutTheUsersWord)
{
    auto handle = open("memo.docx");
    std::string const path = path_of("memo.docx");
    type_into(handle, "edit ");
    // Changes the file behind the record's back, which the revert has to notice before it writes.
    quarvel::test::write_text(path, "somebody else's version");

    RevertOptions options;
    options.backup = [](std::string const&) -> stdx::ErrorOr<void> { return {}; };
    auto outcome = app::revert_document(handle, application->commands, options);
    ASSERT_FALSE(outcome.is_error()) << outcome.error().chain();
    // A changed file is an outcome, not an error: the record is reverted in memory and the
    // decision about the file is left to the user.
    EXPECT_EQ(outcome.value(), RevertOutcome::ChangedOnDisk);
    EXPECT_EQ(read_text(path), "somebody else's version");
    EXPECT_TRUE(handle.read()->has_unsaved_changes());
    // The frame's save step asks before writing over it.
    EXPECT_TRUE(application->commands.save_asked(handle));
    frame();
    EXPECT_EQ(dialogs.shown_title(), "Save");
    // The dialog is still unanswered, so the other version must be there unchanged.
    EXPECT_EQ(read_text(path), "somebody else's version");
}

TEST_F(Redliner, RevertAsksThroughTheDialogAndOnlyOkReverts)
{
    auto handle = open("memo.docx");
    std::string const path = path_of("memo.docx");
    std::string const original_bytes = read_text(path);
    std::string const original_text = handle.read()->plain_text();
    type_into(handle, "Inserted words. ");
    // The panel has to be the active tool and drawn once before its row can be found by name.
    application->tools.active_tool = app::ToolPanel::Redliner;
    frame();

    right_click(memo_row);
    left_click(revert_entry);
    ASSERT_EQ(dialogs.shown_title(), "Revert");
    // Answer 1 declines and answer 0 is OK. The frame after each answer lets the application act
    // on it.
    dialogs.answer(1);
    frame();
    EXPECT_NE(handle.read()->plain_text(), original_text);
    EXPECT_EQ(read_text(path), original_bytes);

    // The menu is opened again from the start, which also shows that declining left the row
    // listed.
    right_click(memo_row);
    left_click(revert_entry);
    ASSERT_EQ(dialogs.shown_title(), "Revert");
    dialogs.answer(0);
    frame();
    EXPECT_EQ(handle.read()->plain_text(), original_text);
    EXPECT_NE(read_text(path), original_bytes);
    EXPECT_TRUE(application->messages.errors.empty()) << application->messages.errors.back();
    // A backup of the file as it was went to the data folder first.
    size_t backups = 0;
    // Directories do not count. A total of 1 over both rounds means the declined one made no
    // backup. If nothing had created the data folder, the iterator would throw and fail the test.
    for ([[maybe_unused]] auto const& entry : std::filesystem::recursive_directory_iterator(folder.path() / "data"))
        backups += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(backups, 1u);
    // Nothing is left to list.
    EXPECT_TRUE(listed_names().empty());
}

TEST_F(Redliner, ClickingARowOpensItsRedlineInAPaneToTheRight)
{
    auto handle = open("memo.docx");
    type_into(handle, "Inserted words. ");
    application->tools.active_tool = app::ToolPanel::Redliner;
    frame();
    // Starting from a single pane makes the second one below the result of the click.
    ASSERT_EQ(application->document_manager.panes.size(), 1u);

    left_click(memo_row);
    auto const& panes = application->document_manager.panes;
    ASSERT_EQ(panes.size(), 2u);
    ASSERT_EQ(panes[1].tabs.size(), 1u);
    // The redline is a document of its own, named "redline." plus the name of the edited file.
    EXPECT_EQ(panes[1].tabs[0].read()->file_name, "redline.memo.docx");

    // The menu's Redline does the same, as a second document.
    right_click(memo_row);
    left_click(redline_entry);
    size_t redlines = 0;
    // Counts over all open documents, whichever pane holds them. The total of 2 shows that asking
    // again opens another redline and does not go back to the first.
    for (auto const& tab : application->document_manager.documents())
        redlines += tab.read()->file_name == "redline.memo.docx" ? 1 : 0;
    EXPECT_EQ(redlines, 2u);
}
