#include "document/Backup.h"
#include "document/DocumentKind.h"
#include "document/Editor.h"
#include "document/LoadDocx.h"

#include "CursorFixture.h"
#include "LoaderFixture.h"
#include "support/CleanSave.h"
#include "stdx/AtomicFile.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <fstream>
#include <mutex>
#include <thread>
#include <sys/stat.h>
#include <unistd.h>

namespace quarvel::document {

using cursor::test::body_at;
using document::test::TemporaryFolder;

namespace {

std::string blank_package_bytes()
{
    auto bytes = OpenDocument::blank().docx.save_to_bytes();
    EXPECT_FALSE(bytes.is_error());
    return bytes.release_value();
}

void write_file(std::string const& path, std::string_view bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// A document read from its file as the loader reads it, edited once.
OpenDocument read_and_edit(std::string const& path)
{
    auto bytes = std::make_shared<std::string const>(quarvel::test::read_file(path));
    auto loaded = load_docx(path, bytes);
    EXPECT_FALSE(loaded.is_error()) << loaded.error().chain();
    OpenDocument record = loaded.release_value();
    record.file_stamp = FileStamp::of_path(path);
    Editor editor;
    EXPECT_EQ(apply_locked(editor, record, cursor::EditRequest(cursor::EditTarget::caret(body_at({ 0 }, 0)), cursor::EditOp(cursor::edit::InsertLineBreak {}))), ApplyOutcome::Applied);
    EXPECT_TRUE(record.has_unsaved_changes());
    return record;
}

// The body text of the package at the path, as our reader reads it.
std::string saved_text(std::string const& path)
{
    auto loaded = load_docx(path, std::make_shared<std::string const>(quarvel::test::read_file(path)));
    EXPECT_FALSE(loaded.is_error()) << loaded.error().chain();
    return loaded.is_error() ? std::string() : loaded.value().plain_text();
}

// What a save may leave: private folders or temporary files beside the file and in its
// metadata folder.
size_t temporaries_in(std::filesystem::path const& folder)
{
    size_t count = 0;
    for (auto const* where : { "", ".quarvel" }) {
        std::error_code error;
        for (auto const& entry : std::filesystem::directory_iterator(folder / where, error)) {
            auto const name = entry.path().filename().string();
            if (stdx::AtomicFile::is_private_folder_name(name) || stdx::AtomicFile::is_temporary_name(name))
                ++count;
        }
    }
    return count;
}

enum class Expect : uint8_t {
    Saved,
    NeedsSaveAs,
    ChangedOnDisk,
    Error,
};

}

// Another program writes the file while the save writes its own: the save leaves the file as
// the other program wrote it, says so, and the document stays unsaved; Overwrite then writes.
TEST(Saving, AFileChangedDuringTheSaveIsNotWrittenOver)
{
    TemporaryFolder folder;
    std::string const path = folder.file("a.docx");
    write_file(path, blank_package_bytes());
    OpenDocument record = read_and_edit(path);
    SaveOptions options;
    options.write = [&](int fd, stdx::AtomicFile::Writer const& write) -> stdx::ErrorOr<void> {
        write_file(path, "someone else's bytes");
        return write(fd);
    };
    auto saved = record.save(options);
    ASSERT_FALSE(saved.is_error()) << saved.error().chain();
    EXPECT_EQ(*saved, SaveOutcome::ChangedOnDisk);
    EXPECT_EQ(quarvel::test::read_file(path), "someone else's bytes");
    EXPECT_TRUE(record.has_unsaved_changes());
    auto const metadata = std::filesystem::path(path).parent_path() / ".quarvel";
    EXPECT_TRUE(!std::filesystem::exists(metadata) || std::filesystem::is_empty(metadata)) << "a temporary file was left";

    auto overwritten = record.save({ .overwrite = SaveOptions::Overwrite::Always });
    ASSERT_FALSE(overwritten.is_error()) << overwritten.error().chain();
    EXPECT_EQ(*overwritten, SaveOutcome::Saved);
    EXPECT_NE(quarvel::test::read_file(path), "someone else's bytes");
    EXPECT_FALSE(record.has_unsaved_changes());
}

namespace {

// How another program changes the file while a save runs.
enum class OutsideWrite : uint8_t {
    // A new file renamed over it, as word processors save.
    Replaced,
    // New bytes written into the file itself.
    WrittenInPlace,
    Removed,
};

// A writer on a thread of its own: asked at a step of the save, it changes the target and
// the save goes on once it has.
class OutsideWriter {
public:
    OutsideWriter(std::string path, OutsideWrite how)
        : m_path(std::move(path))
        , m_how(how)
        , m_thread([this] { run(); })
    {
    }
    ~OutsideWriter()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }
    // Changes the file now and waits until it is done.
    void change()
    {
        std::unique_lock lock(m_mutex);
        m_asked = true;
        m_changed.notify_all();
        m_changed.wait(lock, [&] { return !m_asked; });
    }

private:
    void run()
    {
        std::unique_lock lock(m_mutex);
        while (true) {
            m_changed.wait(lock, [&] { return m_asked || m_stop; });
            if (m_stop)
                return;
            switch (m_how) {
            case OutsideWrite::Replaced:
                write_file(m_path + ".other", "the other program's file");
                std::filesystem::rename(m_path + ".other", m_path);
                break;
            case OutsideWrite::WrittenInPlace:
                write_file(m_path, "the other program's file");
                break;
            case OutsideWrite::Removed:
                std::filesystem::remove(m_path);
                break;
            }
            m_asked = false;
            m_changed.notify_all();
        }
    }

