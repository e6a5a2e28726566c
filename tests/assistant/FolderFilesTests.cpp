#include "assistant/tools/FolderFiles.h"

#include "support/Unprivileged.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace quarvel::assistant {

namespace {

namespace fs = std::filesystem;

// A fresh folder under the temporary directory, removed with everything below it.
class TempTree {
public:
    TempTree()
    {
        std::string pattern = (fs::temp_directory_path() / "quarvel-folder-files-XXXXXX").string();
        char* made = ::mkdtemp(pattern.data());
        EXPECT_NE(made, nullptr);
        m_root = pattern;
        ::chmod(m_root.c_str(), 0755);
    }
    ~TempTree()
    {
        std::error_code ignored;
        fs::remove_all(m_root, ignored);
    }

    fs::path const& root() const { return m_root; }

    void file(fs::path const& relative) const
    {
        fs::create_directories((m_root / relative).parent_path());
        std::ofstream(m_root / relative) << "x";
    }
    void folder(fs::path const& relative) const { fs::create_directories(m_root / relative); }
    void link(fs::path const& relative, fs::path const& target) const
    {
        fs::create_directories((m_root / relative).parent_path());
        fs::create_symlink(target, m_root / relative);
    }

    std::vector<std::string> sorted_listing(FolderWalkLimits limits = {}) const
    {
        std::vector<std::string> files;
        list_folder_files(m_root.string(), files, limits);
        sort_folder_files(files);
        return files;
    }

private:
    fs::path m_root;
};

using Files = std::vector<std::string>;

}

TEST(FolderFiles, ListsTheTreeRelativeToTheRoot)
{
    struct Case {
        char const* name;
        std::function<void(TempTree const&)> build;
        Files expected;
    };
    Case const cases[] = {
        { "empty folder", [](TempTree const&) {}, {} },
        { "several depths", [](TempTree const& t) {
             t.file("top.docx");
             t.file("a/b.docx");
             t.file("a/c/d/e.docx");
             t.folder("empty/inner");
         },
            { "a/b.docx", "a/c/d/e.docx", "top.docx" } },
        { "backslash in a name", [](TempTree const& t) { t.file("x\\y.docx"); }, { "x/y.docx" } },
        { "name that is no UTF-8", [](TempTree const& t) { t.file("bad\xff.docx"); }, { "bad\xEF\xBF\xBD.docx" } },
        { "sorted bytewise, prefix first", [](TempTree const& t) {
             t.file("b.docx");
             t.file("a/b.docx.bak");
             t.file("a/b.docx");
         },
            { "a/b.docx", "a/b.docx.bak", "b.docx" } },
        { "link to a folder inside the tree", [](TempTree const& t) {
             t.file("inner/f.docx");
             t.link("view", "inner");
         },
            { "inner/f.docx", "view/f.docx" } },
        { "link back to an ancestor", [](TempTree const& t) {
             t.file("a/f.docx");
             t.link("a/up", "..");
             t.link("a/self", ".");
         },
            { "a/f.docx" } },
        { "link to the file system root", [&](TempTree const& t) {
             t.file("f.docx");
             t.link("everything", "/");
         },
            { "f.docx" } },
        { "link to a folder outside the tree", [](TempTree const& t) {
             t.file("f.docx");
             t.link("outside", fs::temp_directory_path());
         },
            { "f.docx" } },
        { "links that loop between two folders", [](TempTree const& t) {
             t.file("a/one.docx");
             t.file("b/two.docx");
             t.link("a/to-b", "../b");
             t.link("b/to-a", "../a");
         },
            { "a/one.docx", "a/to-b/two.docx", "b/to-a/one.docx", "b/two.docx" } },
        { "hidden names neither listed nor entered", [](TempTree const& t) {
             t.file(".env");
             t.file(".git/config");
             t.file("..hidden");
             t.file("a/.cache/x");
             t.file("a/shown.docx");
             t.link("a/secret", "../.env");
             t.link("a/config", "../.git/config");
             t.link("a/cached", ".cache");
         },
            { "a/shown.docx" } },
        { "link to a file outside the tree", [](TempTree const& t) {
             t.file("f.docx");
             t.link("passwd", "/etc/passwd");
         },
            { "f.docx" } },
        { "links to files, broken links and a pipe", [](TempTree const& t) {
             t.file("real.docx");
             t.link("alias.docx", "real.docx");
             t.link("broken.docx", "missing.docx");
             t.link("itself", "itself");
             ::mkfifo((t.root() / "pipe").c_str(), 0644);
         },
            { "alias.docx", "real.docx" } },
    };
    for (auto const& c : cases) {
        TempTree tree;
        c.build(tree);
        EXPECT_EQ(tree.sorted_listing(), c.expected) << c.name;
    }
}

