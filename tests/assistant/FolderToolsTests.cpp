#include "assistant/tools/FolderTools.h"

#include "ToolFixture.h"
#include "support/TemporaryDirectory.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <zip.h>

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

namespace {

// The text of the corpus's one-paragraph document, as the folder tool gives it.
constexpr char const* one_paragraph_text = "Walking on imported air\n";

std::string corpus_bytes(char const* relative)
{
    return quarvel::test::read_file(quarvel::test::shared_corpus_file(relative));
}

// An archive written with libzip: named entries with their bytes (a name ending in "/" is a
// folder), and links, each to its target's name.
struct ArchiveEntries {
    std::vector<std::pair<std::string, std::string>> files;
    std::vector<std::pair<std::string, std::string>> links;
};
std::shared_ptr<std::string const> zipped(fs::path const& folder, ArchiveEntries const& entries)
{
    auto const path = folder / "built.zip";
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    EXPECT_TRUE(archive);
    auto add = [&](std::string const& name, std::string const& content) {
        if (name.ends_with('/'))
            return zip_dir_add(archive, name.c_str(), ZIP_FL_ENC_UTF_8);
        zip_source_t* source = zip_source_buffer(archive, content.data(), content.size(), 0);
        return zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8);
    };
    for (auto const& [name, content] : entries.files)
        EXPECT_GE(add(name, content), 0) << name;
    for (auto const& [name, target] : entries.links) {
        zip_int64_t const link = add(name, target);
        EXPECT_EQ(zip_file_set_external_attributes(archive, static_cast<zip_uint64_t>(link), 0, ZIP_OPSYS_UNIX, (S_IFLNK | 0777u) << 16), 0);
    }
    EXPECT_EQ(zip_close(archive), 0);
    auto bytes = std::make_shared<std::string const>(quarvel::test::read_file(path));
    fs::remove(path);
    return bytes;
}

}

// A .zip library whose name is also a folder's: the tools list and read the archive's entries
// and never a file of that folder.
TEST(FolderTools, AZipLibraryIsListedAndReadFromItsEntriesNeverFromTheDisk)
{
    TemporaryDirectory folder("quarvel-folder-zip");
    auto const disk = folder.path() / "matter";
    write_text(disk / "notes.txt", "the folder's notes");
    write_text(disk / "only-on-disk.txt", "not in the archive");
    std::string const document = corpus_bytes("docx/mammoth/single-paragraph.docx");
    ArchiveEntries entries;
    entries.files = {
        { "notes.txt", "zip notes" },
        { "Contracts/", "" },
        { "Contracts/a.docx", document },
        { "sub/deep.txt", "deep" },
        { ".env", "KEY=secret" },
        { ".git/config", "[core]" },
        { "scan.pdf", "%PDF-1.4\n%\xE2\xE3\n" },
        { "data.bin", std::string("a\0b", 3) },
        { "long.txt", std::string(READ_LIMIT, 'l') + "m" },
        { "odd//./named.txt", "odd" },
        { "twice.txt", "one" },
        { "./twice.txt", "two" },
    };
    entries.links = { { "link.txt", "notes.txt" } };
    ToolContext context;
    context.open_folder = disk.string();
    context.open_archive = zipped(folder.path(), entries);

    EXPECT_EQ(answer_of(ListOpenFolderFilesTool {}, "{}", context),
        "Open folder: " + disk.string() + "\nTotal files: 8\n\n- Contracts/a.docx\n- data.bin\n- long.txt\n- notes.txt\n- odd/named.txt\n- scan.pdf\n- sub/deep.txt\n- twice.txt\n");
    struct Case {
        std::string path;
        std::string expected;
    };
    Case const cases[] = {
        { "notes.txt", header("notes.txt", 9) + "zip notes" },
        { "./sub//deep.txt", header("./sub//deep.txt", 4) + "deep" },
        { "Contracts/a.docx", header("Contracts/a.docx", document.size()) + one_paragraph_text },
        { "long.txt", header("long.txt", READ_LIMIT + 1, true) + std::string(READ_LIMIT, 'l') },
        { "only-on-disk.txt", "error: File not found: only-on-disk.txt" },
        { "Contracts", "error: path is not a file: Contracts" },
        { "", "error: path is not a file: " },
        { "link.txt", "error: path is not a file: link.txt" },
        { ".env", "error: path names a hidden file or folder: .env" },
        { "sub/../notes.txt", "error: path cannot contain '..'" },
        { "/etc/hosts", "error: path must be relative to the open folder" },
        { "scan.pdf", "error: cannot read scan.pdf as text: it is a PDF document; once it is open in the library, read_document reads its text" },
        { "data.bin", "error: cannot read data.bin as text: it holds binary data" },
        { "odd/named.txt", header("odd/named.txt", 3) + "odd" },
        // Two entries of one name: other programs would read the other one.
        { "twice.txt", "error: the archive holds 2 entries named \"twice.txt\": other programs would read another of them, so none is read" },
    };
    for (auto const& c : cases)
        EXPECT_EQ(read_answer(context, { { "path", c.path } }), c.expected) << c.path;

    // An archive that does not open lists nothing and reads nothing, and still not the disk.
    context.open_archive = std::make_shared<std::string const>("not an archive");
    EXPECT_EQ(answer_of(ListOpenFolderFilesTool {}, "{}", context), "Open folder: " + disk.string() + "\n\nNo files found.");
    EXPECT_EQ(read_answer(context, { { "path", "notes.txt" } }), "error: File not found: notes.txt");
}

