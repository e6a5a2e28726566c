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
        auto pattern = (fs::temp_directory_path() / "quarvel-atomic-XXXXXX").string();
        char* made = ::mkdtemp(pattern.data());
        EXPECT_NE(made, nullptr);
        m_root = pattern;
    }
    ~Scratch()
    {
        std::error_code ignored;
        fs::permissions(m_root, fs::perms::owner_all, fs::perm_options::add, ignored);
        for (auto const& entry : fs::recursive_directory_iterator(m_root, ignored))
            if (entry.is_directory(ignored) && !entry.is_symlink(ignored))
                fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(m_root, ignored);
    }
    fs::path const& root() const { return m_root; }

private:
    fs::path m_root;
};

void write_file(fs::path const& path, std::string const& content, mode_t mode)
{
    std::ofstream(path, std::ios::binary) << content;
    ::chmod(path.c_str(), mode);
}

mode_t mode_of(fs::path const& path)
{
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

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
    char link[4096] {};
    auto length = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), link, sizeof(link) - 1);
    return length > 0 ? fs::path(std::string(link, static_cast<std::size_t>(length))).parent_path() : fs::path();
}

AtomicFile::Writer writes(std::string text)
{
    return [text = std::move(text)](int fd) -> stdx::ErrorOr<void> { return AtomicFile::write_all(fd, text); };
}

// A temporary file that a save in progress holds: open and locked until dropped.
class HeldTemporary {
public:
    explicit HeldTemporary(fs::path const& path)
        : m_fd(::open(path.c_str(), O_RDWR | O_CREAT, 0600))
    {
        EXPECT_GE(m_fd, 0);
        EXPECT_EQ(::flock(m_fd, LOCK_EX | LOCK_NB), 0);
    }
    ~HeldTemporary() { ::close(m_fd); }

private:
    int m_fd;
};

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

    mode_t folder_mode = 0;
    auto written = AtomicFile::write(target, [&](int fd) -> stdx::ErrorOr<void> {
        folder_mode = mode_of(temp_dir);
        return AtomicFile::write_all(fd, "new content");
    });
    ASSERT_FALSE(written.is_error()) << written.error().chain();

    EXPECT_EQ(quarvel::test::read_file(target), "new content");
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
    EXPECT_EQ(files_in(temp_dir), std::vector<std::string> { "other-file" });
    EXPECT_EQ(quarvel::test::read_file(target), "x");
}

TEST(AtomicFile, WritesAFreshPrivateTemporaryFile)
{
    Scratch scratch;
    auto target = scratch.root() / "a.docx";
    auto temp_dir = scratch.root() / ".quarvel";
    std::string seen_path;
    mode_t seen_mode = 0;
    bool seen_locked = false;
    auto written = AtomicFile::write(target, [&](int fd) -> stdx::ErrorOr<void> {
        char link[4096] {};
        auto length = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), link, sizeof(link) - 1);
        if (length > 0)
            seen_path.assign(link, static_cast<std::size_t>(length));
        struct stat info {};
        ::fstat(fd, &info);
        seen_mode = info.st_mode & 07777;
        // Another open file cannot take the lock the save holds.
        int other = ::open(seen_path.c_str(), O_RDONLY);
        seen_locked = ::flock(other, LOCK_EX | LOCK_NB) != 0;
        ::close(other);
        if (::write(fd, "abc", 3) != 3)
            return stdx::Report("short write");
        return {};
    });
    ASSERT_FALSE(written.is_error()) << written.error().chain();
    EXPECT_EQ(fs::path(seen_path).parent_path(), fs::weakly_canonical(temp_dir));
    EXPECT_TRUE(std::regex_match(fs::path(seen_path).filename().string(), std::regex("tmp-[0-9a-f]{16}\\.docx"))) << seen_path;
    EXPECT_EQ(seen_mode, 0600u);
    EXPECT_TRUE(seen_locked);
    EXPECT_EQ(quarvel::test::read_file(target), "abc");
}

TEST(AtomicFile, NamesTemporaryFilesWithSixteenHexDigits)
{
    EXPECT_EQ(AtomicFile::temporary_name(0), "tmp-0000000000000000.docx");
    EXPECT_EQ(AtomicFile::temporary_name(0x1234abcdULL), "tmp-000000001234abcd.docx");
    EXPECT_EQ(AtomicFile::temporary_name(0xFEDCBA9876543210ULL), "tmp-fedcba9876543210.docx");
    struct Case {
        char const* name;
        bool temporary;
    };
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
}

