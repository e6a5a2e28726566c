/*
 * Drives the document watcher one turn at a time and checks what it reports. A test sets a
 * location on the shared WatcherState, moves a hand-held clock, calls turn(), which tells whether
 * it scanned, and then takes the reports of found files, removed files and errors. Folders are
 * real temporary ones, and the kernel's notices are real too, so tests that depend on them skip
 * where inotify is missing. Archives are held in memory. Taking the reports empties them, so each
 * check sees just what came since the last.
 */
#include "document/Watcher.h"

#include "document/DocumentKind.h"

#include "LoaderFixture.h"
#include "docx/parts/ZipBytes.h"
#include "support/HostileArchives.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

namespace quarvel::document {

using document::test::TemporaryFolder;

namespace {

// Makes the folders on the way and writes the file anew, so calling it on an existing path changes
// that file in place. The stream is closed by the end of the statement, so the content is written
// when the call returns.
void touch(std::filesystem::path const& path, std::string_view content = "x")
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

// A watcher on a test clock that only moves when told.
struct WatcherRig {
    // The watcher's clock reads now through this rig's address, so a rig has to stay where it was
    // made and must not be copied or moved.
    explicit WatcherRig(KernelNotices notices = KernelNotices::On)
        : watcher(state, [this] { return now; }, notices)
    {
    }
    std::shared_ptr<WatcherState> state { std::make_shared<WatcherState>() };
    std::chrono::steady_clock::time_point now { std::chrono::steady_clock::time_point {} + std::chrono::hours(1) };
    // Declared after state, since members are built in that order and the watcher is handed the
    // state when it is built.
    Watcher watcher;

    void advance(std::chrono::milliseconds by) { now += by; }
    // Takes all the waiting reports and keeps the found paths; removals and errors waiting with
    // them are lost. A test that needs those calls take() itself.
    std::vector<std::string> found_paths()
    {
        std::vector<std::string> paths;
        for (auto& file : state->take().found)
            paths.push_back(file.path);
        return paths;
    }
};

}

TEST(Watcher, SupportedFilesByName)
{
    // The name alone decides, since none of these files exist. The extension may be in any case,
    // has to be the last one and needs a name before it; the "~$" names are the lock files Word
    // puts next to an open document.
    struct Case {
        char const* path;
        bool supported;
    };
    Case const cases[] = {
        { "/a/report.DOCX", true },
        { "Brief.Pdf", true },
        { "old.doc", true },
        { "/a/~$report.docx", false },
        { "/a/.docx", false },
        { "notes.docx.bak", false },
        { "notes", false },
        { "/a/..", false },
        { "/", false },
        { "Contracts/a.docx", true },
    };
    for (auto const& c : cases)
        EXPECT_EQ(is_supported_file(c.path), c.supported) << c.path;
}

TEST(Watcher, ScansOnlyRegularDocumentsInPathOrder)
{
    TemporaryFolder folder;
    auto root = folder.path();
    touch(root / "b.docx");
    touch(root / "a-c.pdf");
    touch(root / "a" / "b.doc");
    touch(root / ".hidden" / "h.docx");
    // The one folder that is passed over by name: a document in another hidden folder, like the
    // one above, is listed.
    touch(root / ".quarvel" / "meta.docx");
    touch(root / "~$x.docx");
    touch(root / "readme.txt");
    // A folder named like a document is walked into and not listed itself.
    touch(root / "old.doc" / "a.docx");
    touch(root / "elsewhere" / "linked.docx");
    std::filesystem::create_symlink(root / "b.docx", root / "link.docx");
    // Links are not followed, neither to a file nor to a folder, so linked.docx is listed once,
    // under its real folder.
    std::filesystem::create_directory_symlink(root / "elsewhere", root / "folder-link");
    // A pipe has a document's name but is no regular file; opening it to read would block until
    // someone writes.
    ASSERT_EQ(::mkfifo((root / "fifo.docx").c_str(), 0600), 0);
    // A name that is not UTF-8 skips only that entry.
    touch(root / std::string("bad\xFF.docx"));

    std::vector<std::string> files;
    std::vector<std::string> errors;
    ASSERT_FALSE(scan_folder(root.string(), files, errors).is_error());
    std::string const base = root.string() + "/";
    // Paths are ordered folder by folder, not byte by byte: "a/b.doc" comes before "a-c.pdf"
    // because "a" is less than "a-c.pdf", although "-" sorts before "/" as a byte.
    EXPECT_EQ(files, (std::vector<std::string> {
                         base + ".hidden/h.docx",
                         base + "a/b.doc",
                         base + "a-c.pdf",
                         base + "b.docx",
                         base + "elsewhere/linked.docx",
                         base + "old.doc/a.docx",
                     }));
    // Just the unreadable name is an error. Links, the pipe, the lock file and the text file are
    // left out without a word.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("not UTF-8"), std::string::npos) << errors[0];
}

TEST(Watcher, ScanLimitsBoundDepthAndEntries)
{
    TemporaryFolder folder;
    touch(folder.path() / "a" / "b" / "c" / "deep.docx");
    touch(folder.path() / "a" / "shallow.docx");
    std::vector<std::string> files;
    std::vector<std::string> errors;
    // Allows a depth of 2 and 1000 entries. The file directly in "a" is within it, the one three
    // folders down is not. Reaching a limit does not fail the scan: what was found stands, and the
    // limit is told among the errors.
    ASSERT_FALSE(scan_folder(folder.path().string(), files, errors, nullptr, ScanLimits { 2, 1000 }).is_error());
    EXPECT_EQ(files, (std::vector<std::string> { (folder.path() / "a" / "shallow.docx").string() }));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("too deeply"), std::string::npos);