// A Word document in the folder is read as its paragraphs' text, not as the bytes of its
// package; a file that is no text says why it is not read.
TEST(FolderTools, AWordDocumentIsReadAsItsTextAndOtherFilesSayWhyNot)
{
    TemporaryDirectory folder("quarvel-folder-documents");
    auto const& root = folder.path();
    std::string const document = corpus_bytes("docx/mammoth/single-paragraph.docx");
    write_text(root / "memo.docx", document);
    write_text(root / "MEMO.DOCX", document);
    std::string const old_format = corpus_bytes("doc/poi/Bug48075.doc");
    write_text(root / "old.doc", old_format);
    write_text(root / "locked.docx", corpus_bytes("docx/poi/bug53475-password-is-solrcell.docx"));
    write_text(root / "broken.docx", "PK not really a package");
    write_text(root / "scan.pdf", "%PDF-1.7");
    write_text(root / "picture.png", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
    auto context = folder_context(root);

    EXPECT_EQ(read_answer(context, { { "path", "memo.docx" } }), header("memo.docx", document.size()) + one_paragraph_text);
    EXPECT_EQ(read_answer(context, { { "path", "MEMO.DOCX" } }), header("MEMO.DOCX", document.size()) + one_paragraph_text);
    auto const old = read_answer(context, { { "path", "old.doc" } });
    EXPECT_TRUE(old.starts_with(header("old.doc", old_format.size()))) << old.substr(0, 200);
    EXPECT_EQ(old.find("\xD0\xCF\x11\xE0"), std::string::npos) << "the compound file's bytes went to the model";
    EXPECT_GT(old.size(), header("old.doc", old_format.size()).size()) << "no text read";
    EXPECT_EQ(read_answer(context, { { "path", "locked.docx" } }), "error: cannot read locked.docx as text: the document is protected by a password");
    auto const broken = read_answer(context, { { "path", "broken.docx" } });
    EXPECT_TRUE(broken.starts_with("error: cannot read broken.docx as text: the document does not open: ")) << broken;
    EXPECT_EQ(read_answer(context, { { "path", "scan.pdf" } }), "error: cannot read scan.pdf as text: it is a PDF document; once it is open in the library, read_document reads its text");
    EXPECT_EQ(read_answer(context, { { "path", "picture.png" } }), "error: cannot read picture.png as text: it holds binary data");
}

}
