#include "document/Editor.h"
#include "document/LoadDocx.h"
#include "document/Recovery.h"
#include "document/RecoveryWriter.h"
#include "stdx/AtomicFile.h"

#include "CursorFixture.h"
#include "LoaderFixture.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace quarvel::document {

using cursor::test::body_at;
using document::test::TemporaryFolder;

namespace {

RecoveryEntry sample_recovery_entry()
{
    RecoveryEntry entry;
    entry.copy = "7.docx";
    entry.name = "Agreement \"final\".docx";
    entry.original = "/home/lawyer/Agreement \"final\".docx";
    entry.original_stamp = FileStamp { 1234, -5, 99, 2049 };
    entry.copied_at = 1797691557;
    entry.size = 4321;
    entry.hash = "0123456789abcdef";
    return entry;
}

mode_t mode_bits_of(std::filesystem::path const& path)
{
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

void write_recovery_file(std::filesystem::path const& path, std::string_view bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// A blank document with one word typed into it.
DocumentHandle typed_document(std::string text)
{
    auto record = OpenDocument::blank();
    record.path = "/nowhere/memo.docx";
    record.file_name = "memo.docx";
    Editor editor;
    EXPECT_EQ(apply_locked(editor, record, cursor::EditRequest(cursor::EditTarget::caret(body_at({ 0 }, 0)), cursor::EditOp(cursor::edit::InsertText { std::move(text) }))), ApplyOutcome::Applied);
    EXPECT_TRUE(record.has_unsaved_changes());
    return DocumentHandle::make(std::move(record));
}

void type_more(DocumentHandle const& handle, std::string text)
{
    Editor editor;
    auto record = handle.write();
    EXPECT_EQ(apply_locked(editor, *record, cursor::EditRequest(cursor::EditTarget::caret(body_at({ 0 }, 0)), cursor::EditOp(cursor::edit::InsertText { std::move(text) }))), ApplyOutcome::Applied);
}

// The copies a run's folder holds, read as documents: their body texts.
std::vector<std::string> copied_texts(std::string const& folder)
{
    std::vector<std::string> texts;
    std::error_code error;
    for (auto const& entry : std::filesystem::directory_iterator(folder, error)) {
        if (!is_copy_name(entry.path().filename().string()))
            continue;
        auto bytes = std::make_shared<std::string const>(quarvel::test::read_file(entry.path()));
        auto loaded = load_docx(entry.path().string(), bytes);
        texts.push_back(loaded.is_error() ? "unreadable" : loaded->plain_text());
    }
    std::sort(texts.begin(), texts.end());
    return texts;
}

auto flush_deadline()
{
    return RecoveryWriter::Clock::now() + std::chrono::seconds(10);
}

}

TEST(RecoveryIndex, ReadsBackWhatItWrites)
{
    RecoveryIndex index;
    index.program = "0.2.42";
    index.process = 4242;
    index.settled = true;
    index.documents.push_back(sample_recovery_entry());
    auto never_saved = sample_recovery_entry();
    never_saved.copy = "8.docx";
    never_saved.original.reset();
    never_saved.original_stamp.reset();
    index.documents.push_back(never_saved);
    auto read = RecoveryIndex::parse(index.to_json());
    ASSERT_FALSE(read.is_error()) << read.error().chain();
    EXPECT_EQ(read.value(), index);
}

// Whatever an index holds that is not what this version writes is refused, saying why, and
// never taken for an index with fewer documents.
TEST(RecoveryIndex, RefusesWhatItDidNotWrite)
{
    RecoveryIndex index;
    index.program = "0.2.42";
    index.documents.push_back(sample_recovery_entry());
    std::string const good = index.to_json();
    auto replaced = [&](std::string from, std::string to) {
        std::string text = good;
        auto at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return text.replace(at, from.size(), to);
    };
    struct Case {
        std::string text;
        char const* says;
    };
    Case const cases[] = {
        { "", "damaged" },
        { "{\"format\":", "damaged" },
        { "[1,2]", "no object" },
        { replaced("\"quarvel-recovery\"", "\"other-tool\""), "another kind" },
        { replaced("\"version\":1", "\"version\":2"), "another version of Quarvel" },
        { replaced("\"settled\":false", "\"settled\":\"no\""), "wrong type" },
        { replaced("\"7.docx\"", "\"../../.bashrc\""), "names no copy" },
        { replaced("\"7.docx\"", "\"7.docx/..\""), "names no copy" },
        { replaced("\"0123456789abcdef\"", "\"xyz\""), "hash" },
        { replaced("\"size\":4321", "\"size\":-1"), "whole number" },
        { replaced("\"process\":0,", ""), "missing" },
        { replaced("\"documents\":[", "\"documents\":[{\"copy\":\"7.docx\"},"), "missing" },
        { good + "x", "damaged" },
    };
    for (auto const& c : cases) {
        auto read = RecoveryIndex::parse(c.text);
        ASSERT_TRUE(read.is_error()) << c.text;
        EXPECT_NE(read.error().chain().find(c.says), std::string::npos) << c.text << ": " << read.error().chain();
    }
    // The same copy listed twice.
    RecoveryIndex twice = index;
    twice.documents.push_back(sample_recovery_entry());
    EXPECT_TRUE(RecoveryIndex::parse(twice.to_json()).is_error());
}

// A run's folder and files are private; dropping a copy takes its entry; the orderly end
// leaves nothing.
TEST(RecoveryRun, KeepsPrivateCopiesAndGoesWholeAtTheOrderlyEnd)
{
    TemporaryFolder data;
    std::string const folder = data.file("recovery");
    auto made = RecoveryRun::create(folder, "0.2.42", 77);
    ASSERT_FALSE(made.is_error()) << made.error().chain();
    auto run = made.release_value();
    EXPECT_TRUE(std::filesystem::path(run->folder()).filename().string().starts_with("run-"));
    EXPECT_EQ(mode_bits_of(folder), 0700u);
    EXPECT_EQ(mode_bits_of(run->folder()), 0700u);

    RecoveryEntry entry;
    entry.name = "memo.docx";
    ASSERT_FALSE(run->keep(3, entry, "first bytes").is_error());
    ASSERT_EQ(run->index().documents.size(), 1u);
    auto const first = std::filesystem::path(run->folder()) / run->index().documents[0].copy;
    // A newer copy takes a name of its own; the one it replaces goes once the index lists it.
    ASSERT_FALSE(run->keep(3, entry, "copy bytes").is_error());
    ASSERT_EQ(run->index().documents.size(), 1u);
    auto const copy = std::filesystem::path(run->folder()) / run->index().documents[0].copy;
    EXPECT_NE(copy, first);
    EXPECT_FALSE(std::filesystem::exists(first));
    EXPECT_EQ(quarvel::test::read_file(copy), "copy bytes");
    EXPECT_EQ(mode_bits_of(copy), 0600u);
    EXPECT_EQ(mode_bits_of(std::filesystem::path(run->folder()) / "index.json"), 0600u);
    EXPECT_EQ(run->index().documents[0].size, 10u);

    ASSERT_FALSE(run->keep(4, entry, "other").is_error());
    ASSERT_FALSE(run->drop(3).is_error());
    EXPECT_FALSE(std::filesystem::exists(copy));
    ASSERT_EQ(run->index().documents.size(), 1u);
    EXPECT_EQ(quarvel::test::read_file(std::filesystem::path(run->folder()) / run->index().documents[0].copy), "other");
    // A copy a killed write left unlisted goes with the folder.
    write_recovery_file(std::filesystem::path(run->folder()) / "99.docx", "orphan");

    std::string const gone = run->folder();
    run->remove();
    EXPECT_FALSE(std::filesystem::exists(gone));
}

// A copy written into its file as it is made is measured as the file holds it; one whose
// writing fails leaves the copy before it listed and no file of its own.
TEST(RecoveryRun, KeepsACopyWrittenIntoItsFileWholeOrNotAtAll)
{
    TemporaryFolder data;
    auto run = RecoveryRun::create(data.file("recovery"), "0.2.42", 1).release_value();
    RecoveryEntry entry;
    entry.name = "memo.docx";
    std::string const body(300000, 'x');
    ASSERT_FALSE(run->keep_written(3, entry, [&](int fd) -> stdx::ErrorOr<void> {
                       TRY(stdx::AtomicFile::write_all(fd, "head"));
                       TRY(stdx::AtomicFile::write_all(fd, body));
                       // A header written again in its place, as a package's are.
                       if (::pwrite(fd, "HEAD", 4, 0) != 4)
                           return stdx::Report("pwrite failed");
                       return {};
                   }).is_error());
    ASSERT_EQ(run->index().documents.size(), 1u);
    auto const kept = run->index().documents[0];
    auto const copy = std::filesystem::path(run->folder()) / kept.copy;
    EXPECT_EQ(quarvel::test::read_file(copy), "HEAD" + body);
    // What the file holds is what the entry says, as a scan checks it.
    RecoveryEntry same;
    same.name = "memo.docx";
    ASSERT_FALSE(run->keep(4, same, "HEAD" + body).is_error());
    EXPECT_EQ(run->index().documents[1].size, kept.size);
    EXPECT_EQ(run->index().documents[1].hash, kept.hash);

    auto failed = run->keep_written(3, entry, [&](int fd) -> stdx::ErrorOr<void> {
        TRY(stdx::AtomicFile::write_all(fd, "half"));
        return stdx::Report("disk full");
    });
    ASSERT_TRUE(failed.is_error());
    EXPECT_NE(failed.error().chain().find("disk full"), std::string::npos);
    ASSERT_EQ(run->index().documents.size(), 2u);
    EXPECT_EQ(run->index().documents[0].copy, kept.copy);
    EXPECT_EQ(quarvel::test::read_file(copy), "HEAD" + body);
    size_t files = 0;
    for (auto const& file : std::filesystem::recursive_directory_iterator(run->folder()))
        files += file.is_regular_file() ? 1 : 0;
    // The two copies and the index, nothing of the failed write.
    EXPECT_EQ(files, 3u);
}

// A live run's folder is never offered; once it ended (its lock free) its copies are, whole
// ones only; a run that ended with nothing unsaved is removed; a damaged one is left as it
// is and said.
TEST(RecoveryScan, OffersTheWholeCopiesOfRunsThatEndedOnly)
{
    TemporaryFolder data;
    std::string const folder = data.file("recovery");
    auto live = RecoveryRun::create(folder, "0.2.42", 1).release_value();
    RecoveryEntry entry;
    entry.name = "memo.docx";
    entry.original = "/home/lawyer/memo.docx";
    ASSERT_FALSE(live->keep(1, entry, "first copy").is_error());
    ASSERT_FALSE(live->keep(2, entry, "second copy").is_error());
    ASSERT_FALSE(live->mark_settled().is_error());
    std::string const live_folder = live->folder();
    auto empty = RecoveryRun::create(folder, "0.2.42", 2).release_value();
    std::string const empty_folder = empty->folder();
    empty.reset();

    auto scan = RecoveryScan::of(folder);
    EXPECT_TRUE(scan.runs.empty()) << "a live run's copies are its own";
    EXPECT_TRUE(scan.problems.empty());
    EXPECT_FALSE(std::filesystem::exists(empty_folder)) << "a run with nothing to recover is removed";

    // Ended: the second copy cut short.
    std::string const first_copy = live->index().documents[0].copy;
    std::string const second_copy = live->index().documents[1].copy;
    live.reset();
    write_recovery_file(std::filesystem::path(live_folder) / second_copy, "second");
    scan = RecoveryScan::of(folder);
    ASSERT_EQ(scan.runs.size(), 1u);
    EXPECT_TRUE(scan.settled_run_ended);
    ASSERT_EQ(scan.runs[0]->offered().size(), 1u);
    EXPECT_EQ(scan.runs[0]->offered()[0].copy, first_copy);
    ASSERT_EQ(scan.problems.size(), 1u);
    EXPECT_NE(scan.problems[0].find("damaged"), std::string::npos) << scan.problems[0];
    auto read = scan.runs[0]->read_copy(scan.runs[0]->offered()[0]);
    ASSERT_FALSE(read.is_error()) << read.error().chain();
    EXPECT_EQ(read.value(), "first copy");

    // Held by this scan, the run is offered to no other.
    EXPECT_TRUE(RecoveryScan::of(folder).runs.empty());
    // A copy changed in place, its size kept, is not taken either.
    write_recovery_file(std::filesystem::path(live_folder) / first_copy, "first cOpy");
    EXPECT_TRUE(scan.runs[0]->read_copy(scan.runs[0]->offered()[0]).is_error());

    // Discarding removes the copy and its entry; the damaged one stays listed.
    ASSERT_FALSE(scan.runs[0]->discard(first_copy).is_error());
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(live_folder) / first_copy));
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(live_folder) / second_copy));
    ASSERT_EQ(scan.runs[0]->index().documents.size(), 1u);
    ASSERT_FALSE(scan.runs[0]->discard(second_copy).is_error());
    EXPECT_FALSE(std::filesystem::exists(live_folder)) << "the folder goes with its last entry";
}

