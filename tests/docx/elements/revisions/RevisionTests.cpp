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
