// Every message that names a file gives its path as a quoted string, whatever the path holds,
// and the status bar shows it on one line.

#include "DocumentFixture.h"
#include "LoaderFixture.h"
#include "docx/parts/ZipBytes.h"
#include "document/Backup.h"
#include "document/DirectoryNode.h"
#include "document/Guard.h"
#include "document/Library.h"
#include "document/LibraryActions.h"
#include "document/LibraryFiles.h"
#include "document/Recovery.h"
#include "document/Watcher.h"
#include "quarvel/StatusMessages.h"
#include "translations/CurrentLocale.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <new>
#include <stdexcept>

namespace quarvel::document {

namespace {

// A quote, a backslash, a line break and a letter outside ASCII.
constexpr std::string_view hostile_name = "Ver\"trag\\Mül\nler.docx";
constexpr std::string_view quoted_hostile_name = "\"Ver\\\"trag\\\\Mül\\nler.docx\"";
// The same without the backslash, which archive entries and file names typed for a rename
// cannot hold (both are refused for it first).
constexpr std::string_view slashless_name = "Ver\"trag Mül\nler.docx";
constexpr std::string_view quoted_slashless_name = "\"Ver\\\"trag Mül\\nler.docx\"";

void write_file(std::filesystem::path const& path, std::string_view bytes)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The one error a folder scan reports.
std::string scan_error(std::string const& folder, ScanLimits limits = {})
{
    std::vector<std::string> files;
    std::vector<std::string> errors;
    auto scanned = scan_folder(folder, files, errors, nullptr, limits);
    if (scanned.is_error())
        return scanned.error().chain();
    return errors.size() == 1 ? errors.front() : "errors: " + std::to_string(errors.size());
}

// What a .zip library of these entries says: its first error, else its first refusal.
std::string zip_message(std::vector<docx::test::ZipBytes::RawEntry> entries)
{
    auto state = std::make_shared<WatcherState>();
    Watcher watcher(state);
    state->set_location(WatchLocation::zip("Bundle", std::make_shared<std::string const>(docx::test::ZipBytes::build(entries))));
    (void)watcher.turn();
    auto reports = state->take();
    if (!reports.errors.empty())
        return reports.errors.front();
    for (auto const& found : reports.found) {
        if (found.refusal)
            return *found.refusal;
    }
    return "nothing reported";
}

std::string guarded_failure(GuardedWork work, std::string_view document, std::function<void()> const& run)
{
    auto done = guarded(work, document, run);
    return done.is_error() ? done.error().chain() : "no failure";
}

// The text before the system's own reason, which it gives in parentheses at the end.
std::string without_reason(std::string const& text)
{
    return text.substr(0, text.rfind(" ("));
}

void throw_bad_alloc()
{
    throw std::bad_alloc();
}

struct PathCase {
    char const* name;
    // The message, made as the program makes it.
    std::function<std::string()> message;
    std::string expected;
};

}

TEST(PathMessages, EveryMessageNamingAFileQuotesItsPathAndTheStatusBarShowsItOnOneLine)
{
    test::TemporaryFolder folder;
    std::string const root = folder.path().string();
    std::string const hostile = root + "/" + std::string(hostile_name);
    std::string const quoted = "\"" + root + "/" + std::string(quoted_hostile_name).substr(1);
    std::string const slashless = root + "/" + std::string(slashless_name);

    // A folder of that name holding a folder, a document and a name that is not UTF-8.
    write_file(std::filesystem::path(hostile) / "inner" / "a.docx", "x");
    write_file(std::filesystem::path(hostile) / "b.docx", "x");
    write_file(std::filesystem::path(root) / "odd" / std::string(hostile_name) / "name\xff.docx", "x");
    std::string const odd = root + "/odd/" + std::string(hostile_name);
    std::string const quoted_odd = "\"" + root + "/odd/" + std::string(quoted_hostile_name).substr(1);

    // A file without an extension, and a read-only document, both of a hostile name.
    std::string const no_extension = root + "/Ver\"trag\\Mül\nler";
    write_file(no_extension, "x");
    std::string const read_only = root + "/ro/" + std::string(slashless_name);
    write_file(read_only, "x");
    std::filesystem::permissions(read_only, std::filesystem::perms::owner_read);

    // A recovery folder whose run lists a copy of a hostile name that is not there.
    std::string const recovery = root + "/recovery";
    std::string const run_folder = recovery + "/run-00000000000000a1";
    {
        RecoveryIndex index;
        index.program = "0.2.42";
        RecoveryEntry entry;
        entry.copy = "1.docx";
        entry.name = std::string(hostile_name);
        entry.size = 1;
        entry.hash = "0000000000000000";
        index.documents.push_back(entry);
        write_file(run_folder + "/index.json", index.to_json());
        std::filesystem::permissions(run_folder, std::filesystem::perms::owner_all);
    }

    // A library with a document to rename onto a name that is taken, and the read-only one.
    Library library;
    library.root = DirectoryNode(root);
    write_file(root + "/a.docx", "x");
    write_file(slashless, "x");
    auto const renamed = library.root.add_document(test::record_at(root + "/a.docx"));
    auto const kept = library.root.add_document(test::record_at(read_only));
    auto const no_backup = [](std::string const&) -> stdx::ErrorOr<void> { return {}; };

    std::string const quoted_dir = "\"" + root + "/ro/" + std::string(quoted_slashless_name).substr(1);
    PathCase const cases[] = {
        { "opening runs out of memory", [&] { return guarded_failure(GuardedWork::Open, hostile, throw_bad_alloc); },
            "Opening stopped: " + quoted + ": there is not enough memory for it" },
        { "a layout fails", [&] { return guarded_failure(GuardedWork::Layout, hostile, [] { throw std::runtime_error("too many blocks"); }); },
            "Laying out stopped: " + quoted + ": too many blocks" },
        { "an edit fails unexpectedly", [&] { return guarded_failure(GuardedWork::Edit, hostile, [] { throw 7; }); },
            "Editing stopped: " + quoted + ": an unexpected failure" },
        { "a redline runs out of memory", [&] { return guarded_failure(GuardedWork::Redline, hostile, throw_bad_alloc); },
            "The redline stopped: " + quoted + ": there is not enough memory for it" },
        { "a PDF page runs out of memory", [&] { return guarded_failure(GuardedWork::PdfPage, hostile, throw_bad_alloc); },
            "Reading a page stopped: " + quoted + ": there is not enough memory for it" },
        { "a recovery copy runs out of memory", [&] { return guarded_failure(GuardedWork::Recovery, hostile, throw_bad_alloc); },
            "Keeping a recovery copy stopped: " + quoted + ": there is not enough memory for it" },
        { "a library folder that is gone", [&] { return scan_error(hostile + "/gone"); },
            "Cannot list the folder: " + quoted.substr(0, quoted.size() - 1) + "/gone\" (No such file or directory)" },
        { "a folder nested too deeply", [&] { return scan_error(hostile, { .max_depth = 0 }); },
            "A folder nested too deeply was skipped: " + quoted.substr(0, quoted.size() - 1) + "/inner\"" },
        { "a folder of too many entries", [&] { return scan_error(hostile, { .max_entries = 1 }); },
            "The folder holds too many entries; the scan stopped at: " + quoted },
        { "a name that is not UTF-8", [&] { return scan_error(odd); },
            "A name that is not UTF-8 was skipped in: " + quoted_odd },
        { "a document too deep in folders", [&] { return too_deep_refusal(hostile, 300); },
            "The document lies more folder levels deep than the library reads, so it is not opened: " + std::string(quoted_hostile_name) + " (300 > 256)" },
        { "an archive entry that leaves the archive", [&] { return zip_message({ docx::test::ZipBytes::stored("../" + std::string(hostile_name), "x") }); },
            "An archive entry was refused: its name leaves the archive: \"../" + std::string(quoted_hostile_name).substr(1) },
        { "an archive entry held twice",
            [&] {
                auto const name = "Contracts/" + std::string(slashless_name);
                return zip_message({ docx::test::ZipBytes::stored(name, "a"), docx::test::ZipBytes::stored(name, "b") });
            },
            "The archive holds more than one entry of this name, so none is opened: \"Contracts/" + std::string(quoted_slashless_name).substr(1) + " (2)" },
        { "an archive entry that cannot be read",
            [&] {
                auto entry = docx::test::ZipBytes::stored(std::string(slashless_name), "x");
                entry.method = 12;
                return zip_message({ entry });
            },
            "An archive entry cannot be read: " + std::string(quoted_slashless_name) + " (entry " + std::string(quoted_slashless_name) + " uses compression method 12; only stored and deflate are supported)" },
        { "a deletion without a backup",
            [&] { return delete_after_backup(hostile + "/b.docx", [](std::string const&) -> stdx::ErrorOr<void> { return stdx::Report("disk full"); }).error().chain(); },
            "No backup could be stored, so the file was kept: " + quoted.substr(0, quoted.size() - 1) + "/b.docx\": disk full" },
        { "a read-only document deleted", [&] { return delete_document(library, kept, no_backup, [](DocumentHandle const&) {}).error().chain(); },
            "The file is read-only, so it was not deleted: " + std::string(quoted_slashless_name) },
        { "a backup of a file without an extension", [&] { return backup_document(no_extension, stdx::AppDirectories { .data_dir = root + "/data" }).error().chain(); },
            "The file has no extension, so it cannot be backed up: \"" + root + "/Ver\\\"trag\\\\Mül\\nler\"" },
        { "a backups folder that cannot be made",
            [&] {
                write_file(hostile + "/data/backups", "a file where the folder goes");
                return without_reason(backup_document(hostile + "/b.docx", stdx::AppDirectories { .data_dir = hostile + "/data" }).error().chain());
            },
            "Cannot create: " + quoted.substr(0, quoted.size() - 1) + "/data/backups\"" },
        { "a rename onto a name that is taken", [&] { return rename_document(library, renamed, slashless_name, no_backup).message; },
            "A file of this name exists already: " + std::string(quoted_slashless_name) },
        { "a rename that drops the extension", [&] { return rename_refusal("a.docx", "b.pdf").value_or("no refusal"); },
            "The name must keep its extension: \".docx\"" },
        { "a recovery folder that is a file",
            [&] {
                write_file(hostile + "/recovery", "not a folder");
                auto made = RecoveryRun::create(hostile + "/recovery", "0.2.42", 1);
                return made.is_error() ? made.error().chain() : "made";
            },
            "Not a folder: " + quoted.substr(0, quoted.size() - 1) + "/recovery\"" },
        { "a recovery copy that is missing",
            [&] {
                auto scan = RecoveryScan::of(recovery);
                return scan.problems.size() == 1 ? scan.problems.front() : "problems: " + std::to_string(scan.problems.size());
            },
            "\"" + run_folder + "/1.docx\": The recovery copy of this document is missing: " + std::string(quoted_hostile_name) + " (No such file or directory)" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        std::string const message = c.message();
        EXPECT_EQ(message, c.expected);
        app::StatusMessages status;
        status.errors.push_back(message);
        EXPECT_EQ(status.shown(), c.expected);
        EXPECT_EQ(status.shown().find('\n'), std::string::npos) << "the status bar's one line is broken";
    }
}

// The words around the path are those of the user's language.
TEST(PathMessages, TheWordsAroundThePathAreInTheCurrentLocale)
{
    struct Case {
        char const* locale;
        std::string expected;
    };
    Case const cases[] = {
        { "de", "Öffnen abgebrochen: " + std::string(quoted_hostile_name) + ": dafür ist nicht genug Speicher vorhanden" },
        { "fr", "Ouverture interrompue: " + std::string(quoted_hostile_name) + ": il n'y a pas assez de mémoire pour cela" },
        { "ja", "開くのを中止しました: " + std::string(quoted_hostile_name) + ": そのためのメモリが足りません" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.locale);
        translations::set_current_locale(c.locale);
        std::string const message = guarded_failure(GuardedWork::Open, hostile_name, throw_bad_alloc);
        translations::set_current_locale("en");
        EXPECT_EQ(message, c.expected);
    }
}

}