    files.clear();
    errors.clear();
    // Depth is now ample, but three folders and two files are more than the two entries allowed.
    ASSERT_FALSE(scan_folder(folder.path().string(), files, errors, nullptr, ScanLimits { 64, 2 }).is_error());
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("too many"), std::string::npos);

    // A root that is not there fails the call itself, unlike the limits above.
    EXPECT_TRUE(scan_folder((folder.path() / "missing").string(), files, errors).is_error());
}

// Without the kernel's notices the watcher rescans on time, every two seconds.
TEST(Watcher, ReportsFoundAndRemovedDocumentsOnItsTurns)
{
    TemporaryFolder folder;
    auto root = folder.path();
    for (auto const* name : { "c.docx", "a.docx", "b.pdf" })
        touch(root / name);
    WatcherRig rig(KernelNotices::Off);
    // Nothing to watch: no rescan.
    EXPECT_FALSE(rig.watcher.turn());

    rig.state->set_location(WatchLocation::folder(root.string()));
    EXPECT_TRUE(rig.watcher.turn());
    // Without notices the watcher has to be woken on time, and says so here.
    EXPECT_TRUE(rig.watcher.polls());
    auto reports = rig.state->take();
    ASSERT_EQ(reports.found.size(), 3u);
    // Found files come in path order, not in the order they were made, and a file in a folder
    // carries neither content nor a refusal.
    EXPECT_EQ(reports.found[0], (PendingFile { (root / "a.docx").string(), std::nullopt, false }));
    EXPECT_EQ(reports.found[1].path, (root / "b.pdf").string());
    EXPECT_EQ(reports.found[2].path, (root / "c.docx").string());
    EXPECT_TRUE(reports.removed.empty());

    // Within two seconds, no rescan; a file changed in place is no news.
    rig.advance(std::chrono::milliseconds(1999));
    EXPECT_FALSE(rig.watcher.turn());
    rig.advance(std::chrono::milliseconds(1));
    touch(root / "a.docx", "changed");
    rig.advance(std::chrono::milliseconds(2000));
    // A turn is true when it scanned, even if the scan brought nothing to report.
    EXPECT_TRUE(rig.watcher.turn());
    EXPECT_TRUE(rig.found_paths().empty());

    std::filesystem::remove(root / "b.pdf");
    rig.advance(std::chrono::milliseconds(2000));
    EXPECT_TRUE(rig.watcher.turn());
    EXPECT_EQ(rig.state->take().removed, (std::vector<std::string> { (root / "b.pdf").string() }));

    // The removal made the watcher forget this path, so the same name coming back is found anew.
    touch(root / "b.pdf");
    rig.advance(std::chrono::milliseconds(2000));
    EXPECT_TRUE(rig.watcher.turn());
    EXPECT_EQ(rig.found_paths(), (std::vector<std::string> { (root / "b.pdf").string() }));

    // The same location again is no change; closing and reopening reports everything again.
    rig.state->set_location(WatchLocation::folder(root.string() + "/"));
    EXPECT_FALSE(rig.watcher.turn());
    rig.state->set_location(WatchLocation::none());
    EXPECT_FALSE(rig.watcher.turn());
    // Passing through no location made the watcher forget its files. A new location is scanned on
    // the next turn, with no wait for the two seconds.
    rig.state->set_location(WatchLocation::folder(root.string()));
    EXPECT_TRUE(rig.watcher.turn());
    EXPECT_EQ(rig.found_paths().size(), 3u);
}

