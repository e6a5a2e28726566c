#include "../notes/ExactRoundTrip.h"
#include "docx/core/ShapeRecords.h"
#include "docx/elements/revisions/Del.h"
#include "docx/elements/revisions/Ins.h"

#include <gtest/gtest.h>

using namespace quarvel::docx;
using quarvel::docx::test::read;

TEST(Revision, ReadsAndWritesBackExactly)
{
    char const* const cases[] = {
        "<w:ins w:id=\"1\" w:author=\"A &amp; B\" w:date=\"2024-01-31T09:05:00Z\"><w:r><w:t>new</w:t></w:r></w:ins>",
        "<w:del w:id=\"2\" w:author=\"X\" w:date=\"2024-01-31T09:05:00\"><w:r><w:delText xml:space=\"preserve\">old </w:delText></w:r></w:del>",
        "<w:del w:id=\"3\" w:author=\"X\" />",
        "<w:ins w:id=\"oops\" w:author=\"\" w:date=\"yesterday\" w16du:dateUtc=\"2024-01-31T09:05:00Z\" />",
        "<w:delText>a &amp; b</w:delText>",
    };
    quarvel::docx::test::expect_typed_exact_round_trip(cases);
}

TEST(Revision, TypedFieldsReadFromTheKeptAttributes)
{
    auto ins = read("<w:ins w:id=\"7\" w:author=\"A &amp; B\" w:date=\"2024-01-31T09:05:00\" />");
    ASSERT_TRUE(ins.root->as<Ins>());
    EXPECT_EQ(ins.root->as<Ins>()->id(), 7);
    EXPECT_EQ(ins.root->as<Ins>()->author(), "A &amp; B");
    EXPECT_EQ(ins.root->as<Ins>()->date(), "2024-01-31T09:05:00");
    EXPECT_EQ(read("<w:del w:id=\"x\" />").root->as<Del>()->id(), std::nullopt);

    auto deleted = read("<w:delText> a &lt; b</w:delText>");
    EXPECT_EQ(deleted.root->as<DelText>()->text, " a < b");

    Del del;
    del.set_author("<Anne> & \"Bo\"");
    EXPECT_EQ(write_element_to_string(Element::make<Del>(std::move(del))), "<w:del w:author=\"&lt;Anne&gt; &amp; &quot;Bo&quot;\" />");
}

// An element nested in a deleted text keeps its place when an edit changes the text: within the
// text, between two characters, and after any child an edit added.
TEST(Revision, NestedElementsOfAnEditedDeletedTextStayWithinIt)
{
    struct Case {
        char const* xml;
        char const* text;
        char const* written;
    };
    Case const cases[] = {
        { "<w:delText>abc<w:x/>def</w:delText>", "abcdef", "<w:delText>abc<w:x />def</w:delText>" },
        { "<w:delText>abc<w:x/>def</w:delText>", "a", "<w:delText>a<w:x /></w:delText>" },
        { "<w:delText>abc<w:x/>def</w:delText>", "", "<w:delText><w:x /></w:delText>" },
        { "<w:delText>a<w:x/>b<w:y/>c</w:delText>", "\xC3\xA9", "<w:delText><w:x />\xC3\xA9<w:y /></w:delText>" },
    };
    for (auto const& c : cases) {
        auto result = read(c.xml);
        auto* deleted = result.root->as<DelText>();
        ASSERT_TRUE(deleted) << c.xml;
        deleted->text = Text(c.text);
        EXPECT_EQ(result.written(), c.written) << c.xml << " as " << c.text;
    }
    auto added = read("<w:delText>ab<w:x/></w:delText>");
    added.root->as<DelText>()->children.push_back(Element::make<DelText>(DelText::from_text("c")));
    EXPECT_EQ(added.written(), "<w:delText>ab<w:x /><w:delText>c</w:delText></w:delText>");
}
