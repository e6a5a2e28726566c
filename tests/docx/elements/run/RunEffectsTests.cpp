#include "docx/elements/section/PropertyCases.h"

#include "docx/core/ShapeRecords.h"

using namespace quarvel::docx;
using namespace quarvel::docx::test;

TEST(RunEffects, AreKeptWhole)
{
    expect_round_trips({
        { "<w:emboss/>", "<w:emboss />" },
        { "<w:emboss w:val=\"0\"></w:emboss>", "<w:emboss w:val=\"0\" />" },
        { "<w:webHidden w:val=\"on\"/>", "<w:webHidden w:val=\"on\" />" },
        { "<w:w w:val=\"150\"/>", "<w:w w:val=\"150\" />" },
        { "<w:w w:val=\"66%\" x:a=\"&amp;\"/>", "<w:w w:val=\"66%\" x:a=\"&amp;\" />" },
        { "<w:bdr w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"auto\"/>", "<w:bdr w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"auto\" />" },
        { "<w:bdr w:val=\"single\"><x:ext/></w:bdr>", "<w:bdr w:val=\"single\"><x:ext /></w:bdr>" },
    });
}

TEST(RunEffects, AreTypedInRunProperties)
{
    auto result = read("<w:rPr><w:emboss/><w:webHidden/><w:w w:val=\"90\"/><w:bdr w:val=\"single\"/></w:rPr>");
    ASSERT_TRUE(result.root);
    auto children = result.root->children();
    ASSERT_TRUE(children);
    EXPECT_EQ(kinds_of(*children), (std::vector<Kind> { Kind::Emboss, Kind::WebHidden, Kind::W, Kind::Bdr }));
    EXPECT_EQ(result.written(), "<w:rPr><w:emboss /><w:webHidden /><w:w w:val=\"90\" /><w:bdr w:val=\"single\" /></w:rPr>");
    auto width = read("<w:w w:val=\"90\"/>");
    auto const* w = root_as<W>(width);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->attributes.find("w:val"), "90");
}