// With the kernel's notices the watcher never rescans on time: only a notice, a new location or
// a folder first watched after its scan bring a rescan. Each rescan that found something wakes
// the application once; the new location wakes the watcher's own wait.
TEST(Watcher, WithKernelNoticesOnlyNewsRescans)
{
    TemporaryFolder folder;
    auto root = folder.path();
    touch(root / "a.docx");
    WatcherRig rig(KernelNotices::On);
    int wakes = 0;
    // Set before the location, so that the first scan's wake-up is counted as well.
    rig.state->waker = [&] { ++wakes; };
    int const location_fd = rig.state->location_descriptor();
    ASSERT_GE(location_fd, 0);
    pollfd location { location_fd, POLLIN, 0 };
    // A timeout of 0 asks for the descriptor's state without waiting. It stays readable from the
    // new location until it is drained.
    EXPECT_EQ(::poll(&location, 1, 0), 0);
    rig.state->set_location(WatchLocation::folder(root.string()));
    EXPECT_EQ(::poll(&location, 1, 0), 1) << "a new location wakes the watcher";
    rig.state->drain_location_descriptor();
    EXPECT_EQ(::poll(&location, 1, 0), 0);

    EXPECT_TRUE(rig.watcher.turn());
    // Asked after the first turn, once the watcher has had a folder to watch.
    if (rig.watcher.notification_descriptor() < 0)
        GTEST_SKIP() << "inotify is not available here";
    EXPECT_FALSE(rig.watcher.polls());
    EXPECT_EQ(rig.found_paths(), (std::vector<std::string> { (root / "a.docx").string() }));
    EXPECT_EQ(wakes, 1);

    // Minutes without news: no rescan, no wake-up; a file changed in place is no news.
    touch(root / "a.docx", "changed");
    // Each step is a minute, thirty times the interval at which a watcher without notices would
    // scan.
    for (int i = 0; i < 3; ++i) {
        rig.advance(std::chrono::minutes(1));
        EXPECT_FALSE(rig.watcher.turn());
    }
    EXPECT_EQ(wakes, 1);

    // The kernel queues its notice before the call returns.
    std::filesystem::remove(root / "a.docx");
    // The clock has not moved since the last turn, so the notice alone brings this scan.
    EXPECT_TRUE(rig.watcher.turn());
    EXPECT_EQ(rig.state->take().removed, (std::vector<std::string> { (root / "a.docx").string() }));
    EXPECT_EQ(wakes, 2);

    // A new folder: the rescan its notice brings watches it, and one more finds what came into
    // it before the watch.
    touch(root / "sub" / "b.docx");
    EXPECT_TRUE(rig.watcher.turn());
    EXPECT_EQ(rig.found_paths(), (std::vector<std::string> { (root / "sub" / "b.docx").string() }));
    // This second scan covers files that slipped into "sub" between its first scan and its watch.
    // It finds nothing new here, and the turn after it has no reason to scan.
    EXPECT_TRUE(rig.watcher.turn());
    EXPECT_FALSE(rig.watcher.turn());
    touch(root / "sub" / "c.docx");
    EXPECT_TRUE(rig.watcher.turn());
    EXPECT_EQ(rig.found_paths(), (std::vector<std::string> { (root / "sub" / "c.docx").string() }));
    // One wake-up each for a.docx found, a.docx removed, b.docx found and c.docx found. The extra
    // scan of "sub" had nothing to tell and woke no one.
    EXPECT_EQ(wakes, 4);
}