TEST(AtomicFile, NeverFollowsASymlinkAtTheTemporaryPath)
{
    Scratch scratch;
    auto target = scratch.root() / "a.docx";
    auto temp_dir = scratch.root() / ".quarvel";
    auto victim = scratch.root() / "victim";
    fs::create_directory(temp_dir);
    write_file(victim, "victim content", 0600);
    auto planted = temp_dir / AtomicFile::temporary_name(1);
    fs::create_symlink(victim, planted);

    std::uint64_t next = 1;
    AtomicFile::Options options;
    options.random = [&] { return next++; };
    auto written = AtomicFile::write(target, writes("new"), options);
    ASSERT_FALSE(written.is_error()) << written.error().chain();
    EXPECT_EQ(quarvel::test::read_file(victim), "victim content");
    // Nor is a symlink under a temporary name taken for a stale file.
    EXPECT_TRUE(fs::is_symlink(planted));
    EXPECT_EQ(quarvel::test::read_file(target), "new");
    EXPECT_EQ(next, 3u);
}

TEST(AtomicFile, GivesUpWhenEveryNameIsTaken)
{
    Scratch scratch;
    auto target = scratch.root() / "a.docx";
    auto temp_dir = scratch.root() / ".quarvel";
    fs::create_directory(temp_dir);
    write_file(temp_dir / AtomicFile::temporary_name(7), "taken", 0600);
    // Another save is writing it.
    HeldTemporary held(temp_dir / AtomicFile::temporary_name(7));
    write_file(target, "old", 0644);

    AtomicFile::Options options;
    options.random = [] { return std::uint64_t { 7 }; };
    auto written = AtomicFile::write(target, [](int) -> stdx::ErrorOr<void> { return {}; }, options);
    ASSERT_TRUE(written.is_error());
    EXPECT_EQ(written.error().chain(), "could not create " + (temp_dir / AtomicFile::temporary_name(7)).string() + ": File exists");
    EXPECT_EQ(quarvel::test::read_file(temp_dir / AtomicFile::temporary_name(7)), "taken");
    EXPECT_EQ(quarvel::test::read_file(target), "old");
}

TEST(AtomicFile, LeavesNothingBehindOnFailure)
{
    struct Case {
        char const* label;
        // Prepares the scratch folder; returns the target.
        std::function<fs::path(fs::path const&)> prepare;
        AtomicFile::Writer writer;
        std::string message_start;
        std::string message_end;
    };
    auto writes_new = writes("new");
    std::vector<Case> cases;
    cases.push_back({ "target is a directory", [](fs::path const& root) {
                         fs::create_directory(root / "a.docx");
                         return root / "a.docx"; }, writes_new, "could not replace ", "it is not a regular file" });
    cases.push_back({ "writer fails", [](fs::path const& root) {
                         write_file(root / "a.docx", "old", 0644);
                         return root / "a.docx"; }, [](int fd) -> stdx::ErrorOr<void> {
                         (void)!::write(fd, "partial", 7);
                         return stdx::Report("No space left on device"); }, "could not write ", "No space left on device" });
    cases.push_back({ "temporary directory is a file", [](fs::path const& root) {
                         write_file(root / "a.docx", "old", 0644);
                         write_file(root / ".quarvel", "file", 0644);
                         return root / "a.docx"; }, writes_new, "could not use directory ", "Not a directory" });
    cases.push_back({ "target folder is missing", [](fs::path const& root) { return root / "missing" / "a.docx"; }, writes_new, "could not create directory ", "No such file or directory" });
    // Read-only binds whoever saves, the superuser too.
    cases.push_back({ "read-only target", [](fs::path const& root) {
                         write_file(root / "a.docx", "old", 0444);
                         return root / "a.docx"; }, writes_new, "could not replace ", "the file is read-only" });
    cases.push_back({ "symlink to a read-only file", [](fs::path const& root) {
                         write_file(root / "real.docx", "old", 0444);
                         fs::create_symlink("real.docx", root / "a.docx");
                         return root / "a.docx"; }, writes_new, "could not replace ", "the file is read-only" });
    cases.push_back({ "symlink loop", [](fs::path const& root) {
                         fs::create_symlink("b.docx", root / "a.docx");
                         fs::create_symlink("a.docx", root / "b.docx");
                         return root / "a.docx"; }, writes_new, "could not follow the link ", "Too many levels of symbolic links" });

    for (auto const& c : cases) {
        Scratch scratch;
        auto target = c.prepare(scratch.root());
        auto before_names = files_in(scratch.root());
        std::error_code ignored;
        auto before = fs::is_regular_file(target, ignored) ? quarvel::test::read_file(target) : std::string();
        auto written = AtomicFile::write(target, c.writer);
        ASSERT_TRUE(written.is_error()) << c.label;
        EXPECT_TRUE(written.error().chain().starts_with(c.message_start)) << c.label << ": " << written.error().chain();
        EXPECT_TRUE(written.error().chain().ends_with(c.message_end)) << c.label << ": " << written.error().chain();
        // No temporary file, no metadata folder that was not there.
        EXPECT_EQ(files_in(scratch.root()), before_names) << c.label;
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
        temp_path.assign(link, static_cast<std::size_t>(std::max<ssize_t>(length, 0)));
        return stdx::Report("No space left on device");
    });
    ASSERT_TRUE(written.is_error());
    EXPECT_EQ(written.error().chain(), "could not write " + temp_path + ": No space left on device");
    EXPECT_FALSE(fs::exists(temp_path));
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
        EXPECT_TRUE(fs::is_symlink(scratch.root() / "link.docx")) << c.label;
        EXPECT_EQ(quarvel::test::read_file(real), "new") << c.label;
        if (c.real_exists) {
            EXPECT_EQ(mode_of(real), 0640u) << c.label;
        }
        // The temporary file lay beside the real file, on its device.
        EXPECT_EQ(temporary_folder, fs::weakly_canonical(real.parent_path() / ".quarvel")) << c.label;
        EXPECT_FALSE(fs::exists(real.parent_path() / ".quarvel")) << c.label;
        EXPECT_FALSE(fs::exists(scratch.root() / ".quarvel")) << c.label;
    }
}

