#include "support/TestSupport.h"

#include "stdx/AtomicFile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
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

    auto written = AtomicFile::write(target, temp_dir, std::string_view("new content"));
    ASSERT_FALSE(written.is_error()) << written.error().chain();

    EXPECT_EQ(test::read_file(target), "new content");
    EXPECT_EQ(mode_of(target), 0640u);
    EXPECT_EQ(mode_of(temp_dir), 0700u);
    EXPECT_TRUE(files_in(temp_dir).empty());
}

TEST(AtomicFile, GivesANewFileTheDefaultMode)
{
    Scratch scratch;
    auto target = scratch.root() / "new.docx";
    auto written = AtomicFile::write(target, scratch.root() / ".quarvel", std::string_view("bytes"));
    ASSERT_FALSE(written.is_error()) << written.error().chain();
    EXPECT_EQ(test::read_file(target), "bytes");
    EXPECT_EQ(mode_of(target), 0644u & ~current_umask());
}

TEST(AtomicFile, UsesAnExistingTemporaryDirectory)
{
    Scratch scratch;
    auto temp_dir = scratch.root() / ".quarvel";
    fs::create_directory(temp_dir);
    write_file(temp_dir / "other-file", "keep", 0600);
    auto target = scratch.root() / "a.docx";
    ASSERT_FALSE(AtomicFile::write(target, temp_dir, std::string_view("x")).is_error());
    EXPECT_EQ(files_in(temp_dir), std::vector<std::string> { "other-file" });
    EXPECT_EQ(test::read_file(target), "x");
}

TEST(AtomicFile, WritesAFreshPrivateTemporaryFile)
{
    Scratch scratch;
    auto target = scratch.root() / "a.docx";
    auto temp_dir = scratch.root() / ".quarvel";
    std::string seen_path;
    mode_t seen_mode = 0;
    auto written = AtomicFile::write(target, temp_dir, [&](int fd) -> stdx::ErrorOr<void> {
        char link[4096] {};
        auto length = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), link, sizeof(link) - 1);
        if (length > 0)
            seen_path.assign(link, static_cast<std::size_t>(length));
        struct stat info {};
        ::fstat(fd, &info);
        seen_mode = info.st_mode & 07777;
        if (::write(fd, "abc", 3) != 3)
            return stdx::Report("short write");
        return {};
    });
    ASSERT_FALSE(written.is_error()) << written.error().chain();
    EXPECT_EQ(fs::path(seen_path).parent_path(), fs::canonical(temp_dir));
    EXPECT_TRUE(std::regex_match(fs::path(seen_path).filename().string(), std::regex("tmp-[0-9a-f]{16}\\.docx"))) << seen_path;
    EXPECT_EQ(seen_mode, 0600u);
    EXPECT_EQ(test::read_file(target), "abc");
}

TEST(AtomicFile, NamesTemporaryFilesWithSixteenHexDigits)
{
    EXPECT_EQ(AtomicFile::temporary_name(0), "tmp-0000000000000000.docx");
    EXPECT_EQ(AtomicFile::temporary_name(0x1234abcdULL), "tmp-000000001234abcd.docx");
    EXPECT_EQ(AtomicFile::temporary_name(0xFEDCBA9876543210ULL), "tmp-fedcba9876543210.docx");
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
    auto written = AtomicFile::write(target, temp_dir, [](int fd) -> stdx::ErrorOr<void> {
        if (::write(fd, "new", 3) != 3)
            return stdx::Report("short write");
        return {}; }, [&] { return next++; });
    ASSERT_FALSE(written.is_error()) << written.error().chain();
    EXPECT_EQ(test::read_file(victim), "victim content");
    EXPECT_TRUE(fs::is_symlink(planted));
    EXPECT_EQ(test::read_file(target), "new");
    EXPECT_EQ(next, 3u);
}

