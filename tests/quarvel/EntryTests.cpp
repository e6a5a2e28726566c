/*
 * Checks how launch arguments become paths to open, and how links that carry a Base64 path are
 * written, read and judged. The argument tests pass their own predicate for whether a linked path
 * may be opened, so they need no files on disk. Which files qualify is tested apart, against real
 * entries in a temporary directory.
 */
#include "StorageTestSupport.h"

#include "quarvel/DocumentLink.h"
#include "quarvel/Entry.h"
#include "stdx/Base64.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace quarvel::app;

namespace {

// The predicate accepts every linked path, so the outcome depends on parsing alone.
LaunchPaths open(std::vector<std::string> const& arguments)
{
    return Entry::paths_to_open(arguments, [](std::string const&) { return true; });
}

std::vector<std::string> paths(std::vector<std::string> list)
{
    return list;
}

}

TEST(Entry, TurnsArgumentsIntoPathsToOpen)
{
    // This path is 15 bytes, a multiple of three, so its link ends without padding.
    std::string const link = "quarvel://open/?p=" + quarvel::stdx::base64_encode("/Users/x/a.docx");
    // Eleven bytes encode with one "=" of padding.
    std::string const padded_one = "quarvel://open/?p=" + quarvel::stdx::base64_encode("/d/abc.docx");
    // Guards the next line: with a path of another length, cutting one character could remove data
    // instead of the padding.
    ASSERT_TRUE(padded_one.ends_with("=") && !padded_one.ends_with("=="));
    std::string const unpadded = padded_one.substr(0, padded_one.size() - 1);
    struct Case {
        char const* name;
        std::vector<std::string> arguments;
        std::vector<std::string> expected;
    };
    // A link that decodes drops the arguments after it; one that does not is kept as a plain path,
    // along with the rest. "L2F=" differs from the valid "L2E=" only in bits that padding
    // discards, and "/w==" is the single byte 0xFF.
    std::vector<Case> const cases {
        { "no arguments", {}, {} },
        { "two paths in order", { "/a.docx", "/b.docx" }, { "/a.docx", "/b.docx" } },
        { "a link opens only its path", { link, "/ignored.docx" }, { "/Users/x/a.docx" } },
        { "a link with padding", { padded_one }, { "/d/abc.docx" } },
        { "a link without its padding is a path", { unpadded, "/b.docx" }, { unpadded, "/b.docx" } },
        { "a character outside the alphabet", { "quarvel://open/?p=L2Eu*G9j", "/b" }, { "quarvel://open/?p=L2Eu*G9j", "/b" } },
        { "non-zero trailing bits", { "quarvel://open/?p=L2F=" }, { "quarvel://open/?p=L2F=" } },
        { "a link to bytes that are not UTF-8", { "quarvel://open/?p=/w==" }, { "quarvel://open/?p=/w==" } },
        { "an empty link opens the empty path", { "quarvel://open/?p=" }, { "" } },
        { "a link only as first argument", { "/a.docx", link }, { "/a.docx", link } },
        { "plain paths are not percent-decoded", { "/tmp/My%20File.docx", "file:///tmp/a.docx" }, { "/tmp/My%20File.docx", "file:///tmp/a.docx" } },
        { "a shorter prefix is a path", { "quarvel://open/?p" }, { "quarvel://open/?p" } },
    };
    for (auto const& c : cases) {
        auto result = open(c.arguments);
        EXPECT_EQ(result.paths, c.expected) << c.name;
        // Malformed links count as paths, not as refusals.
        EXPECT_EQ(result.refused_link, std::nullopt) << c.name;
    }
}

TEST(Entry, RefusesLinksToAnythingButADocumentFile)
{
    auto refuse_all = [](std::string const&) { return false; };
    // Refusing the link also drops "/b.docx", and the result reports the decoded path rather than
    // the link.
    auto result = Entry::paths_to_open(paths({ DocumentLink::encode("/etc"), "/b.docx" }), refuse_all);
    EXPECT_TRUE(result.paths.empty());
    EXPECT_EQ(result.refused_link, "/etc");
}

TEST(DocumentLink, MayOpenOnlyRegularDocumentFiles)
{
    quarvel::test::TemporaryDirectory directory("quarvel-links");
    // Creates the file as well as naming it, so the missing.docx case below builds its path
    // without this helper.
    auto file = [&](char const* name) {
        auto path = directory.path() / name;
        quarvel::test::write_text(path, "x");
        return path.string();
    };
    // The folder and the pipe carry accepted extensions, so only their kind can get them refused.
    auto folder = directory.path() / "folder.docx";
    std::filesystem::create_directories(folder);
    auto link = directory.path() / "link.pdf";
    // Links are followed: this one reaches a regular file, the dangling one reaches nothing.
    std::filesystem::create_symlink(file("target.docx"), link);
    auto dangling = directory.path() / "dangling.doc";
    std::filesystem::create_symlink(directory.path() / "missing.doc", dangling);
    auto fifo = directory.path() / "pipe.docx";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);

    struct Case {
        std::string path;
        bool allowed;
    };
    std::vector<Case> const cases {
        { file("a.docx"), true },
        { file("b.doc"), true },
        { file("c.pdf"), true },
        { file("D.PDF"), true },
        { file("e.DocX"), true },
        { file("f.txt"), false },
        { file("g.docx.sh"), false },
        { file("noextension"), false },
        { (directory.path() / "missing.docx").string(), false },
        { folder.string(), false },
        { link.string(), true },
        { dangling.string(), false },
        { fifo.string(), false },
        { "/dev/null", false },
        { "", false },
    };
    for (auto const& c : cases)
        EXPECT_EQ(DocumentLink::may_open(c.path), c.allowed) << c.path;
}

TEST(DocumentLink, EncodesAndDecodes)
{
    for (std::string path : { "/Users/x/a.docx", "/tmp/My File (2).pdf", "/ü/ß/€.doc", "" }) {
        auto link = DocumentLink::encode(path);
        EXPECT_TRUE(link.starts_with("quarvel://open/?p="));
        EXPECT_EQ(DocumentLink::decode(link), path);
    }
    // Pins the exact text, which a round trip would not notice changing on both sides: bytes 2F 61
    // give "L2E=".
    EXPECT_EQ(DocumentLink::encode("/a"), "quarvel://open/?p=L2E=");
    // The payload is valid here; only the parameter's name differs.
    EXPECT_EQ(DocumentLink::decode("quarvel://open/?q=L2E="), std::nullopt);
}

TEST(Entry, StartFailureMessage)
{
    auto report = Entry::start_error("X11: The DISPLAY environment variable is missing");
    EXPECT_EQ(report.message(), "Error starting Quarvel: X11: The DISPLAY environment variable is missing");
}
