#include "quarvel/storage/PathsEqual.h"

#include <gtest/gtest.h>

using quarvel::app::paths_equal;

TEST(PathsEqual, ComparesByComponents)
{
    struct Case {
        char const* a;
        char const* b;
        bool equal;
    };
    Case const cases[] = {
        { "/a/b.docx", "/a/b.docx", true },
        { "/a//b.docx", "/a/b.docx", true },
        { "/a/b/", "/a/b", true },
        { "/a/./b", "/a/b", true },
        { "/./a", "/a", true },
        { "a/b", "a//b/", true },
        { "./a", "a", false },
        { "./a", ".//a", true },
        { ".", "./", true },
        { "/a/../b", "/b", false },
        { "/a/..", "/a/..", true },
        { "/A/b", "/a/b", false },
        { "/a/b", "a/b", false },
        { "/", "//", true },
        { "", "", true },
        { "", ".", false },
        { "/a/b", "/a/b/c", false },
    };
    for (auto const& c : cases) {
        EXPECT_EQ(paths_equal(c.a, c.b), c.equal) << c.a << " vs " << c.b;
        EXPECT_EQ(paths_equal(c.b, c.a), c.equal) << c.b << " vs " << c.a;
    }
}