TEST(AtomicFile, AKilledSaveLeavesTheOldOrNewFileAndTheNextSaveCleansUp)
{
    using Step = AtomicFile::Step;
    for (auto stop : { Step::Created, Step::Written, Step::Synced, Step::Renamed }) {
        Scratch scratch;
        auto target = scratch.root() / "a.docx";
        write_file(target, "old", 0644);
        AtomicFile::Options options;
        options.stop_at = [&](Step step) { return step == stop; };
        auto stopped = AtomicFile::write(target, writes("new"), options);
        ASSERT_TRUE(stopped.is_error());
        auto content = quarvel::test::read_file(target);
        EXPECT_EQ(content, stop == Step::Renamed ? "new" : "old") << static_cast<int>(stop);
        if (stop != Step::Renamed) {
            // What a killed save leaves: its temporary file in the metadata folder.
            auto left = files_in(scratch.root() / ".quarvel");
            ASSERT_EQ(left.size(), 1u);
            EXPECT_TRUE(AtomicFile::is_temporary_name(left[0]));
        }

        auto next = AtomicFile::write(target, std::string_view("newer"));
        ASSERT_FALSE(next.is_error()) << next.error().chain();
        EXPECT_EQ(quarvel::test::read_file(target), "newer");
        EXPECT_EQ(files_in(scratch.root()), std::vector<std::string> { "a.docx" }) << static_cast<int>(stop);
    }
}

TEST(AtomicFile, RemovesStaleTemporaryFilesButNotOnesInUse)
{
    Scratch scratch;
    auto temp_dir = scratch.root() / ".quarvel";
    fs::create_directory(temp_dir);
    auto stale = temp_dir / AtomicFile::temporary_name(1);
    auto in_use = temp_dir / AtomicFile::temporary_name(2);
    auto other = temp_dir / "tmp-notes.docx";
    write_file(stale, "left by a killed save", 0600);
    write_file(in_use, "another save", 0600);
    write_file(other, "not ours", 0600);
    HeldTemporary held(in_use);

    EXPECT_EQ(AtomicFile::remove_stale_temporaries(temp_dir), 1u);
    EXPECT_EQ(files_in(temp_dir), (std::vector<std::string> { AtomicFile::temporary_name(2), "tmp-notes.docx" }));

    write_file(stale, "left again", 0600);
    ASSERT_FALSE(AtomicFile::write(scratch.root() / "a.docx", std::string_view("x")).is_error());
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_TRUE(fs::exists(in_use));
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
    EXPECT_EQ(temporary_folder, fs::weakly_canonical(scratch.root()));
    EXPECT_EQ(files_in(scratch.root()), std::vector<std::string> { "data.json" });
}

TEST(AtomicFile, AnUnprivilegedUserCannotReplaceAFileItMayNotWrite)
{
    Scratch scratch;
    ::chmod(scratch.root().c_str(), 0777);
    auto target = scratch.root() / "owned-by-another.docx";
    write_file(target, "old", 0644);
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs a file of another user: run as root, which drops to nobody for the save";

    auto refused = quarvel::test::run_as_unprivileged_user([&] {
        auto written = AtomicFile::write(target, std::string_view("new"));
        return written.is_error() && written.error().chain() == "could not replace " + target.string() + ": the file is read-only";
    });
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
    write_file(target, "old", 0666);
    // The metadata folder is there and writable; the document's folder is not.
    fs::create_directory(folder / ".quarvel");
    ::chmod((folder / ".quarvel").c_str(), 0777);
    ::chmod(folder.c_str(), 0555);

    auto save = [&] {
        auto written = AtomicFile::write(target, std::string_view("new"));
        return written.is_error() && written.error().chain().starts_with("could not rename ") && files_in(folder / ".quarvel").empty();
    };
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