    std::string m_path;
    OutsideWrite m_how;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_asked { false };
    bool m_stop { false };
    std::thread m_thread;
};

}

// Another program changes the file at each step of a save, up to the moment it is replaced and
// just after: the save never writes over its file and never takes that file for its own. The
// document keeps its unsaved changes and the stamp of the file it read, so the next save asks.
TEST(Saving, AnOutsideWriteAtAnyStepOfTheSaveIsAnOutsideChange)
{
    using Step = stdx::AtomicFile::Step;
    for (auto step : { Step::Created, Step::Written, Step::Synced, Step::Checked, Step::Renamed }) {
        for (auto how : { OutsideWrite::Replaced, OutsideWrite::WrittenInPlace, OutsideWrite::Removed }) {
            SCOPED_TRACE(testing::Message() << "step " << int(step) << ", outside write " << int(how));
            TemporaryFolder folder;
            std::string const path = folder.file("a.docx");
            write_file(path, blank_package_bytes());
            OpenDocument record = read_and_edit(path);
            auto const read_stamp = record.file_stamp;
            OutsideWriter writer(path, how);
            SaveOptions options;
            options.at_step = [&](Step reached) {
                if (reached == step)
                    writer.change();
            };
            auto saved = record.save(options);
            ASSERT_FALSE(saved.is_error()) << saved.error().chain();
            EXPECT_EQ(*saved, SaveOutcome::ChangedOnDisk);
            if (how == OutsideWrite::Removed)
                EXPECT_FALSE(std::filesystem::exists(path));
            else
                EXPECT_EQ(quarvel::test::read_file(path), "the other program's file");
            EXPECT_TRUE(record.has_unsaved_changes());
            EXPECT_EQ(record.file_stamp, read_stamp);
            EXPECT_EQ(temporaries_in(folder.path()), 0u);

            // Asked again, and the user's Overwrite writes the document.
            EXPECT_EQ(*record.save(), SaveOutcome::ChangedOnDisk);
            auto overwritten = record.save({ .overwrite = SaveOptions::Overwrite::Always });
            ASSERT_FALSE(overwritten.is_error()) << overwritten.error().chain();
            EXPECT_EQ(*overwritten, SaveOutcome::Saved);
            EXPECT_FALSE(record.has_unsaved_changes());
            EXPECT_EQ(record.file_stamp, FileStamp::of_path(path));
            EXPECT_EQ(saved_text(path), record.plain_text());
        }
    }
}

// Without another writer the stamp kept is that of the file written, which is what the path
// names afterwards.
TEST(Saving, TheStampKeptIsTheWrittenFiles)
{
    TemporaryFolder folder;
    std::string const path = folder.file("a.docx");
    write_file(path, blank_package_bytes());
    OpenDocument record = read_and_edit(path);
    std::vector<stdx::AtomicFile::Step> reached;
    SaveOptions options;
    options.at_step = [&](stdx::AtomicFile::Step step) { reached.push_back(step); };
    auto saved = record.save(options);
    ASSERT_FALSE(saved.is_error()) << saved.error().chain();
    EXPECT_EQ(*saved, SaveOutcome::Saved);
    using Step = stdx::AtomicFile::Step;
    EXPECT_EQ(reached, (std::vector<Step> { Step::Created, Step::Written, Step::Synced, Step::Checked, Step::Renamed }));
    ASSERT_TRUE(record.file_stamp);
    EXPECT_EQ(record.file_stamp, FileStamp::of_path(path));
    EXPECT_FALSE(record.has_unsaved_changes());
}

TEST(Saving, WhatMayBeWrittenOverAndWhatNot)
{
    struct Case {
        char const* name;
        char const* file;
        std::function<void(OpenDocument&, std::string const& path)> prepare;
        Expect expect;
    };
    Case const cases[] = {
        { "docx", "a.docx", [](OpenDocument&, std::string const&) {}, Expect::Saved },
        { "read-only", "a.docx", [](OpenDocument& record, std::string const&) { record.read_only = true; }, Expect::NeedsSaveAs },
        { "locked", "a.docx", [](OpenDocument& record, std::string const&) { record.locked = LockedContent {}; }, Expect::Error },
        { "pdf", "a.pdf", [](OpenDocument& record, std::string const&) { record.is_pdf = true; }, Expect::Error },
        { "converted .doc", "a.doc", [](OpenDocument&, std::string const&) {}, Expect::NeedsSaveAs },
        { "zip entry", "a.docx", [](OpenDocument& record, std::string const&) { record.file_stamp.reset(); }, Expect::NeedsSaveAs },
        { "untitled", "a.docx", [](OpenDocument& record, std::string const&) { record.path.reset(); }, Expect::NeedsSaveAs },
        { "changed on disk", "a.docx", [](OpenDocument&, std::string const& path) { write_file(path, "someone else's bytes"); }, Expect::ChangedOnDisk },
        { "file marked read-only", "a.docx", [](OpenDocument&, std::string const& path) { std::filesystem::permissions(path, std::filesystem::perms::owner_read); },
            Expect::NeedsSaveAs },
    };
    for (auto const& c : cases) {
        TemporaryFolder folder;
        std::string const path = folder.file(c.file);
        write_file(path, blank_package_bytes());
        OpenDocument record = read_and_edit(path);
        c.prepare(record, path);
        std::string const before = quarvel::test::read_file(path);

        auto saved = record.save();
        std::string const after = quarvel::test::read_file(path);
        switch (c.expect) {
        case Expect::Saved:
            ASSERT_FALSE(saved.is_error()) << c.name << ": " << saved.error().chain();
            EXPECT_EQ(*saved, SaveOutcome::Saved) << c.name;
            EXPECT_NE(after, before) << c.name;
            EXPECT_FALSE(record.has_unsaved_changes()) << c.name;
            EXPECT_EQ(record.file_stamp, FileStamp::of_path(path)) << c.name;
            continue;
        case Expect::Error:
            EXPECT_TRUE(saved.is_error()) << c.name;
            break;
        case Expect::NeedsSaveAs:
            ASSERT_FALSE(saved.is_error()) << c.name << ": " << saved.error().chain();
            EXPECT_EQ(*saved, SaveOutcome::NeedsSaveAs) << c.name;
            break;
        case Expect::ChangedOnDisk:
            ASSERT_FALSE(saved.is_error()) << c.name << ": " << saved.error().chain();
            EXPECT_EQ(*saved, SaveOutcome::ChangedOnDisk) << c.name;
            break;
        }
        EXPECT_EQ(after, before) << c.name;
        EXPECT_TRUE(record.has_unsaved_changes()) << c.name;
        EXPECT_EQ(temporaries_in(folder.path()), 0u) << c.name;
    }
}

TEST(Saving, OverwritingAChangedFileTakesTheUsersWord)
{
    TemporaryFolder folder;
    std::string const path = folder.file("a.docx");
    write_file(path, blank_package_bytes());
    OpenDocument record = read_and_edit(path);
    write_file(path, "changed elsewhere");
    ASSERT_EQ(*record.save(), SaveOutcome::ChangedOnDisk);
    SaveOptions overwrite;
    overwrite.overwrite = SaveOptions::Overwrite::Always;
    auto saved = record.save(overwrite);
    ASSERT_FALSE(saved.is_error()) << saved.error().chain();
    EXPECT_EQ(*saved, SaveOutcome::Saved);
    EXPECT_TRUE(quarvel::test::read_file(path).starts_with("PK"));
    // Saved over once, the file is ours again.
    EXPECT_EQ(*record.save(), SaveOutcome::Saved);
}

// A link put in the file's place between reading and saving: Overwrite replaces the link
// with the document and leaves the file it leads to alone; the document's own link, still
// leading to the file read, is written through; writing through a planted link is a choice.
TEST(Saving, ALinkPlantedInTheFilesPlaceIsReplacedNotWrittenThrough)
{
    enum class Plant : uint8_t { PlantedLink, RetargetedLink, OwnLink, DanglingLink };
    struct Case {
        char const* name;
        Plant plant;
        bool through_link;
        // The document ends in the path itself (a regular file) rather than in the target.
        bool path_becomes_file;
    };
    Case const cases[] = {
        { "a link planted over the file", Plant::PlantedLink, false, true },
        { "the user's link turned to another file", Plant::RetargetedLink, false, true },
        { "the user's link, unchanged", Plant::OwnLink, false, false },
        { "a planted link leading nowhere", Plant::DanglingLink, false, true },
        { "a planted link, written through by choice", Plant::PlantedLink, true, false },
    };
    for (auto const& c : cases) {
        TemporaryFolder folder;
        auto const root = std::filesystem::path(folder.path());
        std::filesystem::create_directories(root / "matter");
        std::filesystem::create_directories(root / "outside");
        std::string const path = (root / "matter" / "doc.docx").string();
        std::string const victim = (root / "outside" / "victim.docx").string();
        write_file(victim, "victim's own bytes");
        if (c.plant == Plant::PlantedLink || c.plant == Plant::DanglingLink) {
            write_file(path, blank_package_bytes());
        } else {
            write_file((root / "matter" / "real.docx").string(), blank_package_bytes());
            std::filesystem::create_symlink("real.docx", path);
        }
        OpenDocument record = read_and_edit(path);
        std::filesystem::remove(path);
        if (c.plant == Plant::PlantedLink || c.plant == Plant::RetargetedLink)
            std::filesystem::create_symlink("../outside/victim.docx", path);
        else if (c.plant == Plant::DanglingLink)
            std::filesystem::create_symlink("../outside/none.docx", path);
        else
            std::filesystem::create_symlink("real.docx", path);

        auto const link = retargeted_link(path, record.file_stamp);
        EXPECT_EQ(link.has_value(), c.plant != Plant::OwnLink) << c.name;
        if (link && c.plant != Plant::DanglingLink) {
            EXPECT_EQ(std::filesystem::path(*link), std::filesystem::weakly_canonical(victim)) << c.name;
        }

        SaveOptions options;
        options.overwrite = SaveOptions::Overwrite::Always;
        options.through_retargeted_link = c.through_link;
        auto saved = record.save(options);
        ASSERT_FALSE(saved.is_error()) << c.name << ": " << saved.error().chain();
        EXPECT_EQ(*saved, SaveOutcome::Saved) << c.name;
        EXPECT_EQ(std::filesystem::is_symlink(path), !c.path_becomes_file) << c.name;
        EXPECT_EQ(saved_text(path), record.plain_text()) << c.name;
        if (c.through_link) {
            EXPECT_TRUE(quarvel::test::read_file(victim).starts_with("PK")) << c.name;
        } else {
            EXPECT_EQ(quarvel::test::read_file(victim), "victim's own bytes") << c.name;
        }
        if (c.plant == Plant::OwnLink) {
            EXPECT_TRUE(quarvel::test::read_file((root / "matter" / "real.docx").string()).starts_with("PK")) << c.name;
        }
        EXPECT_EQ(temporaries_in(root / "matter"), 0u) << c.name;
        EXPECT_EQ(temporaries_in(root / "outside"), 0u) << c.name;
        EXPECT_FALSE(std::filesystem::exists(root / "outside" / ".quarvel")) << c.name;
        // Saved once, the file is the document's own again.
        EXPECT_EQ(*record.save(), SaveOutcome::Saved) << c.name;
    }
}

TEST(Saving, SaveAsWritesANewDocxAndNeverADocName)
{
    TemporaryFolder folder;
    std::string const doc = folder.file("old.doc");
    std::string const original = "not touched";
    write_file(doc, blank_package_bytes());
    OpenDocument record = read_and_edit(doc);
    write_file(doc, original);
    ASSERT_EQ(*record.save(SaveOptions { SaveOptions::Overwrite::Always, {}, {} }), SaveOutcome::NeedsSaveAs);

    auto saved = record.save_as(doc);
    ASSERT_FALSE(saved.is_error()) << saved.error().chain();
    EXPECT_EQ(quarvel::test::read_file(doc), original);
    EXPECT_EQ(record.path, doc + ".docx");
    EXPECT_EQ(record.file_name, "old.doc.docx");
    EXPECT_TRUE(quarvel::test::read_file(doc + ".docx").starts_with("PK"));
    EXPECT_FALSE(record.has_unsaved_changes());
    EXPECT_EQ(*record.save(), SaveOutcome::Saved);

    auto pdf = OpenDocument::blank();
    pdf.is_pdf = true;
    EXPECT_TRUE(pdf.save_as(folder.file("x.docx")).is_error());
    EXPECT_FALSE(std::filesystem::exists(folder.file("x.docx")));
}

TEST(Saving, AWriteFailingHalfwayLeavesTheOldFileAndNoTemporary)
{
    TemporaryFolder folder;
    std::string const path = folder.file("a.docx");
    write_file(path, blank_package_bytes());
    OpenDocument record = read_and_edit(path);
    std::string const before = quarvel::test::read_file(path);

    SaveOptions failing;
    failing.write = [](int fd, stdx::AtomicFile::Writer const& write) -> stdx::ErrorOr<void> {
        // Half the package reaches the disk, then the disk is full.
        TRY(write(fd));
        off_t const size = ::lseek(fd, 0, SEEK_END);
        EXPECT_GT(size, 0);
        EXPECT_EQ(::ftruncate(fd, size / 2), 0);
        return stdx::Report("disk full");
    };
    auto saved = record.save(failing);
    ASSERT_TRUE(saved.is_error());
    EXPECT_NE(saved.error().chain().find("disk full"), std::string::npos) << saved.error().chain();
    EXPECT_EQ(quarvel::test::read_file(path), before);
    EXPECT_EQ(temporaries_in(folder.path()), 0u);
    EXPECT_TRUE(record.has_unsaved_changes());
}

TEST(Saving, ADocumentReadWithRepairsIsBackedUpBeforeItsFirstSave)
{
    TemporaryFolder folder;
    std::string const path = folder.file("a.docx");
    write_file(path, blank_package_bytes());
    OpenDocument record = read_and_edit(path);
    record.docx.diagnostics.push_back(docx::Diagnostic { 0, 0, stdx::Report("repaired") });

    std::vector<std::string> backed_up;
    SaveOptions options;
    options.backup = [&](std::string const& file) -> stdx::ErrorOr<void> {
        backed_up.push_back(file);
        return stdx::Report("no room for backups");
    };
    std::string const before = quarvel::test::read_file(path);
    EXPECT_TRUE(record.save(options).is_error());
    EXPECT_EQ(quarvel::test::read_file(path), before);

    options.backup = [&](std::string const& file) -> stdx::ErrorOr<void> {
        backed_up.push_back(file);
        return {};
    };
    EXPECT_EQ(*record.save(options), SaveOutcome::Saved);
    EXPECT_EQ(*record.save(options), SaveOutcome::Saved);
    EXPECT_EQ(backed_up, (std::vector<std::string> { path, path }));
}

TEST(Saving, AnEditedCorpusDocumentSavesClean)
{
    TemporaryFolder folder;
    std::string const path = folder.file("52449.docx");
    std::string const original = quarvel::test::read_file(quarvel::test::corpus_dir() / "docx" / "poi" / "52449.docx");
    ASSERT_FALSE(original.empty());
    write_file(path, original);
    OpenDocument record = read_and_edit(path);
    auto unedited = docx::Docx::open(original);
    ASSERT_FALSE(unedited.is_error());
    auto unedited_save = unedited->save_to_bytes();
    ASSERT_FALSE(unedited_save.is_error());

    ASSERT_EQ(*record.save(), SaveOutcome::Saved);
    auto report = quarvel::test::check_clean_save(record.docx, *unedited_save);
    EXPECT_TRUE(report.clean()) << report.to_string();
    EXPECT_EQ(quarvel::test::read_file(path), report.bytes);
}

TEST(Backup, NamesFromContentAndExtension)
{
    EXPECT_EQ(backup_name("abc", "docx"), "4aa3e4b34416e6c9.docx.bak");
    EXPECT_EQ(backup_name("", "pdf"), "bd60acb658c79e45.pdf.bak");

    struct Case {
        char const* path;
        std::optional<std::string_view> extension;
    };
    Case const cases[] = {
        { "/a/b.docx", "docx" },
        { "/a/b.tar.gz", "gz" },
        { "/a/b.", "" },
        { "/a/notes", std::nullopt },
        { "/a/.docx", std::nullopt },
        { "/a/..", std::nullopt },
        { "/", std::nullopt },
    };
    for (auto const& c : cases)
        EXPECT_EQ(file_extension(c.path), c.extension) << c.path;
}

TEST(Backup, WritesPrivateCopiesNamedByContent)
{
    TemporaryFolder folder;
    stdx::AppDirectories directories;
    directories.data_dir = folder.file("data/deeper");
    auto const backups = std::filesystem::path(directories.data_dir) / "backups";

    std::string const docx = folder.file("a.docx");
    std::string const pdf = folder.file("b.pdf");
    write_file(docx, "abc");
    write_file(pdf, "");
    ASSERT_FALSE(backup_document(docx, directories).is_error());
    ASSERT_FALSE(backup_document(docx, directories).is_error());
    ASSERT_FALSE(backup_document(pdf, directories).is_error());
    EXPECT_EQ(quarvel::test::read_file(backups / "4aa3e4b34416e6c9.docx.bak"), "abc");
    EXPECT_TRUE(std::filesystem::exists(backups / "bd60acb658c79e45.pdf.bak"));

    struct stat info {};
    ASSERT_EQ(::stat(backups.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat((backups / "4aa3e4b34416e6c9.docx.bak").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    write_file(docx, "abd");
    ASSERT_FALSE(backup_document(docx, directories).is_error());
    size_t files = 0;
    for (auto const& entry : std::filesystem::directory_iterator(backups)) {
        (void)entry;
        ++files;
    }
    EXPECT_EQ(files, 3u);
}

TEST(Backup, RefusesWhatCannotBeBackedUp)
{
    TemporaryFolder folder;
    stdx::AppDirectories directories;
    directories.data_dir = folder.file("data");
    std::string const notes = folder.file("notes");
    write_file(notes, "text");
    auto refused = backup_document(notes, directories);
    ASSERT_TRUE(refused.is_error());
    EXPECT_NE(refused.error().message().find("has no extension"), std::string::npos) << refused.error().message();
    EXPECT_FALSE(std::filesystem::exists(folder.file("data")));

    EXPECT_EQ(backup_document(folder.file("x.docx"), std::nullopt).error().message(), "failed to find a backup directory");
    auto missing = backup_document(folder.file("missing.docx"), directories);
    ASSERT_TRUE(missing.is_error());
    EXPECT_NE(missing.error().chain().find("missing.docx"), std::string::npos);
    ::mkfifo(folder.file("pipe.docx").c_str(), 0600);
    EXPECT_TRUE(backup_document(folder.file("pipe.docx"), directories).is_error());
}

}
