/*
 * Pins, by exact text, how paths are joined, made absolute and mapped to the metadata directory
 * beside a document.
 */
#include "stdx/Paths.h"

#include <gtest/gtest.h>

using namespace quarvel::stdx;

TEST(Paths, JoinsWithOneSeparator)
{
    struct Case {
        char const* base;
        char const* piece;
        char const* expected;
    };
    // A separator is added only when the base is not empty and does not end in one, so an empty
    // base keeps the piece relative and "a//" keeps both slashes. An empty piece still gets the
    // separator: "a" gives "a/".
    Case const cases[] = {
        { "", "b", "b" },
        { "a", "b", "a/b" },
        { "a/", "b", "a/b" },
        { "/", "b", "/b" },
        { "a//", "b", "a//b" },
        { "a", "", "a/" },
        { "a", "b/c", "a/b/c" },
    };
    for (auto const& c : cases)
        EXPECT_EQ(join_path(c.base, c.piece), c.expected) << c.base << " + " << c.piece;
}

TEST(Paths, RelativePathsAreMadeAbsoluteAfterTheirBase)
{
    struct Case {
        char const* path;
        char const* base;
        char const* expected;
    };
    // Leading "." components go together with their slashes, so ".//./matters/a.docx" leaves
    // "matters/a.docx" to join. ".." is not collapsed, and a trailing slash survives.
    Case const cases[] = {
        { "contract.docx", "/home/ann", "/home/ann/contract.docx" },
        { "./contract.docx", "/home/ann/", "/home/ann/contract.docx" },
        { ".//./matters/a.docx", "/home/ann", "/home/ann/matters/a.docx" },
        { "../shared/a.docx", "/home/ann", "/home/ann/../shared/a.docx" },
        { ".", "/home/ann", "/home/ann" },
        { "matters/", "/", "/matters/" },
        // Absolute already, empty, or no absolute base: as it stands.
        { "/srv/a.docx", "/home/ann", "/srv/a.docx" },
        { "", "/home/ann", "" },
        { "a.docx", "", "a.docx" },
        { "a.docx", "relative", "a.docx" },
    };
    for (auto const& c : cases)
        EXPECT_EQ(absolute_path(c.path, c.base), c.expected) << c.path << " after " << c.base;
}

TEST(Paths, MetadataDirSitsBesideTheDocument)
{
    struct Case {
        char const* path;
        char const* expected;
    };
    // The last component is replaced by ".quarvel", once trailing slashes and a trailing "." are
    // set aside: "a/b//" and "a/b/." both give "a/.quarvel". ".." counts as a name like any other,
    // so "a/.." gives "a/.quarvel" too. A path that already ends in ".quarvel" maps to itself, and
    // bytes that are not UTF-8 pass through unchanged.
    Case const cases[] = {
        { "/Users/ann/Matters/brief.docx", "/Users/ann/Matters/.quarvel" },
        { "brief.docx", ".quarvel" },
        { "", ".quarvel" },
        { "a/b/", "a/.quarvel" },
        { "a/b//", "a/.quarvel" },
        { "a//b", "a/.quarvel" },
        { "a/./b", "a/.quarvel" },
        { "a/b/.", "a/.quarvel" },
        { "/x.docx", "/.quarvel" },
        { "//x.docx", "/.quarvel" },
        { "/", "/.quarvel" },
        { "//", "//.quarvel" },   // only the root: kept as written
        { "/.", "/./.quarvel" },
        { ".", ".quarvel" },
        { "./", ".quarvel" },
        { "./x.docx", "./.quarvel" },
        { "..", ".quarvel" },
        { "a/..", "a/.quarvel" },
        { "../x.docx", "../.quarvel" },
        { "/home/ann/.quarvel", "/home/ann/.quarvel" },
        { "dir with space/na\xc3\xafve.docx", "dir with space/.quarvel" },
        { "bytes\xff/x", "bytes\xff/.quarvel" },
    };
    for (auto const& c : cases)
        EXPECT_EQ(metadata_dir(c.path), c.expected) << '"' << c.path << '"';
}