TEST(Watcher, AMissingFolderReportsAnErrorOnceAndRemovesNothing)
{
    TemporaryFolder folder;
    auto root = folder.path() / "lib";
    touch(root / "a.docx");
    WatcherRig rig;
    rig.state->set_location(WatchLocation::folder(root.string()));
    rig.watcher.turn();
    EXPECT_EQ(rig.found_paths().size(), 1u);
    // Moved away as a whole, which is how an unmounted drive would look: the files cannot be seen,
    // but that does not show they were deleted.
    std::filesystem::rename(root, folder.path() / "moved");
    for (int i = 0; i < 3; ++i) {
        rig.advance(std::chrono::milliseconds(2000));
        // The rig asks for notices, yet a missing folder is looked for again every two seconds, so
        // its return can be noticed.
        EXPECT_TRUE(rig.watcher.turn());
    }
    auto reports = rig.state->take();
    EXPECT_TRUE(reports.removed.empty());
    // Three failed scans leave one error, which names the folder.
    ASSERT_EQ(reports.errors.size(), 1u);
    EXPECT_NE(reports.errors[0].find(root.string()), std::string::npos) << reports.errors[0];
}

TEST(Watcher, KernelNoticesWakeARescanBeforeThePollIsDue)
{
    TemporaryFolder folder;
    auto root = folder.path();
    // The file lies in a subfolder, so a watch on the root alone would miss what comes next to it.
    touch(root / "sub" / "a.docx");
    WatcherRig rig;
    rig.state->set_location(WatchLocation::folder(root.string()));
    rig.watcher.turn();
    EXPECT_EQ(rig.found_paths().size(), 1u);
    int fd = rig.watcher.notification_descriptor();
    if (fd < 0)
        GTEST_SKIP() << "inotify is not available here";

    touch(root / "sub" / "new.docx");
    pollfd wait { fd, POLLIN, 0 };
    // This waits in real time, while the rig's clock stands still until the next line.
    ASSERT_EQ(::poll(&wait, 1, 5000), 1) << "no notice within five seconds";
    rig.advance(Watcher::turn_interval);
    EXPECT_TRUE(rig.watcher.turn());
    EXPECT_EQ(rig.found_paths(), (std::vector<std::string> { (root / "sub" / "new.docx").string() }));
}

namespace {

// An archive built with libzip: named entries with content, a folder, a symbolic link, an
// encrypted entry.
std::string build_zip(TemporaryFolder const& folder)
{
    std::string path = folder.file("bundle.zip");
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    EXPECT_TRUE(archive);
    auto add = [&](char const* name, std::string_view content) {
        // libzip does not copy the buffer and reads it when the archive is closed, so the content
        // has to live until then. The callers pass string literals, which do.
        zip_source_t* source = zip_source_buffer(archive, content.data(), content.size(), 0);
        return zip_file_add(archive, name, source, ZIP_FL_ENC_UTF_8);
    };
    zip_dir_add(archive, "Contracts/", ZIP_FL_ENC_UTF_8);
    add("Contracts/a.docx", "contract bytes");
    add("readme.txt", "hello");
    add("../evil.docx", "evil");
    add("/abs.docx", "absolute");
    zip_int64_t link = add("link.docx", "Contracts/a.docx");
    // The Unix mode goes in the upper 16 bits of the attributes, and S_IFLNK there makes the entry
    // a symbolic link; its content is then the link's target.
    EXPECT_EQ(zip_file_set_external_attributes(archive, static_cast<zip_uint64_t>(link), 0, ZIP_OPSYS_UNIX, (S_IFLNK | 0777u) << 16), 0);
    zip_int64_t secret = add("secret.docx", "secret");
    EXPECT_EQ(zip_file_set_encryption(archive, static_cast<zip_uint64_t>(secret), ZIP_EM_AES_256, "password"), 0);
    // libzip writes the archive here, so the file can be read back only after this.
    EXPECT_EQ(zip_close(archive), 0);
    return quarvel::test::read_file(path);
}

}

