#include "assistant/tools/FolderTools.h"

#include "ToolFixture.h"
#include "support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

namespace quarvel::assistant {

namespace {

namespace fs = std::filesystem;
using quarvel::test::TemporaryDirectory;
using quarvel::test::write_text;
using test::answer_of;

ToolContext folder_context(fs::path const& folder)
{
    ToolContext context;
    context.open_folder = folder.string();
    return context;
}

std::string read_answer(ToolContext const& context, nlohmann::json const& arguments)
{
    return answer_of(ReadOpenFolderFileTool {}, arguments.dump(), context);
}

std::string header(std::string const& path, size_t size, bool truncated = false)
{
    return "File: " + path + "\nSize: " + std::to_string(size) + " bytes" + (truncated ? " (truncated)" : "") + "\n\n";
}

}

TEST(FolderTools, WithoutAFolderBothToolsSaySoWhateverTheArguments)
{
    ToolContext none;
    EXPECT_EQ(answer_of(ListOpenFolderFilesTool {}, "{}", none), "No folder is currently open.");
    EXPECT_EQ(answer_of(ReadOpenFolderFileTool {}, "{}", none), "No folder is currently open.");
    EXPECT_EQ(answer_of(ReadOpenFolderFileTool {}, R"({"path":"/etc/passwd"})", none), "No folder is currently open.");
}

TEST(FolderTools, TheListingIsMadeWhenCalledSortedAndWithoutHiddenNames)
{
    TemporaryDirectory outside("quarvel-folder-outside");
    write_text(outside.path() / "far.txt", "far");
    TemporaryDirectory folder("quarvel-folder-list");
    auto context = folder_context(folder.path());
    fs::create_directories(folder.path() / "empty" / "inner");
    EXPECT_EQ(answer_of(ListOpenFolderFilesTool {}, "{}", context), "Open folder: " + folder.string() + "\n\nNo files found.");

    write_text(folder.path() / "b.txt", "b");
    write_text(folder.path() / "a" / "c.docx", "c");
    write_text(folder.path() / ".env", "KEY=secret");
    write_text(folder.path() / ".git" / "config", "[core]");
    write_text(folder.path() / "..hidden", "h");
    write_text(folder.path() / "a" / ".cache" / "x", "x");
    fs::create_symlink(outside.path(), folder.path() / "out");
    fs::create_symlink(".", folder.path() / "loop");
    fs::create_symlink("b.txt", folder.path() / "alias.txt");
    ::mkfifo((folder.path() / "pipe").c_str(), 0600);
    // The folder's files changed after the context was made: the tool sees them now.
    EXPECT_EQ(answer_of(ListOpenFolderFilesTool {}, R"({"ignored":1})", context),
        "Open folder: " + folder.string() + "\nTotal files: 3\n\n- a/c.docx\n- alias.txt\n- b.txt\n");
}

TEST(FolderTools, EveryListedFileCanBeRead)
{
    TemporaryDirectory outside("quarvel-folder-outside");
    write_text(outside.path() / "secret.txt", "outside");
    fs::create_directories(outside.path() / "folder");
    write_text(outside.path() / "folder" / "far.txt", "far");
    TemporaryDirectory folder("quarvel-folder-agree");
    auto const& root = folder.path();
    write_text(root / "notes.txt", "hello");
    write_text(root / "sub" / "deep.txt", "deep");
    write_text(root / ".env", "KEY=secret");
    write_text(root / ".private" / "plan.txt", "plan");
    fs::create_symlink(outside.path() / "secret.txt", root / "out-link.txt");
    fs::create_symlink(outside.path() / "folder", root / "out-folder");
    fs::create_symlink("notes.txt", root / "in-link.txt");
    fs::create_symlink(".env", root / "env-link");
    fs::create_symlink(".private", root / "private-link");
    fs::create_symlink("sub", root / "sub-link");
    auto context = folder_context(root);

    std::string const listing = answer_of(ListOpenFolderFilesTool {}, "{}", context);
    EXPECT_EQ(listing, "Open folder: " + folder.string() + "\nTotal files: 4\n\n- in-link.txt\n- notes.txt\n- sub-link/deep.txt\n- sub/deep.txt\n");
    size_t at = 0;
    while ((at = listing.find("\n- ", at)) != std::string::npos) {
        at += 3;
        std::string const path = listing.substr(at, listing.find('\n', at) - at);
        EXPECT_TRUE(read_answer(context, { { "path", path } }).starts_with("File: " + path + "\n")) << path;
    }
}

TEST(FolderTools, ReadChecksInOrderAndStaysInsideTheFolder)
{
    TemporaryDirectory outside("quarvel-folder-outside");
    write_text(outside.path() / "secret.txt", "outside");
    TemporaryDirectory folder("quarvel-folder-read");
    auto const& root = folder.path();
    write_text(root / "notes.txt", "hello");
    write_text(root / "sub" / "deep.txt", "deep");
    write_text(root / ".env", "KEY=secret");
    write_text(root / ".git" / "config", "[core]");
    write_text(root / "..hidden", "h");
    write_text(root / "latin1.txt", "caf\xe9");
    fs::create_symlink(outside.path() / "secret.txt", root / "out-link");
    fs::create_symlink("notes.txt", root / "in-link");
    fs::create_symlink(".env", root / "env-link");
    fs::create_symlink(".", root / "loop");
    ::mkfifo((root / "pipe").c_str(), 0600);
    auto context = folder_context(root);

    struct Case {
        nlohmann::json arguments;
        std::string expected;
    };
    Case const cases[] = {
        { nlohmann::json::object(), "error: path is required" },
        { { { "path", 7 } }, "error: path is required" },
        { { { "path", "notes.txt" } }, header("notes.txt", 5) + "hello" },
        { { { "path", "./notes.txt" } }, header("./notes.txt", 5) + "hello" },
        { { { "path", "sub//deep.txt" } }, header("sub//deep.txt", 4) + "deep" },
        { { { "path", "/etc/hosts" } }, "error: path must be relative to the open folder" },
        { { { "path", "a/../b" } }, "error: path cannot contain '..'" },
        { { { "path", ".." } }, "error: path cannot contain '..'" },
        { { { "path", ".env" } }, "error: path names a hidden file or folder: .env" },
        { { { "path", ".git/config" } }, "error: path names a hidden file or folder: .git/config" },
        { { { "path", "..hidden" } }, "error: path names a hidden file or folder: ..hidden" },
        { { { "path", "env-link" } }, "error: path names a hidden file or folder: env-link" },
        { { { "path", "missing.txt" } }, "error: File not found: missing.txt" },
        { { { "path", "notes.txt/x" } }, "error: File not found: notes.txt/x" },
        { { { "path", "out-link" } }, "error: path escapes the open folder" },
        { { { "path", "in-link" } }, header("in-link", 5) + "hello" },
        { { { "path", "loop/loop/notes.txt" } }, header("loop/loop/notes.txt", 5) + "hello" },
        { { { "path", "" } }, "error: path is not a file: " },
        { { { "path", "sub" } }, "error: path is not a file: sub" },
        { { { "path", "pipe" } }, "error: path is not a file: pipe" },
        { { { "path", "latin1.txt" } }, header("latin1.txt", 4) + "caf\xEF\xBF\xBD" },
    };
    for (auto const& c : cases)
        EXPECT_EQ(read_answer(context, c.arguments), c.expected) << c.arguments.dump();
}

TEST(FolderTools, ReadStopsAtTheLimitAndTheHeaderGivesTheWholeSize)
{
    TemporaryDirectory folder("quarvel-folder-limit");
    write_text(folder.path() / "exact.txt", std::string(READ_LIMIT, 'a'));
    write_text(folder.path() / "over.txt", std::string(READ_LIMIT, 'b') + "c");
    // A two-byte letter cut by the limit.
    write_text(folder.path() / "cut.txt", std::string(READ_LIMIT - 1, 'd') + "\xC3\xA9");
    auto context = folder_context(folder.path());

    EXPECT_EQ(read_answer(context, { { "path", "exact.txt" } }), header("exact.txt", 200'000) + std::string(200'000, 'a'));
    EXPECT_EQ(read_answer(context, { { "path", "over.txt" } }), header("over.txt", 200'001, true) + std::string(200'000, 'b'));
    EXPECT_EQ(read_answer(context, { { "path", "cut.txt" } }), header("cut.txt", 200'001, true) + std::string(199'999, 'd') + "\xEF\xBF\xBD");
}

TEST(FolderTools, BothAreReadOnlyAndNamedAsTheModelSeesThem)
{
    auto list = ListOpenFolderFilesTool {}.definition();
    auto read = ReadOpenFolderFileTool {}.definition();
    EXPECT_EQ(list.name, "list_open_folder_files");
    EXPECT_EQ(read.name, "read_open_folder_file");
    EXPECT_TRUE(list.read_only && read.read_only);
    EXPECT_TRUE(list.parameters.empty());
    ASSERT_EQ(read.parameters.size(), 1u);
    EXPECT_EQ(read.parameters[0].name, "path");
    EXPECT_TRUE(read.parameters[0].required);
}

}