TEST(AtomicFile, GivesUpWhenEveryNameIsTaken)
{
    Scratch scratch;
    auto target = scratch.root() / "a.docx";
    auto temp_dir = scratch.root() / ".quarvel";
    fs::create_directory(temp_dir);
    write_file(temp_dir / AtomicFile::temporary_name(7), "taken", 0600);
    write_file(target, "old", 0644);

    auto written = AtomicFile::write(target, temp_dir, [](int) -> stdx::ErrorOr<void> { return {}; }, [] { return std::uint64_t { 7 }; });
    ASSERT_TRUE(written.is_error());
    EXPECT_EQ(written.error().chain(), "could not create " + (temp_dir / AtomicFile::temporary_name(7)).string() + ": File exists");
    EXPECT_EQ(test::read_file(temp_dir / AtomicFile::temporary_name(7)), "taken");
    EXPECT_EQ(test::read_file(target), "old");
}

TEST(AtomicFile, LeavesNothingBehindOnFailure)
{
    struct Case {
        char const* label;
        // Prepares the scratch folder; returns the target and the temporary directory.
        std::function<std::pair<fs::path, fs::path>(fs::path const&)> prepare;
        AtomicFile::Writer writer;
        std::string message_start;
    };
    auto writes_new = [](int fd) -> stdx::ErrorOr<void> {
        if (::write(fd, "new", 3) != 3)
            return stdx::Report("short write");
        return {};
    };
    std::vector<Case> cases;
    cases.push_back({ "target is a directory", [](fs::path const& root) {
                         fs::create_directory(root / "a.docx");
                         return std::pair { root / "a.docx", root / ".quarvel" }; }, writes_new, "could not replace " });
    cases.push_back({ "writer fails", [](fs::path const& root) {
                         write_file(root / "a.docx", "old", 0644);
                         return std::pair { root / "a.docx", root / ".quarvel" }; }, [](int fd) -> stdx::ErrorOr<void> {
                         (void)!::write(fd, "partial", 7);
                         return stdx::Report("No space left on device"); }, "could not write " });
    cases.push_back({ "temporary directory is a file", [](fs::path const& root) {
                         write_file(root / "a.docx", "old", 0644);
                         write_file(root / ".quarvel", "file", 0644);
                         return std::pair { root / "a.docx", root / ".quarvel" }; }, writes_new, "could not use directory " });
    cases.push_back({ "parent of the temporary directory is missing", [](fs::path const& root) {
                         write_file(root / "a.docx", "old", 0644);
                         return std::pair { root / "a.docx", root / "missing" / ".quarvel" }; }, writes_new, "could not create directory " });
    cases.push_back({ "target directory is missing", [](fs::path const& root) { return std::pair { root / "missing" / "a.docx", root / ".quarvel" }; }, writes_new, "could not rename " });

    for (auto const& c : cases) {
        Scratch scratch;
        auto [target, temp_dir] = c.prepare(scratch.root());
        auto before = fs::exists(target) && fs::is_regular_file(target) ? test::read_file(target) : std::string();
        auto written = AtomicFile::write(target, temp_dir, c.writer);
        ASSERT_TRUE(written.is_error()) << c.label;
        EXPECT_TRUE(written.error().chain().starts_with(c.message_start)) << c.label << ": " << written.error().chain();
        if (fs::is_directory(temp_dir)) {
            EXPECT_TRUE(files_in(temp_dir).empty()) << c.label;
        }
        if (fs::is_regular_file(target)) {
            EXPECT_EQ(test::read_file(target), before) << c.label;
        }
    }
}

TEST(AtomicFile, NamesTheFileAndTheOperationWhenWritingFails)
{
    Scratch scratch;
    auto temp_dir = scratch.root() / ".quarvel";
    std::string temp_path;
    auto written = AtomicFile::write(scratch.root() / "a.docx", temp_dir, [&](int fd) -> stdx::ErrorOr<void> {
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

TEST(AtomicFile, LeavesTheTargetAloneWhenItsFolderIsReadOnly)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind the superuser";
    Scratch scratch;
    auto folder = scratch.root() / "locked";
    fs::create_directory(folder);
    auto target = folder / "a.docx";
    write_file(target, "old", 0644);
    auto temp_dir = scratch.root() / ".quarvel";
    ::chmod(folder.c_str(), 0555);

    auto written = AtomicFile::write(target, temp_dir, std::string_view("new"));
    ::chmod(folder.c_str(), 0755);
    ASSERT_TRUE(written.is_error());
    EXPECT_TRUE(written.error().chain().starts_with("could not rename ")) << written.error().chain();
    EXPECT_EQ(test::read_file(target), "old");
    EXPECT_TRUE(files_in(temp_dir).empty());
}

}