TEST(Watcher, ListsAZipLibraryOnceRefusingUnsafeAndUnreadableEntries)
{
    TemporaryFolder folder;
    auto bytes = std::make_shared<std::string const>(build_zip(folder));
    WatcherRig rig;
    rig.state->set_location(WatchLocation::zip("Bundle", bytes));
    EXPECT_TRUE(rig.watcher.turn());
    auto reports = rig.state->take();
    ASSERT_EQ(reports.found.size(), 1u);
    auto const& found = reports.found[0];
    // The path is the library's name followed by the entry's. Of the other entries, the text file
    // and the link are left out silently.
    EXPECT_EQ(found.path, "Bundle/Contracts/a.docx");
    // Listed with its entry, not its bytes: those are inflated when it is described or opened.
    EXPECT_FALSE(found.content);
    EXPECT_FALSE(found.refusal);
    ASSERT_TRUE(found.entry);
    EXPECT_EQ(found.entry->name(), "Contracts/a.docx");
    EXPECT_EQ(found.entry->path(), found.path);
    // Compares pointers: the entry reads from the very buffer the location was given, not from a
    // copy of it.
    EXPECT_EQ(found.entry->archive().bytes(), bytes);
    EXPECT_EQ(found.entry->read().value(), "contract bytes");
    // The errors keep the archive's order: a path that climbs out, an absolute path and an
    // encrypted entry.
    ASSERT_EQ(reports.errors.size(), 3u);
    EXPECT_NE(reports.errors[0].find("../evil.docx"), std::string::npos);
    EXPECT_NE(reports.errors[1].find("/abs.docx"), std::string::npos);
    EXPECT_NE(reports.errors[2].find("secret.docx"), std::string::npos);

    // The same buffer, or equal bytes in another, is no change; an archive held in memory is
    // never listed again.
    rig.state->set_location(WatchLocation::zip("Bundle", std::make_shared<std::string const>(*bytes)));
    for (int turn = 0; turn < 3; ++turn) {
        rig.advance(std::chrono::milliseconds(2000));
        EXPECT_FALSE(rig.watcher.turn());
    }
    reports = rig.state->take();
    EXPECT_TRUE(reports.found.empty());
    EXPECT_TRUE(reports.errors.empty());
}

