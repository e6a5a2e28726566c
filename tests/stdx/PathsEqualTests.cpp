/*
 * Pins how paths are compared and split by their components: equality, a three-way order, prefixes
 * and parents.
 */
#include "stdx/Paths.h"

#include <gtest/gtest.h>

using quarvel::stdx::paths_equal;

TEST(PathsEqual, ComparesByComponents)
{
    struct Case {
        char const* a;
        char const* b;
        bool equal;
    };
    // Repeated slashes, a trailing slash and "." components past the start do not count, but a
    // leading "." does: "./a" differs from "a" yet equals ".//a". ".." stays a component of its
    // own, so "/a/../b" is not "/b".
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

TEST(PathsEqual, OrdersByComponents)
{
    struct Case {
        char const* a;
        char const* b;
        int order;
    };
    // Components decide, not the raw text. '-' sorts before '/' in ASCII, so comparing whole
    // strings would put "a-c" first; by components "a" is a prefix of "a-c", and "a/b" comes
    // first.
    Case const cases[] = {
        { "a/b", "a-c", -1 },
        { "a//b", "a/b", 0 },
        { "/z", "a", -1 },
        { "a", "a/b", -1 },
        { "a/..", "a/b", -1 },
        { "./a", "a", -1 },
        { "B", "a", -1 },
        { "a/b.docx", "a/b.docx/", 0 },
    };
    for (auto const& c : cases) {
        auto order = quarvel::stdx::compare_paths(c.a, c.b);
        int got = order < 0 ? -1 : order > 0 ? 1 : 0;
        EXPECT_EQ(got, c.order) << c.a << " vs " << c.b;
        auto reverse = quarvel::stdx::compare_paths(c.b, c.a);
        EXPECT_EQ(reverse < 0 ? -1 : reverse > 0 ? 1 : 0, -c.order) << c.b << " vs " << c.a;
    }
}

TEST(PathsEqual, PrefixesAndParents)
{
    using quarvel::stdx::parent_path;
    using quarvel::stdx::path_starts_with;
    EXPECT_TRUE(path_starts_with("/lib/a/b.docx", "/lib"));
    EXPECT_TRUE(path_starts_with("/lib", "/lib/"));
    // A shared text prefix is not enough: "library" is a different component from "lib".
    EXPECT_FALSE(path_starts_with("/library/b.docx", "/lib"));
    EXPECT_FALSE(path_starts_with("lib/b.docx", "/lib"));
    EXPECT_EQ(parent_path("/a//b/"), "/a");
    EXPECT_EQ(parent_path("/a.docx"), "/");
    EXPECT_EQ(parent_path("a.docx"), "");
    // No parent at all, which is distinct from the empty parent that "a.docx" has.
    EXPECT_FALSE(parent_path("/a/.."));
    EXPECT_FALSE(parent_path("/"));
}
