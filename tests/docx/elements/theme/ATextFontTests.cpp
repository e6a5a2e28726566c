/*
 * Tests of the a:latin, a:ea and a:cs elements, whose records share the base ATextFont. Each test
 * reads a short XML text with read() and checks the record's kind and typeface, its place among
 * the children of other elements, or the text it is written back as. The expected strings pin the
 * writer's exact bytes, including attribute order and the space before "/>".
 */
#include "ThemeTestSupport.h"

#include "docx/core/GenericElement.h"
#include "docx/elements/theme/Theme.h"
#include "docx/parts/FontTable.h"

#include <gtest/gtest.h>

using namespace quarvel::docx;
using namespace quarvel::docx::test;

// In the expected texts the unprefixed typeface comes first and the other attributes follow in the
// order read: panose, typeface, pitchFamily, charset comes back as typeface, panose, pitchFamily,
// charset. Content of any sort is dropped without a message.
TEST(ATextFont, WritesEveryAttributeBackInItsPlace)
{
    WriteCase const cases[] = {
        // Nothing at all: no typeface is invented.
        { "<a:cs/>", "<a:cs />" },
        { "<a:ea typeface=\"\"/>", "<a:ea typeface=\"\" />" },
        // The typeface stays between the attributes it stood between.
        { "<a:latin panose=\"020F0502020204030204\" typeface=\"Calibri\" pitchFamily=\"34\" charset=\"0\"/>",
            "<a:latin typeface=\"Calibri\" panose=\"020F0502020204030204\" pitchFamily=\"34\" charset=\"0\" />" },
        { "<a:latin typeface=\"A&amp;B\"/>", "<a:latin typeface=\"A&amp;B\" />" },
        { "<a:latin x:typeface=\"Foo\"/>", "<a:latin x:typeface=\"Foo\" />" },
        { "<a:ea xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" typeface=\"MS Mincho\"/>",
            "<a:ea typeface=\"MS Mincho\" xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" />" },
        // A start and an end tag, content, a nested element with content of its own.
        { "<a:latin typeface=\"X\"></a:latin>", "<a:latin typeface=\"X\" />" },
        { "<a:latin typeface=\"X\">text<!--c--><a:b/></a:latin>", "<a:latin typeface=\"X\" />" },
        { "<a:cs typeface=\"X\"><a:b><a:c/></a:b></a:cs>", "<a:cs typeface=\"X\" />" },
        // A double quote in a single-quoted value stays well-formed.
        { "<a:latin typeface='a\"b'/>", "<a:latin typeface=\"a&quot;b\" />" },
        { "<a:latin typeface=\"X\">", "<a:latin typeface=\"X\" />", { "expected to see a closing tag for: a:latin" } },
    };
    // A row without a third value has an empty diagnostics list, so it also asserts that reading
    // gave no message.
    for (auto const& test : cases)
        expect_written(test);
}

// The value is the escaped source text, so "A&amp;B" is not decoded here. A missing and an empty
// attribute both give "", although the writer still tells them apart.
TEST(ATextFont, TypefaceIsTheUnprefixedAttributeAsWritten)
{
    struct Case {
        char const* xml;
        char const* typeface;
    };
    Case const cases[] = {
        { "<a:latin typeface=\"Calibri Light\" panose=\"020F0302020204030204\"/>", "Calibri Light" },
        { "<a:ea typeface=\"\"/>", "" },
        { "<a:cs/>", "" },
        { "<a:latin x:typeface=\"Foo\"/>", "" },
        { "<a:latin typeface=\"A&amp;B\"/>", "A&amp;B" },
    };
    for (auto const& c : cases) {
        auto result = read(c.xml);
        ASSERT_TRUE(result.root) << c.xml;
        // The conditional operator needs one common type, so each branch casts its own record
        // pointer to the shared base.
        auto const* record = result.root->is(Kind::ALatin) ? static_cast<ATextFont const*>(result.root->as<ALatin>())
            : result.root->is(Kind::AEa)                    ? static_cast<ATextFont const*>(result.root->as<AEa>())
                                                            : static_cast<ATextFont const*>(result.root->as<ACs>());
        ASSERT_NE(record, nullptr) << c.xml;
        EXPECT_EQ(record->typeface(), c.typeface) << c.xml;
    }
}

// Names match by their literal prefix and by case: x:latin and a:Latin both become generic
// elements.
TEST(ATextFont, OnlyTheExactNamesAreTypefaces)
{
    struct Case {
        char const* xml;
        Kind kind;
    };
    Case const cases[] = {
        { "<a:latin/>", Kind::ALatin },
        { "<a:ea/>", Kind::AEa },
        { "<a:cs/>", Kind::ACs },
        { "<x:latin/>", Kind::GenericElement },
        { "<a:Latin/>", Kind::GenericElement },
    };
    for (auto const& c : cases) {
        auto result = read(c.xml);
        ASSERT_TRUE(result.root) << c.xml;
        EXPECT_EQ(result.root->kind(), c.kind) << c.xml;
    }
}

TEST(ATextFont, AnywhereElseItIsAChildInItsPlace)
{
    auto result = read("<w:fonts><w:font w:name=\"A\"/><a:latin typeface=\"B\"/><x:y><a:cs typeface=\"C\"/></x:y></w:fonts>");
    auto const& fonts = read_as<Fonts>(result);
    // On a root of another kind read_as gives an empty record, so this assertion ends the test
    // before children is indexed.
    ASSERT_EQ(fonts.children.size(), 3u);
    EXPECT_EQ(fonts.children[1].kind(), Kind::ALatin);
    ASSERT_EQ(fonts.children[2].generic()->children.size(), 1u);
    // The unknown x:y is generic, yet the a:cs inside it is still read as a typed record.
    EXPECT_EQ(fonts.children[2].generic()->children[0].as<ACs>()->typeface(), "C");
    EXPECT_EQ(result.written(), "<w:fonts><w:font w:name=\"A\" /><a:latin typeface=\"B\" /><x:y><a:cs typeface=\"C\" /></x:y></w:fonts>");
}

TEST(ATextFont, StopsAtTheFirstSinkFailure)
{
    // The helper fails writes 0 to 3 in turn and expects an error each time, so the text must need
    // at least four writes.
    expect_stops_at_failure("<a:latin typeface=\"Calibri\" panose=\"020F0502020204030204\"/>");
}
