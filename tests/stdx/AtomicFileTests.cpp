/*
 * Runs AtomicFile::write on real folders and checks that a target holds either its old content or
 * all of the new. A save makes a private, locked folder with an owner mark, writes a temporary
 * file there and renames it over the target. The tests look into this sequence through the writer,
 * which gets the open descriptor, and through Options, where random fixes the number in the names
 * and stop_at ends a save at a chosen step as a kill would. Folder listings are compared
 * afterwards, so that anything left behind shows.
 */
#include "support/TestSupport.h"

#include "stdx/AtomicFile.h"
#include "support/Unprivileged.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <fstream>
#include <regex>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quarvel::stdx {

namespace {

namespace fs = std::filesystem;

// A fresh directory per test, removed afterwards.
class Scratch {
public:
    Scratch()
    {
        // mkdtemp writes the chosen name over the X's in the buffer it is given, so the pattern
        // has to be a string of our own, and after the call it holds the real path.
        auto pattern = (fs::temp_directory_path() / "quarvel-atomic-XXXXXX").string();
        char* made = ::mkdtemp(pattern.data());
        EXPECT_NE(made, nullptr);
        m_root = pattern;
    }
    ~Scratch()
    {
        // Permissions come back before the removal, because a folder without write permission,
        // such as one left at 0555, does not let an ordinary user delete what is in it.
        std::error_code ignored;
        fs::permissions(m_root, fs::perms::owner_all, fs::perm_options::add, ignored);
        // is_directory follows links, so links are ruled out separately; otherwise the permissions
        // of the folder a link leads to would change.
        for (auto const& entry : fs::recursive_directory_iterator(m_root, ignored))
            if (entry.is_directory(ignored) && !entry.is_symlink(ignored))
                fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(m_root, ignored);
    }
    fs::path const& root() const { return m_root; }

private:
    fs::path m_root;
};

// The mode is set with chmod once the content is written and the stream closed. That way the umask
// takes no bits from it, and a file meant to be 0444 can still be filled first.
void write_file(fs::path const& path, std::string const& content, mode_t mode)
{
    std::ofstream(path, std::ios::binary) << content;
    ::chmod(path.c_str(), mode);
}

// lstat does not follow links, so a link would report its own mode. The mask drops the file type
// and keeps the permission bits along with setuid, setgid and sticky, so 0100640 becomes 0640.
mode_t mode_of(fs::path const& path)
{
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

// Names are sorted because a directory is listed in no particular order and the tests compare
// whole lists. A missing or unreadable folder gives an empty list and no failure, so an empty
// result alone does not prove that the folder exists.
std::vector<std::string> files_in(fs::path const& directory)
{
    std::vector<std::string> names;
    std::error_code ec;
    for (auto const& entry : fs::directory_iterator(directory, ec))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The folder of the file open as `fd`, as the system names it.
fs::path folder_of(int fd)
{
    // readlink adds no terminating null, so the string is built from the returned length. A failed
    // call gives an empty path.
    char link[4096] {};
    auto length = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), link, sizeof(link) - 1);
    return length > 0 ? fs::path(std::string(link, static_cast<std::size_t>(length))).parent_path() : fs::path();
}

// The text moves into the closure, so one writer can be kept in a table and run for several saves.
AtomicFile::Writer writes(std::string text)
{
    return [text = std::move(text)](int fd) -> stdx::ErrorOr<void> { return AtomicFile::write_all(fd, text); };
}

// The private folder of a save in progress: open and locked until dropped.
class HeldFolder {
public:
    // A flock lock belongs to one open of the folder, so a save in this same process that opens
    // the folder again is refused just as another process would be. LOCK_NB turns a folder that is
    // already locked into a failed expectation where the test would otherwise hang.
    explicit HeldFolder(fs::path const& path)
        : m_fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY))
    {
        EXPECT_GE(m_fd, 0);
        EXPECT_EQ(::flock(m_fd, LOCK_EX | LOCK_NB), 0);
    }
    // Closing the only descriptor of this open also releases the lock, so the folder counts as
    // abandoned from here on.
    ~HeldFolder() { ::close(m_fd); }

private:
    int m_fd;
};

// What a save killed once its temporary file was made leaves beside `target`.
fs::path killed_save(fs::path const& target, std::uint64_t number, AtomicFile::TemporaryPlace place = AtomicFile::TemporaryPlace::MetadataFolder)
{
    // Stopping at Created leaves the private folder, its owner mark and a temporary file that is
    // still empty. The fixed number makes the folder's path known in advance; it must not be the
    // number of a folder that is held, or the save finds no free name. A stopped save reports an
    // error, which is the expected outcome here.
    AtomicFile::Options options;
    options.place = place;
    options.random = [number] { return number; };
    options.stop_at = [](AtomicFile::Step step) { return step == AtomicFile::Step::Created; };
    EXPECT_TRUE(AtomicFile::write(target, std::string_view("killed"), options).is_error());
    return AtomicFile::temporary_folder(target, place) / AtomicFile::private_folder_name(number);
}