namespace {

// The resident size this process ever reached, in megabytes.
double peak_megabytes()
{
    rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

}

// A bomb of ten entries that inflate to 210 MB each (2.1 GB from about 6 MB) is listed from its
// central directory: the listing inflates nothing, so this process grows by no more than a few
// megabytes. An entry whose data is damaged is listed too; it fails when it is read.
TEST(Watcher, AZipBombIsListedWithoutInflatingAnyEntry)
{
    auto bytes = std::make_shared<std::string const>(quarvel::test::zip_bomb(10, 210ull << 20));
    EXPECT_LT(bytes->size(), 8u << 20);
    // Read after the archive is built, so that building it is not taken for the watcher's growth.
    double const before = peak_megabytes();
    WatcherRig rig;
    rig.state->set_location(WatchLocation::zip("Bomb", bytes));
    EXPECT_TRUE(rig.watcher.turn());
    auto reports = rig.state->take();
    // One entry inflated into memory would add 210 MB, far over this bound, while the listing
    // stays well below it.
    EXPECT_LT(peak_megabytes() - before, 40.0);
    ASSERT_EQ(reports.found.size(), 10u);
    EXPECT_TRUE(reports.errors.empty()) << reports.errors.front();
    for (auto const& found : reports.found) {
        EXPECT_FALSE(found.content) << found.path;
        EXPECT_TRUE(found.entry) << found.path;
    }
    EXPECT_EQ(reports.found[0].path, "Bomb/bomb/bomb-01.docx");

    auto entry = quarvel::test::deflated_entry("damaged.docx", "a document whose deflated bytes are cut short");
    // Half of the deflated data is cut off before the archive is built around it. The entry is
    // still named in the directory, which is all the listing needs, and its stream ends too early
    // when read.
    entry.payload.resize(entry.payload.size() / 2);
    WatcherRig damaged;
    damaged.state->set_location(WatchLocation::zip("Damaged", std::make_shared<std::string const>(docx::test::ZipBytes::build(std::vector { entry }))));
    EXPECT_TRUE(damaged.watcher.turn());
    auto listed = damaged.state->take();
    ASSERT_EQ(listed.found.size(), 1u);
    EXPECT_TRUE(listed.errors.empty());
    EXPECT_TRUE(listed.found[0].entry->read().is_error());
}

// A document's name that the archive holds twice (or two names of one path) is listed once,
// refused with why: other programs would read another of its entries.
TEST(Watcher, ANameTheArchiveHoldsTwiceIsListedRefused)
{
    using docx::test::ZipBytes;
    auto bytes = std::make_shared<std::string const>(ZipBytes::build({
        ZipBytes::stored("Contracts/lease.docx", "first"),
        ZipBytes::stored("Contracts/one.docx", "one"),
        ZipBytes::stored("Contracts/lease.docx", "second"),
        ZipBytes::stored("Contracts//two.docx", "two"),
        ZipBytes::stored("Contracts/two.docx", "two again"),
        ZipBytes::stored("notes.txt", "notes"),
        ZipBytes::stored("notes.txt", "notes again"),
    }));
    WatcherRig rig;
    rig.state->set_location(WatchLocation::zip("Bundle", bytes));
    EXPECT_TRUE(rig.watcher.turn());
    auto reports = rig.state->take();
    // Eight entries give three documents: lease.docx held twice, one.docx, and two.docx under two
    // spellings of one path. The doubled notes.txt is no document, so it is not mentioned.
    ASSERT_EQ(reports.found.size(), 3u);
    EXPECT_EQ(reports.found[0].path, "Bundle/Contracts/lease.docx");
    ASSERT_TRUE(reports.found[0].refusal);
    // The number at the end is how many entries share the name.
    EXPECT_EQ(*reports.found[0].refusal, "The archive holds more than one entry of this name, so none is opened: \"Contracts/lease.docx\" (2)");
    // A refused document has no entry to read, so neither of the two contents can be taken for it.
    EXPECT_FALSE(reports.found[0].entry);
    EXPECT_EQ(reports.found[1].path, "Bundle/Contracts/one.docx");
    EXPECT_FALSE(reports.found[1].refusal);
    EXPECT_TRUE(reports.found[1].entry);
    // Listed under the first of its two spellings, with the doubled slash kept.
    EXPECT_EQ(reports.found[2].path, "Bundle/Contracts//two.docx");
    EXPECT_TRUE(reports.found[2].refusal);
    // Said once, by whoever lists it.
    EXPECT_TRUE(reports.errors.empty());
}

TEST(Watcher, LocationsCompareByPathAndArchiveBuffer)
{
    auto bytes = std::make_shared<std::string const>("PK");
    // Folder paths are put in one form first, without doubled or trailing slashes.
    EXPECT_EQ(WatchLocation::folder("/a//b/"), WatchLocation::folder("/a/b"));
    EXPECT_NE(WatchLocation::folder("/a/b"), WatchLocation::none());
    EXPECT_EQ(WatchLocation::zip("Z", bytes), WatchLocation::zip("Z", bytes));
    // Equal bytes in another buffer make an equal location, which is why opening the same archive
    // again lists nothing.
    EXPECT_EQ(WatchLocation::zip("Z", bytes), WatchLocation::zip("Z", std::make_shared<std::string const>("PK")));
    EXPECT_NE(WatchLocation::zip("Z", bytes), WatchLocation::zip("Z", std::make_shared<std::string const>("PX")));
    // The kind counts too: an archive and a folder of the same name are different places.
    EXPECT_NE(WatchLocation::zip("Z", bytes), WatchLocation::folder("Z"));
}

}
