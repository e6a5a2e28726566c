/*
 * Checks the library's file operations (duplicate, paste, rename, delete and the backup they rely
 * on) against real files in temporary folders. A LibraryFixture ties disk and tree together: add()
 * writes a file and registers its record, and the operation under test then works on that handle.
 * Backup and tab closing are passed in as callbacks, so a test can count them, make them fail or
 * use the real backup. A paste takes its source from the tree's clipboard, so put_on_clipboard has
 * to run before paste_file. Results are layered as an error, a success without a path, or a
 * success with one, which is why is_error() is checked before the value is read.
 */
#include "document/Backup.h"
#include "document/LibraryActions.h"
#include "document/LibraryFiles.h"
#include "document/LoadDocx.h"

#include "CursorFixture.h"
#include "DocumentFixture.h"
#include "LoaderFixture.h"
#include "document/Editor.h"
#include "stdx/Paths.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace quarvel::document {

using document::test::TemporaryFolder;
using quarvel::document::test::record_at;

namespace {

// Makes the parent folders first, because an ofstream does not create them and names such as
// "sub/b.docx" are used. The stream is a temporary, so it is closed, and the bytes handed over,
// before the next statement reads the file.
void write_library_file(std::string const& path, std::string_view bytes)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

bool exists(std::string const& path)
{
    // With an error_code the call returns false instead of throwing, so a path that cannot be
    // examined counts as absent.
    std::error_code error;
    return std::filesystem::exists(path, error);
}

// Names the folder holds, sorted, one blank between.
std::string listing(std::string const& folder)
{
    std::vector<std::string> names;
    // Does not descend: a subfolder appears under its own name only, which is why tests list "sub"
    // separately. A folder that is missing throws.
    for (auto const& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // A directory_iterator has no fixed order, so comparing with a fixed string needs the sort.
    std::sort(names.begin(), names.end());
    std::string text;
    for (auto const& name : names)
        text += (text.empty() ? "" : " ") + name;
    return text;
}

// Backups counted, stored nowhere.
struct CountingBackup {
    std::vector<std::string> paths;
    BackupFunction function()
    {
        // Reports success every time, so the operation goes on past its backup step. The lambda
        // keeps a pointer to this object, which must therefore outlive the function and stay in
        // place.
        return [this](std::string const& path) -> stdx::ErrorOr<void> {
            paths.push_back(path);
            return {};
        };
    }
};

// A library rooted at the folder, with loaded records for the given paths, and the tabs the
// application would keep.
struct LibraryFixture {
    TemporaryFolder folder;
    Library tree;
    // Filled by hand: add() opens no tab, so a test that cares about tabs pushes the handle
    // itself.
    std::vector<DocumentHandle> tabs;
    CountingBackup backups;

    LibraryFixture() { tree.root = DirectoryNode(folder.path().string()); }
    std::string file(std::string_view name) const { return folder.file(name); }
    // A name with a folder in it, such as "sub/b.docx", puts the record into a child node of the
    // root rather than among the root's own files.
    DocumentHandle add(std::string_view name, std::string_view content = "bytes")
    {
        write_library_file(file(name), content);
        return tree.root.add_document(record_at(file(name)));
    }
    // A span owns nothing, so the tests ask for it anew at each call instead of holding one across
    // a change to the tree.
    std::span<DocumentHandle const> open() const { return tree.root.loaded_documents(); }
    CloseTabs close_tabs()
    {
        // Erases every tab equal to the handle and does nothing when there is none.
        return [this](DocumentHandle const& handle) { std::erase(tabs, handle); };
    }
};

}

TEST(LibraryFiles, NamesSplitAtTheLastDot)
{
    struct Case {
        std::string_view name;
        std::string_view stem;
        std::optional<std::string_view> extension;
    };
    // A dot at the very start does not begin an extension: ".hidden" is all stem, while
    // ".hidden.pdf" splits at its second dot. No extension is nullopt, not an empty string.
    Case const cases[] = {
        { "Contract.docx", "Contract", "docx" },
        { "a.b.docx", "a.b", "docx" },
        { "notes", "notes", std::nullopt },
        { ".hidden", ".hidden", std::nullopt },
        { ".hidden.pdf", ".hidden", "pdf" },
    };
    for (auto const& c : cases) {
        auto parts = split_file_name(c.name);
        EXPECT_EQ(parts.stem, c.stem) << c.name;
        EXPECT_EQ(parts.extension, c.extension) << c.name;
    }
    // The first copy carries the word alone and numbers start at 2. The word comes from the
    // caller, and a name without an extension gets no trailing dot.
    EXPECT_EQ(copy_name(split_file_name("Contract.docx"), "copy", 1), "Contract copy.docx");
    EXPECT_EQ(copy_name(split_file_name("Contract.docx"), "copy", 2), "Contract copy 2.docx");
    EXPECT_EQ(copy_name(split_file_name("notes"), "Kopie", 3), "notes Kopie 3");
}

TEST(LibraryFiles, DuplicateTakesTheNextFreeNameAndNeedsAnExtension)
{
    struct Case {
        char const* name;
        // Files there before, beside the document.
        std::vector<char const*> before;
        // The copy's name; empty for no copy.
        char const* copy;
    };
    // In the last case the plain copy name and number 2 are both taken, so the search ends at
    // "Contract copy 3.docx". For "a.b.docx" only the last part counts as the extension, so the
    // word goes after "a.b".
    Case const cases[] = {
        { "a.b.docx", {}, "a.b copy.docx" },
        { "notes", {}, "" },
        { ".hidden", {}, "" },
        { "Contract.docx", { "Contract copy.docx" }, "Contract copy 2.docx" },
        { "Contract.docx", { "Contract copy.docx", "Contract copy 2.docx" }, "Contract copy 3.docx" },
    };
    for (auto const& c : cases) {
        // A fresh folder for each case, since copies left by an earlier one would shift the next
        // free number.
        LibraryFixture library;
        auto handle = library.add(c.name, "original");
        for (auto const* taken : c.before)
            write_library_file(library.file(taken), "taken");
        auto copied = duplicate_document(handle, "copy");
        ASSERT_FALSE(copied.is_error()) << c.name << ": " << copied.error().chain();
        // A document without an extension is passed over as a success holding no path, not
        // reported as an error.
        if (*c.copy == 0) {
            EXPECT_FALSE(copied->has_value()) << c.name;
            continue;
        }
        ASSERT_TRUE(copied->has_value()) << c.name;
        // The first star unwraps the result, the second the optional path inside it.
        EXPECT_EQ(**copied, library.file(c.copy)) << c.name;
        EXPECT_EQ(quarvel::test::read_file(library.file(c.copy)), "original") << c.name;
        // Nothing taken was replaced.
        for (auto const* taken : c.before)
            EXPECT_EQ(quarvel::test::read_file(library.file(taken)), "taken") << c.name;
    }
}

TEST(LibraryFiles, DuplicateOfAVanishedFileSaysSo)
{
    LibraryFixture library;
    auto handle = library.add("gone.docx");
    // Only the disk changes; the record stays in the tree, so the operation itself has to notice
    // the loss and name the file in its error.
    std::filesystem::remove(library.file("gone.docx"));
    auto copied = duplicate_document(handle, "copy");
    ASSERT_TRUE(copied.is_error());
    EXPECT_NE(copied.error().chain().find("gone.docx"), std::string::npos);
    EXPECT_EQ(listing(library.folder.path().string()), "");
}

TEST(LibraryFiles, PastingACopyIntoItsOwnFolderDoesNothing)
{
    LibraryFixture library;
    auto handle = library.add("a.docx");
    // The last argument tells a cut (true) from a copy (false).
    put_on_clipboard(library.tree, handle, false);
    // The source is also the row pasted onto, so source and target folder are the same. Unlike
    // duplicate_document, this adds no numbered copy.
    auto pasted = paste_file(library.tree, library.open(), handle, "copy", library.backups.function());
    ASSERT_FALSE(pasted.is_error());
    EXPECT_FALSE(pasted->has_value());
    EXPECT_TRUE(library.backups.paths.empty());
    EXPECT_EQ(listing(library.folder.path().string()), "a.docx");
}

TEST(LibraryFiles, PastingACopyOverATakenNameTakesTheNextFreeOne)
{
    LibraryFixture library;
    auto source = library.add("a.docx", "source");
    // The row only marks the destination: the paste goes into the folder that holds it.
    auto row = library.add("sub/b.docx");
    // Written without a record, so the tree knows nothing of it and the clash shows only on disk.
    write_library_file(library.file("sub/a.docx"), "other");
    put_on_clipboard(library.tree, source, false);
    auto pasted = paste_file(library.tree, library.open(), row, "copy", library.backups.function());
    ASSERT_FALSE(pasted.is_error()) << pasted.error().chain();
    EXPECT_EQ(**pasted, library.file("sub/a copy.docx"));
    EXPECT_EQ(quarvel::test::read_file(library.file("sub/a.docx")), "other");
    EXPECT_EQ(quarvel::test::read_file(library.file("sub/a copy.docx")), "source");
    // A copy makes no backup.
    EXPECT_TRUE(library.backups.paths.empty());
}

TEST(LibraryFiles, CopyOfASinceDeletedFilePastesNothingSilently)
{
    LibraryFixture library;
    auto source = library.add("a.docx");
    auto row = library.add("sub/b.docx");
    put_on_clipboard(library.tree, source, false);
    std::filesystem::remove(library.file("a.docx"));
    auto pasted = paste_file(library.tree, library.open(), row, "copy", library.backups.function());
    // Differs from duplicating a vanished file, and from pasting a vanished cut, which are both
    // errors.
    ASSERT_FALSE(pasted.is_error());
    EXPECT_FALSE(pasted->has_value());
    EXPECT_EQ(listing(library.file("sub")), "b.docx");
}

TEST(LibraryFiles, CutPasteMovesTheFileWithItsRecordAndASecondPasteFails)
{
    LibraryFixture library;
    auto moved = library.add("a.docx", "content");
    auto row = library.add("sub/b.docx");
    put_on_clipboard(library.tree, moved, true);
    auto pasted = paste_file(library.tree, library.open(), row, "copy", library.backups.function());
    ASSERT_FALSE(pasted.is_error()) << pasted.error().chain();
    EXPECT_EQ(**pasted, library.file("sub/a.docx"));
    EXPECT_FALSE(exists(library.file("a.docx")));
    EXPECT_EQ(quarvel::test::read_file(library.file("sub/a.docx")), "content");
    // The backup is asked for under the path the file had before the move.
    EXPECT_EQ(library.backups.paths, std::vector<std::string> { library.file("a.docx") });
    // The record went with its file, into the subfolder's entry.
    EXPECT_EQ(moved.read()->path, library.file("sub/a.docx"));
    EXPECT_EQ(moved.read()->file_name, "a.docx");
    EXPECT_TRUE(library.tree.root.files.empty());
    ASSERT_EQ(library.tree.root.children.size(), 1u);
    // The row's own b.docx and the record that has just moved in.
    EXPECT_EQ(library.tree.root.children[0].files.size(), 2u);
    // The paste leaves the clipboard filled, which is what makes the second paste below possible.
    EXPECT_TRUE(library.tree.clipboard.has_value());

    // The clipboard still names the old path, which is gone now.
    auto again = paste_file(library.tree, library.open(), row, "copy", library.backups.function());
    EXPECT_TRUE(again.is_error());
    EXPECT_EQ(quarvel::test::read_file(library.file("sub/a.docx")), "content");
}

TEST(LibraryFiles, MovingOntoAnExistingFileIsRefused)
{
    LibraryFixture library;
    auto source = library.add("a.docx", "mine");
    auto row = library.add("sub/b.docx");
    write_library_file(library.file("sub/a.docx"), "theirs");
    put_on_clipboard(library.tree, source, true);
    auto pasted = paste_file(library.tree, library.open(), row, "copy", library.backups.function());
    // A move does not look for a free name as a copy does: a taken name is an error, and both
    // files and the record stay as they were.
    ASSERT_TRUE(pasted.is_error());
    EXPECT_NE(pasted.error().chain().find("exists"), std::string::npos);
    EXPECT_EQ(quarvel::test::read_file(library.file("a.docx")), "mine");
    EXPECT_EQ(quarvel::test::read_file(library.file("sub/a.docx")), "theirs");
    EXPECT_EQ(source.read()->path, library.file("a.docx"));
}

TEST(LibraryFiles, RenameRefusesBadNames)
{
    struct Case {
        std::string name;
        bool refused;
    };
    // A value means refused. The length limit is 255 bytes with the extension: 251 + 5 = 256 is
    // too long, 250 + 5 = 255 fits. The extension must stay the same apart from letter case, and
    // ".docx" fails because its leading dot leaves it without one. The name with the zero byte is
    // given its length, 8, since otherwise the string would end at "a" and be refused for its
    // missing extension instead.
    Case const cases[] = {
        { "", true },
        { ".", true },
        { "..", true },
        { "a/b.docx", true },
        { "a\\b.docx", true },
        { std::string("a\0b.docx", 8), true },
        { std::string(251, 'x') + ".docx", true },
        { std::string(250, 'x') + ".docx", false },
        { "Contract", true },
        { "Contract.pdf", true },
        { "Contract.DOCX", false },
        { "New name.docx", false },
        { ".docx", true },
    };
    for (auto const& c : cases)
        EXPECT_EQ(rename_refusal("Contract.docx", c.name).has_value(), c.refused) << c.name.size() << " " << c.name;
    // The extension rule holds both ways: a document without one may not gain one.
    EXPECT_FALSE(rename_refusal("notes", "other notes").has_value());
    EXPECT_TRUE(rename_refusal("notes", "notes.docx").has_value());
}

TEST(LibraryFiles, RenameRefusalKeepsTheFileAndAsksAgain)
{
    LibraryFixture library;
    auto handle = library.add("a.docx", "mine");
    write_library_file(library.file("b.docx"), "theirs");
    // A taken name, a lost extension, a path separator and an empty name. The library is shared by
    // all four, so a refusal that changed anything would show in the checks after the loop.
    for (std::string_view name : { "b.docx", "a", "../a.docx", "" }) {
        auto result = rename_document(library.tree, handle, name, library.backups.function());
        EXPECT_EQ(result.outcome, RenameResult::Outcome::Refused) << name;
        EXPECT_FALSE(result.message.empty()) << name;
    }
    EXPECT_EQ(quarvel::test::read_file(library.file("a.docx")), "mine");
    EXPECT_EQ(quarvel::test::read_file(library.file("b.docx")), "theirs");
    EXPECT_EQ(handle.read()->path, library.file("a.docx"));
    // Refusal comes before the backup step, so a bad name costs no backup.
    EXPECT_TRUE(library.backups.paths.empty());
}

TEST(LibraryFiles, RenameToTheSameNameOnlyBacksUp)
{
    LibraryFixture library;
    auto handle = library.add("a.docx", "mine");
    auto result = rename_document(library.tree, handle, "a.docx", library.backups.function());
    // The name is taken, but by the document itself, so this must not count as a clash and be
    // refused.
    EXPECT_EQ(result.outcome, RenameResult::Outcome::Unchanged);
    EXPECT_EQ(library.backups.paths, std::vector<std::string> { library.file("a.docx") });
    EXPECT_EQ(listing(library.folder.path().string()), "a.docx");
}

TEST(LibraryFiles, RenameWithoutABackupKeepsTheName)
{
    LibraryFixture library;
    auto handle = library.add("a.docx", "mine");
    // A backup that fails ends in Failed rather than Refused, with the cause carried into the
    // message, and neither the file nor the record is renamed.
    auto result = rename_document(library.tree, handle, "b.docx", [](std::string const&) -> stdx::ErrorOr<void> { return stdx::Report("disk full"); });
    EXPECT_EQ(result.outcome, RenameResult::Outcome::Failed);
    EXPECT_NE(result.message.find("disk full"), std::string::npos);
    EXPECT_EQ(listing(library.folder.path().string()), "a.docx");
    EXPECT_EQ(handle.read()->path, library.file("a.docx"));
}

TEST(LibraryFiles, AfterRenameAndMoveSaveWritesTheNewFileOnly)
{
    for (bool by_rename : { true, false }) {
        LibraryFixture library;
        std::string const original = library.file("a.docx");
        // A real blank document, because load_docx has to parse it; the short texts used elsewhere
        // would not do.
        write_library_file(original, *OpenDocument::blank().docx.save_to_bytes());
        auto bytes = std::make_shared<std::string const>(quarvel::test::read_file(original));
        auto loaded = load_docx(original, bytes);
        ASSERT_FALSE(loaded.is_error());
        OpenDocument record = loaded.release_value();
        // Taken while the file is still at its old path. The save at the end must come out as
        // Saved even though the path has changed since.
        record.file_stamp = FileStamp::of_path(original);
        Editor editor;
        // Leaves an unsaved edit in the record, so the later steps can show that it survives and
        // the save has something to write. It is applied before the record is moved into the tree;
        // from then on only the handle is used.
        ASSERT_EQ(apply_locked(editor, record, cursor::EditRequest(cursor::EditTarget::caret(cursor::test::body_at({ 0 }, 0)), cursor::EditOp(cursor::edit::InsertLineBreak {}))), ApplyOutcome::Applied);
        auto handle = library.tree.root.add_document(std::move(record));
        std::string expected;
        if (by_rename) {
            auto result = rename_document(library.tree, handle, "b.docx", library.backups.function());
            ASSERT_EQ(result.outcome, RenameResult::Outcome::Renamed) << result.message;
            expected = library.file("b.docx");
        } else {
            // Gives the paste a row in another folder, so the file keeps its name and changes its
            // folder, the reverse of the rename branch.
            auto row = library.add("sub/other.docx");
            put_on_clipboard(library.tree, handle, true);
            auto pasted = paste_file(library.tree, library.open(), row, "copy", library.backups.function());
            ASSERT_FALSE(pasted.is_error()) << pasted.error().chain();
            expected = library.file("sub/a.docx");
        }
        EXPECT_EQ(handle.read()->path, expected);
        EXPECT_EQ(handle.read()->file_name, *stdx::file_name_of(expected));
        // The library's entry is the record itself, so a scan that finds the new file keeps it.
        EXPECT_EQ(find_by_path(library.open(), expected), handle);
        EXPECT_FALSE(find_by_path(library.open(), original).has_value());
        // The watcher's next scan: the old path gone, the new file found and loaded again.
        library.tree.root.remove_document(original);
        EXPECT_TRUE(library.tree.holds(handle));
        // Adding a record for a path already held gives back the existing handle, so the freshly
        // loaded record does not replace the one with the unsaved edit.
        EXPECT_EQ(library.tree.root.add_document(record_at(expected)), handle);
        EXPECT_TRUE(handle.read()->has_unsaved_changes());

        // Were the old path still in use anywhere in the record, this save would bring the
        // original file back, which the next checks rule out.
        auto saved = handle.write()->save();
        ASSERT_FALSE(saved.is_error()) << saved.error().chain();
        EXPECT_EQ(*saved, SaveOutcome::Saved);
        EXPECT_FALSE(exists(original)) << by_rename;
        EXPECT_TRUE(exists(expected));
    }
}

TEST(LibraryFiles, DeleteWithoutABackupKeepsTheFile)
{
    LibraryFixture library;
    auto handle = library.add("a.docx", "mine");
    library.tabs.push_back(handle);
    // The backups folder cannot be made: a file holds its name.
    TemporaryFolder data;
    // Uses the real backup_document, which needs "backups" to be a folder; a plain file of that
    // name makes its creation fail.
    write_library_file(data.file("backups"), "in the way");
    stdx::AppDirectories directories { .identifier = "test", .cache_dir = data.file("cache"), .config_dir = data.path().string(), .data_dir = data.path().string(), .data_local_dir = data.path().string() };
    auto deleted = delete_document(library.tree, handle, [&](std::string const& path) { return backup_document(path, directories); }, library.close_tabs());
    ASSERT_TRUE(deleted.is_error());
    EXPECT_NE(deleted.error().chain().find("backup"), std::string::npos);
    EXPECT_EQ(quarvel::test::read_file(library.file("a.docx")), "mine");
    // Nothing else changed either: the entry and the tab stay.
    EXPECT_TRUE(library.tree.holds(handle));
    EXPECT_EQ(library.tabs.size(), 1u);
}

// The backups folder may hold a file of the user's that looks like a temporary file.
TEST(LibraryFiles, ABackupLeavesAUserFileNamedLikeATemporaryOne)
{
    LibraryFixture library;
    auto handle = library.add("a.docx", "mine");
    TemporaryFolder data;
    std::filesystem::create_directories(data.file("backups"));
    std::ofstream(data.file("backups/tmp-0123456789abcdef.docx"), std::ios::binary) << "the user's";
    stdx::AppDirectories directories { .identifier = "test", .cache_dir = data.file("cache"), .config_dir = data.path().string(), .data_dir = data.path().string(), .data_local_dir = data.path().string() };
    auto backed_up = backup_document(library.file("a.docx"), directories);
    ASSERT_FALSE(backed_up.is_error()) << backed_up.error().chain();
    // The expected name is computed from the content and the extension, given without its dot, not
    // from the document's own name.
    EXPECT_EQ(quarvel::test::read_file(data.file("backups/" + backup_name("mine", "docx"))), "mine");
    EXPECT_EQ(quarvel::test::read_file(data.file("backups/tmp-0123456789abcdef.docx")), "the user's");
}

TEST(LibraryFiles, DeleteRemovesTheFileEntryAndTabAfterABackup)
{
    LibraryFixture library;
    auto handle = library.add("a.docx", "mine");
    library.tabs.push_back(handle);
    TemporaryFolder data;
    stdx::AppDirectories directories { .identifier = "test", .cache_dir = data.file("cache"), .config_dir = data.path().string(), .data_dir = data.path().string(), .data_local_dir = data.path().string() };
    // Here the backup works, so the delete runs through: the file, its entry in the tree and its
    // tab all go.
    auto deleted = delete_document(library.tree, handle, [&](std::string const& path) { return backup_document(path, directories); }, library.close_tabs());
    ASSERT_FALSE(deleted.is_error()) << deleted.error().chain();
    EXPECT_EQ(**deleted, library.file("a.docx"));
    EXPECT_FALSE(exists(library.file("a.docx")));
    // The content must still be found in the backup once the original is gone.
    EXPECT_EQ(quarvel::test::read_file(data.file("backups/" + backup_name("mine", "docx"))), "mine");
    // The test's own handle remains usable for this question after the tree has dropped the
    // record.
    EXPECT_FALSE(library.tree.holds(handle));
    EXPECT_TRUE(library.tabs.empty());
}

}