// umask returns the old mask only while setting a new one, so reading it takes two calls.
mode_t current_umask()
{
    // Tests run on one thread here, so the set-and-restore is harmless.
    auto mask = ::umask(0);
    ::umask(mask);
    return mask;
}

}

TEST(AtomicFile, ReplacesContentAndKeepsTheMode)
{
    Scratch scratch;
    auto target = scratch.root() / "report.docx";
    auto temp_dir = scratch.root() / ".quarvel";
    write_file(target, "old content", 0640);

    // The folder's mode is read inside the writer because the metadata folder no longer exists
    // once write returns.
    mode_t folder_mode = 0;
    auto written = AtomicFile::write(target, [&](int fd) -> stdx::ErrorOr<void> {
        folder_mode = mode_of(temp_dir);
        return AtomicFile::write_all(fd, "new content");
    });
    ASSERT_FALSE(written.is_error()) << written.error().chain();

    EXPECT_EQ(quarvel::test::read_file(target), "new content");
    // A rename puts the temporary file itself in place of the old one, and that file starts out as
    // 0600. The old mode survives only because the save carries it over.
    EXPECT_EQ(mode_of(target), 0640u);
    EXPECT_EQ(folder_mode, 0700u);
    // The metadata folder the save made is gone with its temporary file.
    EXPECT_FALSE(fs::exists(temp_dir));
    EXPECT_EQ(files_in(scratch.root()), std::vector<std::string> { "report.docx" });
}

TEST(AtomicFile, GivesANewFileTheDefaultMode)
{
    Scratch scratch;
    auto target = scratch.root() / "new.docx";
    auto written = AtomicFile::write(target, std::string_view("bytes"));
    ASSERT_FALSE(written.is_error()) << written.error().chain();
    EXPECT_EQ(quarvel::test::read_file(target), "bytes");
    // A target that was not there has no mode to keep, so the umask decides: 022 gives 0644, and
    // 077 gives 0600.
    EXPECT_EQ(mode_of(target), 0644u & ~current_umask());
}

TEST(AtomicFile, UsesAnExistingTemporaryDirectory)
{
    Scratch scratch;
    auto temp_dir = scratch.root() / ".quarvel";
    fs::create_directory(temp_dir);
    write_file(temp_dir / "other-file", "keep", 0600);
    auto target = scratch.root() / "a.docx";
    ASSERT_FALSE(AtomicFile::write(target, std::string_view("x")).is_error());
    // A metadata folder that was there before the save stays with its content; only the save's
    // private folder is taken out of it.
    EXPECT_EQ(files_in(temp_dir), std::vector<std::string> { "other-file" });
    EXPECT_EQ(quarvel::test::read_file(target), "x");
}

// The temporary file, its folder, the mark and the lock exist only while the save runs. The writer
// therefore records what it sees, and the expectations are checked after write has returned.
TEST(AtomicFile, WritesAFreshPrivateTemporaryFile)
{
    Scratch scratch;
    auto target = scratch.root() / "a.docx";
    auto temp_dir = scratch.root() / ".quarvel";
    std::string seen_path;
    mode_t seen_mode = 0;
    mode_t seen_folder_mode = 0;
    std::string seen_mark;
    bool seen_locked = false;
    auto written = AtomicFile::write(target, [&](int fd) -> stdx::ErrorOr<void> {
        char link[4096] {};
        auto length = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), link, sizeof(link) - 1);
        if (length > 0)
            seen_path.assign(link, static_cast<std::size_t>(length));
        struct stat info {};
        ::fstat(fd, &info);
        seen_mode = info.st_mode & 07777;
        auto const folder = fs::path(seen_path).parent_path();
        seen_folder_mode = mode_of(folder);
        seen_mark = quarvel::test::read_file(folder / "owner");
        // Another open of the folder cannot take the lock the save holds.
        int other = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
        seen_locked = ::flock(other, LOCK_EX | LOCK_NB) != 0;
        ::close(other);
        if (::write(fd, "abc", 3) != 3)
            return stdx::Report("short write");
        return {};
    });
    ASSERT_FALSE(written.is_error()) << written.error().chain();
    // "tmp-{digits}.docx" in ".quarvel-save-{the same digits}", a folder of the save's own in
    // the metadata folder, marked as ours.
    auto const folder = fs::path(seen_path).parent_path();
    // The path read from the descriptor has its links resolved, so the expected one must be
    // resolved too. weakly_canonical is needed because the metadata folder is already gone: it
    // resolves the part that exists and appends the rest.
    EXPECT_EQ(folder.parent_path(), fs::weakly_canonical(temp_dir));
    std::smatch name;
    auto const file_name = fs::path(seen_path).filename().string();
    // The digits captured from the file name must turn up again in the folder name and in the
    // mark, which shows that one number names all three. The match points into file_name, so that
    // string has to outlive it.
    ASSERT_TRUE(std::regex_match(file_name, name, std::regex("tmp-([0-9a-f]{16})\\.docx"))) << seen_path;
    EXPECT_EQ(folder.filename().string(), ".quarvel-save-" + name[1].str());
    EXPECT_EQ(seen_mark, "quarvel save " + name[1].str() + "\n");
    // The content stays unreadable to other users while it is being written, whatever mode the
    // target gets in the end.
    EXPECT_EQ(seen_mode, 0600u);
    EXPECT_EQ(seen_folder_mode, 0700u);
    EXPECT_TRUE(seen_locked);
    EXPECT_EQ(quarvel::test::read_file(target), "abc");
    EXPECT_FALSE(fs::exists(folder));
}