// An index that does not read, or that another version wrote, is said and left as it is.
TEST(RecoveryScan, LeavesIndexesItCannotReadAsTheyAre)
{
    TemporaryFolder data;
    std::string const folder = data.file("recovery");
    struct Case {
        char const* run;
        std::string index;
        char const* says;
    };
    Case const cases[] = {
        { "run-00000000000000a1", "garbage{", "damaged" },
        { "run-00000000000000a2", R"({"format":"quarvel-recovery","version":9,"program":"9.0.0","documents":[]})", "another version of Quarvel (9.0.0" },
    };
    std::filesystem::create_directories(folder);
    for (auto const& c : cases) {
        std::filesystem::create_directories(std::filesystem::path(folder) / c.run);
        write_recovery_file(std::filesystem::path(folder) / c.run / "index.json", c.index);
    }
    auto scan = RecoveryScan::of(folder);
    EXPECT_TRUE(scan.runs.empty());
    ASSERT_EQ(scan.problems.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_NE(scan.problems[i].find(cases[i].says), std::string::npos) << scan.problems[i];
        EXPECT_EQ(quarvel::test::read_file(std::filesystem::path(folder) / cases[i].run / "index.json"), cases[i].index);
    }
}

// The writer copies a document at its first unsaved edit, again at a flush, and drops the
// copy once the document is saved or closed.
TEST(RecoveryWriter, FollowsEditsSavesAndCloses)
{
    TemporaryFolder data;
    std::string const folder = data.file("recovery");
    auto writer = std::make_unique<RecoveryWriter>(RecoveryRun::create(folder, "0.2.42", 1).release_value(), RecoveryWriterOptions { std::chrono::hours(1), {} });
    std::string const run = writer->folder();

    auto memo = typed_document("Clause one");
    auto other = typed_document("Other");
    writer->track(std::vector { memo, other });
    ASSERT_TRUE(writer->flush(flush_deadline()));
    EXPECT_EQ(copied_texts(run), (std::vector<std::string> { "Clause one|", "Other|" }));

    // Within the interval only a flush brings the copy up to date.
    type_more(memo, "New ");
    writer->track(std::vector { memo, other });
    ASSERT_TRUE(writer->flush(flush_deadline()));
    EXPECT_EQ(copied_texts(run), (std::vector<std::string> { "Clause oneNew |", "Other|" }));

    // Saved: the history stands where the file is.
    memo.write()->history->mark_saved();
    writer->track(std::vector { memo, other });
    ASSERT_TRUE(writer->flush(flush_deadline()));
    EXPECT_EQ(copied_texts(run), (std::vector<std::string> { "Other|" }));

    // Closed without saving.
    writer->track(std::vector { memo });
    ASSERT_TRUE(writer->flush(flush_deadline()));
    EXPECT_TRUE(copied_texts(run).empty());

    // The orderly end leaves nothing.
    type_more(memo, "Again ");
    writer->track(std::vector { memo });
    ASSERT_TRUE(writer->flush(flush_deadline()));
    EXPECT_EQ(copied_texts(run).size(), 1u);
    writer->finish();
    EXPECT_FALSE(std::filesystem::exists(run));
}

