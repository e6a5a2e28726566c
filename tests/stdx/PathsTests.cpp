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

TEST(Paths, MetadataDirSitsBesideTheDocument)
{
    struct Case {
        char const* path;
        char const* expected;
    };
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