TEST(AtomicFile, NamesTemporaryFilesWithSixteenHexDigits)
{
    // Short numbers are padded with zeros on the left: 0x1234abcd has eight digits and gets eight
    // zeros. Letters come out in lower case however the number was written.
    EXPECT_EQ(AtomicFile::temporary_name(0), "tmp-0000000000000000.docx");
    EXPECT_EQ(AtomicFile::temporary_name(0x1234abcdULL), "tmp-000000001234abcd.docx");
    EXPECT_EQ(AtomicFile::temporary_name(0xFEDCBA9876543210ULL), "tmp-fedcba9876543210.docx");
    struct Case {
        char const* name;
        bool temporary;
    };
    // A name counts only if it matches in full: sixteen digits, lower case, nothing after the
    // extension. The refused ones are each off in one way, such as 15 digits, 17 digits or a "g".
    // Looser matching would let a user's file pass for one of ours.
    Case const cases[] = {
        { "tmp-fedcba9876543210.docx", true },
        { "tmp-FEDCBA9876543210.docx", false },
        { "tmp-fedcba987654321.docx", false },
        { "tmp-fedcba98765432100.docx", false },
        { "tmp-fedcba987654321g.docx", false },
        { "tmp-fedcba9876543210.docx.bak", false },
        { "report.docx", false },
    };
    for (auto const& c : cases)
        EXPECT_EQ(AtomicFile::is_temporary_name(c.name), c.temporary) << c.name;

    EXPECT_EQ(AtomicFile::private_folder_name(0x1234abcdULL), ".quarvel-save-000000001234abcd");
    EXPECT_EQ(AtomicFile::owner_mark(0x1234abcdULL), "quarvel save 000000001234abcd\n");
    // The same Case type serves for folders, where the flag tells whether the name is a private
    // folder's. The leading dot is part of the name, and a temporary file's name does not pass.
    Case const folders[] = {
        { ".quarvel-save-fedcba9876543210", true },
        { ".quarvel-save-FEDCBA9876543210", false },
        { ".quarvel-save-fedcba987654321", false },
        { ".quarvel-save-fedcba98765432100", false },
        { "quarvel-save-fedcba9876543210", false },
        { "tmp-fedcba9876543210.docx", false },
    };
    for (auto const& c : folders)
        EXPECT_EQ(AtomicFile::is_private_folder_name(c.name), c.temporary) << c.name;
}