// Without flushes the thread keeps each copy at most the interval behind its document.
TEST(RecoveryWriter, KeepsCopiesAtMostTheIntervalBehind)
{
    TemporaryFolder data;
    std::string const folder = data.file("recovery");
    auto writer = std::make_unique<RecoveryWriter>(RecoveryRun::create(folder, "0.2.42", 1).release_value(), RecoveryWriterOptions { std::chrono::milliseconds(100), {} });
    auto memo = typed_document("One");
    writer->track(std::vector { memo });
    type_more(memo, "Two ");
    writer->track(std::vector { memo });
    auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (copied_texts(writer->folder()) != std::vector<std::string> { "OneTwo |" } && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(copied_texts(writer->folder()), (std::vector<std::string> { "OneTwo |" }));
}

// A recovered document takes over the ended run's copy: it moves into this run, and the
// ended run's folder goes with its last entry.
TEST(RecoveryWriter, AdoptsACopyFromARunThatEnded)
{
    TemporaryFolder data;
    std::string const folder = data.file("recovery");
    std::string ended_folder;
    {
        auto ended = RecoveryRun::create(folder, "0.2.42", 1).release_value();
        RecoveryEntry entry;
        entry.name = "memo.docx";
        ASSERT_FALSE(ended->keep(1, entry, typed_document("Kept").read()->docx.save_to_bytes().release_value()).is_error());
        ended_folder = ended->folder();
    }
    auto scan = RecoveryScan::of(folder);
    ASSERT_EQ(scan.runs.size(), 1u);
    std::shared_ptr<EndedRun> ended(std::move(scan.runs[0]));
    auto writer = std::make_unique<RecoveryWriter>(RecoveryRun::create(folder, "0.2.42", 2).release_value(), RecoveryWriterOptions { std::chrono::hours(1), {} });
    auto recovered = typed_document("Kept");
    writer->adopt(recovered, ended, ended->offered()[0]);
    writer->track(std::vector { recovered });
    ASSERT_TRUE(writer->flush(flush_deadline()));
    EXPECT_FALSE(std::filesystem::exists(ended_folder));
    EXPECT_EQ(copied_texts(writer->folder()), (std::vector<std::string> { "Kept|" }));
}

// A long document's copy is the package a save gives, its document part written in many
// pieces.
TEST(RecoveryWriter, WritesALongDocumentsCopyWhole)
{
    auto source = std::make_shared<std::string const>(quarvel::test::read_file(quarvel::test::shared_corpus_file("docx/legal/common-paper-design-partner-agreement.docx")));
    if (source->empty())
        GTEST_SKIP() << "the design partner agreement is not in the corpus";
    auto loaded = load_docx("/nowhere/agreement.docx", source);
    ASSERT_FALSE(loaded.is_error()) << loaded.error().chain();
    auto& children = loaded->docx.document.body.children;
    size_t const original = children.size();
    for (int copy = 1; copy < 40; ++copy) {
        for (size_t i = 0; i < original; ++i)
            children.push_back(children[i].clone());
    }
    Editor editor;
    ASSERT_EQ(apply_locked(editor, *loaded, cursor::EditRequest(cursor::EditTarget::caret(body_at({ 0 }, 0)), cursor::EditOp(cursor::edit::InsertText { "Signed. " }))), ApplyOutcome::Applied);
    auto document = DocumentHandle::make(loaded.release_value());

    TemporaryFolder data;
    auto writer = std::make_unique<RecoveryWriter>(RecoveryRun::create(data.file("recovery"), "0.2.42", 1).release_value(), RecoveryWriterOptions { std::chrono::hours(1), {} });
    writer->track(std::vector { document });
    ASSERT_TRUE(writer->flush(flush_deadline()));
    auto const expected = document.read()->docx.save_to_bytes(docx::Docx::SaveMode::SaveAs).release_value();
    std::vector<std::string> copies;
    for (auto const& entry : std::filesystem::directory_iterator(writer->folder())) {
        if (is_copy_name(entry.path().filename().string()))
            copies.push_back(quarvel::test::read_file(entry.path()));
    }
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(copies[0], expected);
    auto copied = docx::Docx::open(copies[0]);
    ASSERT_FALSE(copied.is_error()) << copied.error().chain();
    auto const* part = copied->archive->find("word/document.xml");
    ASSERT_NE(part, nullptr);
    EXPECT_GT(part->size, 4u << 20);
    EXPECT_EQ(copied_texts(writer->folder()), (std::vector<std::string> { document.read()->plain_text() }));
}

}

