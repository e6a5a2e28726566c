#include "ExactRoundTrip.h"
#include "docx/core/ShapeRecords.h"
#include "docx/elements/notes/Footnote.h"
#include "docx/elements/notes/NoteReference.h"

#include <gtest/gtest.h>

using namespace quarvel::docx;
using quarvel::docx::test::read;

TEST(Note, ReadsAndWritesBackExactly)
{
    char const* const cases[] = {
        "<w:footnote w:type=\"separator\" w:id=\"-1\"><w:p><w:r><w:separator /></w:r></w:p></w:footnote>",
        "<w:footnote w:type=\"continuationSeparator\" w:id=\"0\"><w:p><w:r><w:continuationSeparator /></w:r></w:p></w:footnote>",
        "<w:footnote w:id=\"5\"><w:p><w:r><w:footnoteRef /></w:r><w:r><w:t xml:space=\"preserve\"> x</w:t></w:r></w:p></w:footnote>",
        "<w:endnote w:id=\"1\" w14:paraId=\"1A\"><w:p><w:r><w:endnoteRef /></w:r></w:p></w:endnote>",
        "<w:footnoteReference w:id=\"5\" />",
        "<w:endnoteReference w:customMarkFollows=\"1\" w:id=\"2\" />",
        "<w:footnote w:id=\"x\" />",
    };
    quarvel::docx::test::expect_typed_exact_round_trip(cases);
}

TEST(Note, IdAndTypeReadFromTheKeptAttributes)
{
    struct Case {
        char const* xml;
        std::optional<int64_t> id;
        bool separator;
    };
    Case const cases[] = {
        { "<w:footnote w:type=\"separator\" w:id=\"-1\" />", -1, true },
        { "<w:footnote w:type=\"continuationNotice\" w:id=\"1\" />", 1, true },
        { "<w:footnote w:type=\"normal\" w:id=\"2\" />", 2, false },
        { "<w:footnote w:id=\"12\" />", 12, false },
        { "<w:footnote w:id=\"twelve\" />", std::nullopt, false },
        { "<w:footnote />", std::nullopt, false },
    };
    for (auto const& c : cases) {
        auto result = read(c.xml);
        auto const* note = result.root->as<Footnote>();
        ASSERT_TRUE(note) << c.xml;
        EXPECT_EQ(note->id(), c.id) << c.xml;
        EXPECT_EQ(note->is_separator(), c.separator) << c.xml;
    }
    auto reference = read("<w:endnoteReference w:id=\"4\" />");
    ASSERT_TRUE(reference.root->as<EndnoteReference>());
    reference.root->as<EndnoteReference>()->set_id(9);
    EXPECT_EQ(reference.written(), "<w:endnoteReference w:id=\"9\" />");
}