TEST(AtomicFile, NeverFollowsASymlinkAtTheTemporaryPath)
{
    Scratch scratch;
    auto target = scratch.root() / "a.docx";
    auto temp_dir = scratch.root() / ".quarvel";
    auto victim = scratch.root() / "victim";
    fs::create_directory(temp_dir);
    fs::create_directory(victim);
    // The linked folder has the right mark, the right file name and mode 0700, so being reached
    // through a symlink is all that sets it apart from a folder left by a killed save.
    write_file(victim / "owner", AtomicFile::owner_mark(1), 0600);
    write_file(victim / AtomicFile::temporary_name(1), "victim content", 0600);
    ::chmod(victim.c_str(), 0700);
    auto planted = temp_dir / AtomicFile::private_folder_name(1);
    fs::create_directory_symlink(victim, planted);

    // Numbers are handed out in order. The first try draws 1 and meets the planted link, the
    // second draws 2 and succeeds, which leaves next at 3; a higher value would mean that more
    // tries were needed.
    std::uint64_t next = 1;
    AtomicFile::Options options;
    options.random = [&] { return next++; };
    auto written = AtomicFile::write(target, writes("new"), options);
    ASSERT_FALSE(written.is_error()) << written.error().chain();
    EXPECT_EQ(quarvel::test::read_file(victim / AtomicFile::temporary_name(1)), "victim content");
    // Nor is a symlink under a private folder's name taken for a stale folder.
    EXPECT_TRUE(fs::is_symlink(planted));
    EXPECT_EQ(files_in(victim), (std::vector<std::string> { "owner", AtomicFile::temporary_name(1) }));
    EXPECT_EQ(quarvel::test::read_file(target), "new");
    EXPECT_EQ(next, 3u);
}

TEST(AtomicFile, GivesUpWhenEveryNameIsTaken)
{
    Scratch scratch;
    auto target = scratch.root() / "a.docx";
    write_file(target, "old", 0644);
    // Another save is writing under that number.
    auto taken = killed_save(scratch.root() / "other.docx", 7);
    // The lock is what keeps the name taken. Without it the save would clear the folder away as a
    // leftover and then succeed under number 7.
    HeldFolder held(taken);

    AtomicFile::Options options;
    // Every try draws the same number, so the save can end only by giving up after a limited
    // number of tries. It then reports the error of the failed directory creation.
    options.random = [] { return std::uint64_t { 7 }; };
    auto written = AtomicFile::write(target, [](int) -> stdx::ErrorOr<void> { return {}; }, options);
    ASSERT_TRUE(written.is_error());
    EXPECT_EQ(written.error().chain(), "could not create directory \"" + taken.string() + "\": File exists");
    // The other save was stopped before it wrote anything, so its file is empty, and it must still
    // be so.
    EXPECT_EQ(quarvel::test::read_file(taken / AtomicFile::temporary_name(7)), "");
    EXPECT_EQ(quarvel::test::read_file(target), "old");
}

TEST(AtomicFile, LeavesNothingBehindOnFailure)
{
    struct Case {
        char const* label;
        // Prepares the scratch folder; returns the target.
        std::function<fs::path(fs::path const&)> prepare;
        // Messages are checked at both ends only: the start names the operation and the end the
        // cause, while the path between them differs from run to run.
        AtomicFile::Writer writer;
        std::string message_start;
        std::string message_end;
    };
    auto writes_new = writes("new");
    std::vector<Case> cases;
    cases.push_back({ "target is a directory", [](fs::path const& root) {
                         fs::create_directory(root / "a.docx");
                         return root / "a.docx"; }, writes_new, "could not replace ", "it is not a regular file" });
    // Seven bytes reach the temporary file before the writer reports its error. They must be
    // thrown away with that file and never show up in the target.
    cases.push_back({ "writer fails", [](fs::path const& root) {
                         write_file(root / "a.docx", "old", 0644);
                         return root / "a.docx"; }, [](int fd) -> stdx::ErrorOr<void> {
                         (void)!::write(fd, "partial", 7);
                         return stdx::Report("No space left on device"); }, "could not write ", "No space left on device" });
    cases.push_back({ "temporary directory is a file", [](fs::path const& root) {
                         write_file(root / "a.docx", "old", 0644);
                         write_file(root / ".quarvel", "file", 0644);
                         return root / "a.docx"; }, writes_new, "could not use directory ", "Not a directory" });
    // The link leads to a real folder inside the scratch folder, so a save that followed it would
    // work. The listing of "elsewhere" further down shows that nothing was made there.
    cases.push_back({ "temporary directory is a link to a folder", [](fs::path const& root) {
                         write_file(root / "a.docx", "old", 0644);
                         fs::create_directory(root / "elsewhere");
                         fs::create_directory_symlink("elsewhere", root / ".quarvel");
                         return root / "a.docx"; }, writes_new, "could not use directory ", "it is a symbolic link, which a save does not follow" });
    // A save creates the metadata folder when it is missing, but not the folder of the target.
    cases.push_back({ "target folder is missing", [](fs::path const& root) { return root / "missing" / "a.docx"; }, writes_new, "could not create directory ", "No such file or directory" });
    // Read-only binds whoever saves, the superuser too.
    cases.push_back({ "read-only target", [](fs::path const& root) {
                         write_file(root / "a.docx", "old", 0444);
                         return root / "a.docx"; }, writes_new, "could not replace ", "the file is read-only" });
    // The refusal depends on the file at the end of the link, since a symlink's own permission
    // bits say nothing about that file.
    cases.push_back({ "symlink to a read-only file", [](fs::path const& root) {
                         write_file(root / "real.docx", "old", 0444);
                         fs::create_symlink("real.docx", root / "a.docx");
                         return root / "a.docx"; }, writes_new, "could not replace ", "the file is read-only" });
    // The two links lead to each other, so following them never reaches a file. The save has to
    // end with the system's error for this.
    cases.push_back({ "symlink loop", [](fs::path const& root) {
                         fs::create_symlink("b.docx", root / "a.docx");
                         fs::create_symlink("a.docx", root / "b.docx");
                         return root / "a.docx"; }, writes_new, "could not follow the link ", "Too many levels of symbolic links" });

    for (auto const& c : cases) {
        Scratch scratch;
        auto target = c.prepare(scratch.root());
        auto before_names = files_in(scratch.root());
        std::error_code ignored;
        // The overload taking an error code is used because the link loop would make the plain one
        // throw. For targets that are not regular files the content is left empty, and the
        // comparison at the end is passed over.
        auto before = fs::is_regular_file(target, ignored) ? quarvel::test::read_file(target) : std::string();
        auto written = AtomicFile::write(target, c.writer);
        ASSERT_TRUE(written.is_error()) << c.label;
        EXPECT_TRUE(written.error().chain().starts_with(c.message_start)) << c.label << ": " << written.error().chain();
        EXPECT_TRUE(written.error().chain().ends_with(c.message_end)) << c.label << ": " << written.error().chain();
        // No temporary file, no metadata folder that was not there.
        EXPECT_EQ(files_in(scratch.root()), before_names) << c.label;
        // Only one case makes this folder. For the others it does not exist, and files_in then
        // gives an empty list as well.
        EXPECT_TRUE(files_in(scratch.root() / "elsewhere").empty()) << c.label;
        if (fs::is_regular_file(target, ignored)) {
            EXPECT_EQ(quarvel::test::read_file(target), before) << c.label;
        }
    }
}