namespace quarvel::document {

namespace {

// A blank document of `paragraphs` short paragraphs, typed into: unsaved.
DocumentHandle long_typed_document(size_t paragraphs)
{
    auto handle = typed_document("Paragraph 0");
    auto record = handle.write();
    auto& children = record->docx.document.body.children;
    children.reserve(paragraphs);
    for (size_t n = 1; n < paragraphs; ++n)
        children.push_back(children[0].clone());
    return handle;
}

// The one copy a run's folder holds; empty while it holds none.
std::string the_copy(std::string const& folder)
{
    std::error_code error;
    for (auto const& entry : std::filesystem::directory_iterator(folder, error)) {
        if (is_copy_name(entry.path().filename().string()))
            return quarvel::test::read_file(entry.path());
    }
    return {};
}

}

// A long body is copied a slice at a time but for a forced copy; after a sliced copy was given
// up by an edit meanwhile, whole while the document is still being edited (else it would be
// given up again) or once the copy is an interval behind, and sliced again once the edits
// pause (a long paste's end).
TEST(RecoveryWriter, ACopyGivenUpIsTakenWholeOnlyWhileTheEditsGoOn)
{
    using namespace std::chrono_literals;
    constexpr size_t long_body = RecoveryWriter::sliced_body_blocks;
    struct Case {
        size_t blocks;
        bool forced;
        bool given_up;
        RecoveryWriter::Clock::duration since_last_edit;
        bool overdue;
        bool sliced;
    };
    Case const cases[] = {
        { long_body, false, false, 0ms, false, true },
        { long_body, false, false, 0ms, true, true },
        { long_body - 1, false, false, 10s, false, false },
        { long_body, true, false, 10s, false, false },
        { long_body, false, true, 100ms, false, false },
        { long_body, false, true, recovery_typing_pause - 1ms, false, false },
        { long_body, false, true, recovery_typing_pause, false, true },
        { long_body, false, true, 10s, true, false },
        { 50 * long_body, false, true, 10s, false, true },
    };
    for (auto const& c : cases)
        EXPECT_EQ(RecoveryWriter::copies_sliced(c.blocks, c.forced, c.given_up, c.since_last_edit, c.overdue), c.sliced)
            << c.blocks << " blocks, forced " << c.forced << ", given up " << c.given_up << ", " << std::chrono::duration_cast<std::chrono::milliseconds>(c.since_last_edit).count()
            << " ms, overdue " << c.overdue;
}

// The copy of a long document is the package a save gives, though its body is copied a slice
// at a time as it is written: the heap never holds a whole copy of the body meanwhile. An
// edit made while a copy is written gives that copy up, not as a failure: a later copy,
// cloned whole while the edits go on, holds the edit.
TEST(RecoveryWriter, CopiesALongBodyASliceAtATimeAndTakesItAgainWhenEditedMeanwhile)
{
    size_t const before = quarvel::test::heap_in_use();
    auto document = long_typed_document(10 * RecoveryWriter::sliced_body_blocks);
    size_t const model = quarvel::test::heap_in_use() - before;
    TemporaryFolder data;
    auto writer = std::make_unique<RecoveryWriter>(RecoveryRun::create(data.file("recovery"), "0.2.42", 1).release_value(), RecoveryWriterOptions { std::chrono::milliseconds(50), {} });
    std::string const folder = writer->folder();
    size_t const idle = quarvel::test::heap_in_use();
    size_t peak = idle;
    writer->track(std::vector { document });
    auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (the_copy(folder).empty() && std::chrono::steady_clock::now() < deadline) {
        peak = std::max(peak, quarvel::test::heap_in_use());
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    auto const expected = document.read()->docx.save_to_bytes(docx::Docx::SaveMode::SaveAs).release_value();
    ASSERT_EQ(the_copy(folder), expected);
    EXPECT_LT(peak - idle, model / 4) << "the model took " << model << " bytes";

    // Edits while copies are written, until one lands behind them.
    std::string typed;
    for (int key = 0; key < 200; ++key) {
        type_more(document, "k");
        typed += "k";
        writer->track(std::vector { document });
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    auto const last = document.read()->docx.save_to_bytes(docx::Docx::SaveMode::SaveAs).release_value();
    while (the_copy(folder) != last && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(the_copy(folder) == last);
    EXPECT_TRUE(writer->take_failures().empty());
}

}