TEST(FolderFiles, AMissingRootListsNothing)
{
    std::vector<std::string> files { "kept" };
    list_folder_files("/nonexistent/quarvel/library", files);
    EXPECT_EQ(files, Files { "kept" });
}

TEST(FolderFiles, StopsAtTheDepthBound)
{
    TempTree tree;
    fs::path deep;
    for (int level = 1; level <= 300; ++level) {
        deep /= "d";
        if (level == 10 || level == 256 || level == 257 || level == 300) {
            std::string name = "at";
            name += std::to_string(level);
            name += ".docx";
            tree.file(deep / name);
        }
    }
    auto files = tree.sorted_listing();
    ASSERT_EQ(files.size(), 2u);
    EXPECT_TRUE(files[0].ends_with("/at10.docx"));
    // A file in the 256th folder down is listed; the 257th folder is not entered.
    EXPECT_TRUE(files[1].ends_with("/at256.docx"));
    EXPECT_EQ(FolderWalkLimits {}.max_depth, 256u);
}

TEST(FolderFiles, LinksThatMultiplyTheTreeStopAtTheEntryBound)
{
    // Each folder holds two links to the next: 2^24 paths to walk without a bound.
    TempTree tree;
    auto folder = [](int level) {
        std::string name = "f";
        name += std::to_string(level);
        return fs::path(name);
    };
    for (int level = 0; level < 24; ++level) {
        tree.folder(folder(level));
        fs::path const next = fs::path("..") / folder(level + 1);
        tree.link(folder(level) / "x", next);
        tree.link(folder(level) / "y", next);
    }
    tree.file("f24/leaf.docx");
    auto files = tree.sorted_listing(FolderWalkLimits { 256, 100'000, 5000 });
    EXPECT_GT(files.size(), 100u);
    EXPECT_LT(files.size(), 5000u);
    EXPECT_EQ(FolderWalkLimits {}.max_entries, 200'000u);
}

TEST(FolderFiles, StopsAtTheFileBound)
{
    TempTree tree;
    for (int i = 0; i < 30; ++i)
        tree.file("f" + std::to_string(i));
    EXPECT_EQ(tree.sorted_listing(FolderWalkLimits { 256, 12, 1000 }).size(), 12u);
    EXPECT_EQ(tree.sorted_listing().size(), 30u);
    EXPECT_EQ(FolderWalkLimits {}.max_files, 100'000u);
}

TEST(FolderFiles, AnUnreadableFolderIsLeftOut)
{
    TempTree tree;
    tree.file("open/a.docx");
    tree.file("closed/secret.docx");
    tree.file("b.docx");
    ::chmod((tree.root() / "open").c_str(), 0755);
    ::chmod((tree.root() / "closed").c_str(), 0);
    Files const expected { "b.docx", "open/a.docx" };
    std::optional<bool> listed;
    if (::geteuid() != 0)
        listed = tree.sorted_listing() == expected;
    else
        listed = quarvel::test::run_as_unprivileged_user([&] { return tree.sorted_listing() == expected; });
    ::chmod((tree.root() / "closed").c_str(), 0755);
    if (!listed)
        GTEST_SKIP() << "permissions do not bind the superuser, and it cannot drop privileges to the user nobody here";
    EXPECT_TRUE(*listed);
}

}