TEST(AtomicFile, NamesTheFileAndTheOperationWhenWritingFails)
{
    Scratch scratch;
    std::string temp_path;
    auto written = AtomicFile::write(scratch.root() / "a.docx", [&](int fd) -> stdx::ErrorOr<void> {
        char link[4096] {};
        auto length = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), link, sizeof(link) - 1);
        // A failed readlink returns -1, which would turn into a huge length when cast; max makes
        // it 0 and the path empty.
        temp_path.assign(link, static_cast<std::size_t>(std::max<ssize_t>(length, 0)));
        return stdx::Report("No space left on device");
    });
    ASSERT_TRUE(written.is_error());
    // The message names the temporary file and not the target, as that is the file being written.
    // Its name is random, so the writer has to read it from the descriptor.
    EXPECT_EQ(written.error().chain(), "could not write \"" + temp_path + "\": No space left on device");
    EXPECT_FALSE(fs::exists(temp_path));
    // The target did not exist before, and a failed save must not leave an empty or partial one in
    // its place.
    EXPECT_FALSE(fs::exists(scratch.root() / "a.docx"));
}

TEST(AtomicFile, SavesThroughASymlinkIntoTheRealFile)
{
    struct Case {
        char const* label;
        // Makes the link at root/"link.docx"; returns the real file it leads to.
        std::function<fs::path(fs::path const&)> prepare;
        bool real_exists;
    };
    // A relative link counts from the folder it lies in. In the chain, link.docx leads to
    // store/middle.docx, whose "real.docx" therefore means store/real.docx and not a file in the
    // root. The dangling link leads to a file that is not there yet, and the save has to create it
    // at that place.
    std::vector<Case> const cases {
        { "relative link", [](fs::path const& root) {
             fs::create_directory(root / "store");
             write_file(root / "store" / "real.docx", "old", 0640);
             fs::create_symlink("store/real.docx", root / "link.docx");
             return root / "store" / "real.docx"; }, true },
        { "absolute link", [](fs::path const& root) {
             fs::create_directory(root / "store");
             write_file(root / "store" / "real.docx", "old", 0640);
             fs::create_symlink(root / "store" / "real.docx", root / "link.docx");
             return root / "store" / "real.docx"; }, true },
        { "chain of links", [](fs::path const& root) {
             fs::create_directory(root / "store");
             write_file(root / "store" / "real.docx", "old", 0640);
             fs::create_symlink("real.docx", root / "store" / "middle.docx");
             fs::create_symlink("store/middle.docx", root / "link.docx");
             return root / "store" / "real.docx"; }, true },
        { "dangling link", [](fs::path const& root) {
             fs::create_directory(root / "store");
             fs::create_symlink("store/new.docx", root / "link.docx");
             return root / "store" / "new.docx"; }, false },
    };
    for (auto const& c : cases) {
        Scratch scratch;
        auto real = c.prepare(scratch.root());
        fs::path temporary_folder;
        auto written = AtomicFile::write(scratch.root() / "link.docx", [&](int fd) -> stdx::ErrorOr<void> {
            temporary_folder = folder_of(fd);
            return AtomicFile::write_all(fd, "new");
        });
        ASSERT_FALSE(written.is_error()) << c.label << ": " << written.error().chain();
        // Renaming onto the link's own path would replace the link with a file and leave the real
        // document old. So both are checked: the link is still a link, and the new content is in
        // the real file.
        EXPECT_TRUE(fs::is_symlink(scratch.root() / "link.docx")) << c.label;
        EXPECT_EQ(quarvel::test::read_file(real), "new") << c.label;
        if (c.real_exists) {
            EXPECT_EQ(mode_of(real), 0640u) << c.label;
        }
        // The temporary file lay beside the real file, on its device.
        EXPECT_EQ(temporary_folder.parent_path(), fs::weakly_canonical(real.parent_path() / ".quarvel")) << c.label;
        EXPECT_FALSE(fs::exists(real.parent_path() / ".quarvel")) << c.label;
        EXPECT_FALSE(fs::exists(scratch.root() / ".quarvel")) << c.label;
    }
}

TEST(AtomicFile, AKilledSaveLeavesTheOldOrNewFileAndTheNextSaveCleansUp)
{
    using Step = AtomicFile::Step;
    // Each place is tried with each of the four steps, eight runs in all, and each run has a
    // scratch folder of its own. The trace names the pair, since the expectations alone would not
    // tell which one failed.
    for (auto place : { AtomicFile::TemporaryPlace::MetadataFolder, AtomicFile::TemporaryPlace::TargetFolder }) {
        for (auto stop : { Step::Created, Step::Written, Step::Synced, Step::Renamed }) {
            SCOPED_TRACE(testing::Message() << "place " << static_cast<int>(place) << ", step " << static_cast<int>(stop));
            Scratch scratch;
            auto target = scratch.root() / "a.docx";
            write_file(target, "old", 0644);
            AtomicFile::Options options;
            options.place = place;
            options.random = [] { return std::uint64_t { 0x0123456789abcdef }; };
            options.stop_at = [&](Step step) { return step == stop; };
            auto stopped = AtomicFile::write(target, writes("new"), options);
            ASSERT_TRUE(stopped.is_error());
            auto content = quarvel::test::read_file(target);
            // The rename is the one moment at which the target changes. A save stopped at Created,
            // Written or Synced leaves "old", and one stopped at Renamed leaves "new".
            EXPECT_EQ(content, stop == Step::Renamed ? "new" : "old");
            // What a killed save leaves: its private folder, marked, with its temporary file.
            auto const place_folder = AtomicFile::temporary_folder(target, place);
            auto const left = place_folder / AtomicFile::private_folder_name(0x0123456789abcdef);
            // The rename takes the temporary file out of the private folder, so after that step
            // only the mark is left.
            std::vector<std::string> inside { "owner" };
            if (stop != Step::Renamed)
                inside.push_back(AtomicFile::temporary_name(0x0123456789abcdef));
            EXPECT_EQ(files_in(left), inside);

            // With both hooks cleared the next save runs to its end and draws its own number. The
            // place stays the same, so it works in the folder where the stopped save left its
            // remains.
            options.stop_at = {};
            options.random = {};
            auto next = AtomicFile::write(target, std::string_view("newer"), options);
            ASSERT_FALSE(next.is_error()) << next.error().chain();
            EXPECT_EQ(quarvel::test::read_file(target), "newer");
            // Nothing but the document is left, so the metadata folder went too, although the
            // stopped save was the one that made it.
            EXPECT_EQ(files_in(scratch.root()), std::vector<std::string> { "a.docx" });
        }
    }
}

TEST(AtomicFile, RemovesOnlyWhatKilledSavesOfOursLeft)
{
    Scratch scratch;
    auto temp_dir = scratch.root() / ".quarvel";
    // Each killed save cleans up before it is stopped: the folders to keep are held meanwhile.
    auto in_use = killed_save(scratch.root() / "a.docx", 2);
    HeldFolder held(in_use);
    auto added_to = killed_save(scratch.root() / "a.docx", 8);
    // The optional lets the lock go before the test ends. Folder 8 is held while the save numbered
    // 1 runs and cleans up, then released, so that remove_stale_temporaries finds it abandoned.
    std::optional<HeldFolder> held_for_now;
    held_for_now.emplace(added_to);
    auto stale = killed_save(scratch.root() / "a.docx", 1);
    held_for_now.reset();
    // A file the save did not make keeps this folder from being removed, as a folder must be empty
    // for that.
    write_file(added_to / "kept.docx", "the user's", 0600);
    // A user's files and folders that look like ours, and a folder of ours the user added to.
    write_file(temp_dir / "tmp-notes.docx", "not ours", 0600);
    write_file(temp_dir / AtomicFile::temporary_name(3), "a user's file", 0600);
    // Folders 4, 5 and 6 each miss one condition and meet the others: 4 has no mark, 5 has its
    // mark but is open to all, and 6 is private but carries the mark of number 7. Dropping any one
    // of these checks would delete a user's files.
    fs::create_directory(temp_dir / AtomicFile::private_folder_name(4));
    ::chmod((temp_dir / AtomicFile::private_folder_name(4)).c_str(), 0700);
    write_file(temp_dir / AtomicFile::private_folder_name(4) / AtomicFile::temporary_name(4), "no mark", 0600);
    auto marked_open = temp_dir / AtomicFile::private_folder_name(5);
    fs::create_directory(marked_open);
    write_file(marked_open / "owner", AtomicFile::owner_mark(5), 0600);
    write_file(marked_open / AtomicFile::temporary_name(5), "a folder open to all", 0600);
    ::chmod(marked_open.c_str(), 0777);
    auto wrong_mark = temp_dir / AtomicFile::private_folder_name(6);
    fs::create_directory(wrong_mark);
    write_file(wrong_mark / "owner", AtomicFile::owner_mark(7), 0600);
    write_file(wrong_mark / AtomicFile::temporary_name(6), "another number's mark", 0600);
    ::chmod(wrong_mark.c_str(), 0700);

    // Only folder 1 disappears and is counted. Folder 2 is locked and left alone, and folder 8
    // loses the save's files but stays because of kept.docx, so it does not add to the count.
    EXPECT_EQ(AtomicFile::remove_stale_temporaries(temp_dir), 1u);
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_EQ(files_in(in_use), (std::vector<std::string> { "owner", AtomicFile::temporary_name(2) }));
    EXPECT_EQ(quarvel::test::read_file(temp_dir / "tmp-notes.docx"), "not ours");
    EXPECT_EQ(quarvel::test::read_file(temp_dir / AtomicFile::temporary_name(3)), "a user's file");
    EXPECT_EQ(quarvel::test::read_file(temp_dir / AtomicFile::private_folder_name(4) / AtomicFile::temporary_name(4)), "no mark");
    EXPECT_EQ(quarvel::test::read_file(marked_open / AtomicFile::temporary_name(5)), "a folder open to all");
    EXPECT_EQ(quarvel::test::read_file(wrong_mark / AtomicFile::temporary_name(6)), "another number's mark");
    // Only the save's own files went from the folder the user added to.
    EXPECT_EQ(files_in(added_to), std::vector<std::string> { "kept.docx" });

    // A save cleans up the same way before it writes.
    auto again = killed_save(scratch.root() / "a.docx", 9);
    ASSERT_FALSE(AtomicFile::write(scratch.root() / "a.docx", std::string_view("x")).is_error());
    EXPECT_FALSE(fs::exists(again));
    // The lock on folder 2 is still held, so an ordinary save has to pass it over too.
    EXPECT_TRUE(fs::exists(in_use));
    EXPECT_EQ(quarvel::test::read_file(temp_dir / AtomicFile::temporary_name(3)), "a user's file");
}

TEST(AtomicFile, AUserFileNamedLikeATemporaryOneSurvivesEverySave)
{
    for (auto place : { AtomicFile::TemporaryPlace::MetadataFolder, AtomicFile::TemporaryPlace::TargetFolder }) {
        SCOPED_TRACE(static_cast<int>(place));
        Scratch scratch;
        auto target = scratch.root() / "data.json";
        fs::create_directory(scratch.root() / ".quarvel");
        // The file is put in both folders under the very name that the fixed number gives. It can
        // stay there because the save's own file of that name lies one level deeper, in the
        // private folder.
        for (auto const& folder : { scratch.root(), scratch.root() / ".quarvel" })
            write_file(folder / "tmp-0123456789abcdef.docx", "the user's", 0644);
        AtomicFile::Options options;
        options.place = place;
        options.random = [] { return std::uint64_t { 0x0123456789abcdef }; };
        // Two saves are needed, because the second also runs its cleanup over a folder in which a
        // save has already finished. Both use the same number, which works because the first one
        // removed its private folder.
        for (char const* content : { "one", "two" })
            ASSERT_FALSE(AtomicFile::write(target, std::string_view(content), options).is_error());
        EXPECT_EQ(quarvel::test::read_file(target), "two");
        for (auto const& folder : { scratch.root(), scratch.root() / ".quarvel" })
            EXPECT_EQ(quarvel::test::read_file(folder / "tmp-0123456789abcdef.docx"), "the user's");
    }
}

TEST(AtomicFile, KeepsTheTemporaryFileBesideATargetInItsOwnFolder)
{
    Scratch scratch;
    auto target = scratch.root() / "data.json";
    fs::path temporary_folder;
    AtomicFile::Options options;
    options.place = AtomicFile::TemporaryPlace::TargetFolder;
    auto written = AtomicFile::write(target, [&](int fd) -> stdx::ErrorOr<void> {
        temporary_folder = folder_of(fd);
        return AtomicFile::write_all(fd, "{}");
    }, options);
    ASSERT_FALSE(written.is_error()) << written.error().chain();
    // The private folder lies directly beside the target here, with no metadata folder between
    // them. The listing at the end shows that it is gone again.
    EXPECT_EQ(temporary_folder.parent_path(), fs::weakly_canonical(scratch.root()));
    EXPECT_TRUE(AtomicFile::is_private_folder_name(temporary_folder.filename().string())) << temporary_folder;
    EXPECT_EQ(files_in(scratch.root()), std::vector<std::string> { "data.json" });
}

TEST(AtomicFile, AnUnprivilegedUserCannotReplaceAFileItMayNotWrite)
{
    Scratch scratch;
    ::chmod(scratch.root().c_str(), 0777);
    auto target = scratch.root() / "owned-by-another.docx";
    write_file(target, "old", 0644);
    // As root the test creates a file that belongs to root, and with mode 0644 nobody else may
    // write it. Any other user would own the file and could not show the refusal.
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs a file of another user: run as root, which drops to nobody for the save";

    // The scratch folder is open to all, and a rename needs write permission on the folder only,
    // not on the file. The system would thus allow the replacement, so the save itself has to look
    // at the file's permissions and refuse.
    auto refused = quarvel::test::run_as_unprivileged_user([&] {
        auto written = AtomicFile::write(target, std::string_view("new"));
        return written.is_error() && written.error().chain() == "could not replace \"" + target.string() + "\": the file is read-only";
    });
    // An empty result means that the save never ran as another user, so there is nothing to judge.
    if (!refused)
        GTEST_SKIP() << "cannot drop privileges to the user nobody here";
    EXPECT_TRUE(*refused);
    EXPECT_EQ(quarvel::test::read_file(target), "old");
    EXPECT_EQ(files_in(scratch.root()), std::vector<std::string> { "owned-by-another.docx" });
}

TEST(AtomicFile, LeavesTheTargetAloneWhenItsFolderIsReadOnly)
{
    Scratch scratch;
    ::chmod(scratch.root().c_str(), 0777);
    auto folder = scratch.root() / "locked";
    fs::create_directory(folder);
    auto target = folder / "a.docx";
    // The target is writable by all and so is its metadata folder, which lets the save get as far
    // as the rename. That step needs write permission on the document's folder, which is set to
    // 0555 below.
    write_file(target, "old", 0666);
    // The metadata folder is there and writable; the document's folder is not.
    fs::create_directory(folder / ".quarvel");
    ::chmod((folder / ".quarvel").c_str(), 0777);
    ::chmod(folder.c_str(), 0555);

    // The callback gives one verdict on the whole outcome: the save failed, it failed at the
    // rename, and its private folder was cleared from the metadata folder even so.
    auto save = [&] {
        auto written = AtomicFile::write(target, std::string_view("new"));
        return written.is_error() && written.error().chain().starts_with("could not rename ") && files_in(folder / ".quarvel").empty();
    };
    // This stays empty only when the test runs as root and cannot drop its privileges, since
    // permission bits do not stop root. An ordinary user runs the save directly.
    std::optional<bool> refused;
    if (::geteuid() != 0)
        refused = save();
    else
        refused = quarvel::test::run_as_unprivileged_user(save);
    ::chmod(folder.c_str(), 0755);
    if (!refused)
        GTEST_SKIP() << "permissions do not bind the superuser, and it cannot drop privileges to the user nobody here";
    EXPECT_TRUE(*refused);
    EXPECT_EQ(quarvel::test::read_file(target), "old");
}

}
