#include "docx/elements/section/PropertyCases.h"

#include "docx/core/GenericElement.h"
#include "docx/core/ShapeRecords.h"

using namespace quarvel::docx;
using namespace quarvel::docx::test;

TEST(SectionToggles, KeepTheirWordAsWritten)
{
    expect_round_trips({
        { "<w:titlePg/>", "<w:titlePg />" },
        { "<w:titlePg w:val=\"0\"></w:titlePg>", "<w:titlePg w:val=\"0\" />" },
        { "<w:formProt w:val=\"on\"/>", "<w:formProt w:val=\"on\" />" },
        { "<w:noEndnote w:val=\"True\"/>", "<w:noEndnote w:val=\"True\" />" },
        { "<w:bidi w:val=\" true\" x:y=\"1\"/>", "<w:bidi w:val=\" true\" x:y=\"1\" />" },
        { "<w:rtlGutter w:val=\"1\">x<w:a><w:b/></w:a></w:rtlGutter>", "<w:rtlGutter w:val=\"1\" />" },
        { "<w:rtlGutter w:val=\"1\">", "<w:rtlGutter w:val=\"1\" />", { "expected to see a closing tag for: w:rtlGutter" } },
    });
}

TEST(SectionToggles, AreOnOrOffByTheirWord)
{
    expect_toggles<TitlePg>({ { "<w:titlePg/>", true }, { "<w:titlePg w:val=\"0\"/>", false }, { "<w:titlePg w:val=\"off\"/>", false },
        { "<w:titlePg w:val=\"true\"/>", true }, { "<w:titlePg w:val=\"1\"/>", true } });
    expect_toggles<Bidi>({ { "<w:bidi/>", true }, { "<w:bidi w:val=\"false\"/>", false } });
}

TEST(Pos, KeepsEveryPlacementAndAnyOtherWordAsWritten)
{
    struct Case {
        char const* xml;
        char const* written;
        std::optional<ST_FtnPos> val;
    };
    for (auto const& c : std::vector<Case> {
             { "<w:pos w:val=\"sectEnd\"/>", "<w:pos w:val=\"sectEnd\" />", ST_FtnPos::SectEnd },
             { "<w:pos w:val=\"docEnd\"></w:pos>", "<w:pos w:val=\"docEnd\" />", ST_FtnPos::DocEnd },
             { "<w:pos w:val=\"pageBottom\"/>", "<w:pos w:val=\"pageBottom\" />", ST_FtnPos::PageBottom },
             { "<w:pos w:val=\"beneathText\"/>", "<w:pos w:val=\"beneathText\" />", ST_FtnPos::BeneathText },
             { "<w:pos w:val=\"DocEnd\"/>", "<w:pos w:val=\"DocEnd\" />", std::nullopt },
             { "<w:pos w:val=\"\"/>", "<w:pos w:val=\"\" />", std::nullopt },
             { "<w:pos/>", "<w:pos />", std::nullopt },
         }) {
        auto result = read(c.xml);
        auto const* pos = root_as<Pos>(result);
        ASSERT_TRUE(pos) << c.xml;
        EXPECT_EQ(pos->val.value(), c.val) << c.xml;
        EXPECT_EQ(result.written(), c.written);
        EXPECT_TRUE(result.messages().empty()) << c.xml;
    }
}

TEST(SectionOpaques, KeepEveryAttributeAndChild)
{
    expect_round_trips({
        { "<w:cols w:space=\"708\"/>", "<w:cols w:space=\"708\" />" },
        { "<w:cols w:num=\"2\" w:equalWidth=\"0\"><w:col w:w=\"4000\" w:space=\"720\"/><w:col w:w=\"4500\"/></w:cols>",
            "<w:cols w:num=\"2\" w:equalWidth=\"0\"><w:col w:w=\"4000\" w:space=\"720\" /><w:col w:w=\"4500\" /></w:cols>" },
        { "<w:docGrid w:type=\"lines\" w:linePitch=\"360\" w:charSpace=\"-2&amp;\"/>", "<w:docGrid w:type=\"lines\" w:linePitch=\"360\" w:charSpace=\"-2&amp;\" />" },
        { "<w:lnNumType w:countBy=\"5\" w:restart=\"newSection\"/>", "<w:lnNumType w:countBy=\"5\" w:restart=\"newSection\" />" },
        { "<w:pgNumType w:fmt=\"lowerRoman\" w:start=\"0\"/>", "<w:pgNumType w:fmt=\"lowerRoman\" w:start=\"0\" />" },
        { "<w:printerSettings r:id=\"rId9\"/>", "<w:printerSettings r:id=\"rId9\" />" },
        { "<w:textDirection w:val=\"tbRl\"><x:ext/></w:textDirection>", "<w:textDirection w:val=\"tbRl\"><x:ext /></w:textDirection>" },
    });
    auto result = read("<w:pgNumType w:fmt=\"lowerRoman\" w:start=\"3\"/>");
    auto const* numbering = root_as<PgNumType>(result);
    ASSERT_TRUE(numbering);
    EXPECT_EQ(numbering->attributes.find("w:start"), "3");
    EXPECT_EQ(numbering->attributes.find("w:chapStyle"), std::nullopt);
}

TEST(PgBorders, ReadsItsSidesAsBorderSidesInSchemaOrder)
{
    expect_round_trips({
        { "<w:pgBorders/>", "<w:pgBorders />" },
        { "<w:pgBorders w:offsetFrom=\"page\" w:zOrder=\"back\"><w:bottom w:val=\"single\" w:sz=\"4\" w:space=\"24\" w:color=\"auto\" x:k=\"1\"/>"
          "<w:top w:val=\"basicBlackDots\" w:sz=\"4\"/></w:pgBorders>",
            "<w:pgBorders w:offsetFrom=\"page\" w:zOrder=\"back\"><w:top w:val=\"basicBlackDots\" w:sz=\"4\" />"
            "<w:bottom w:val=\"single\" w:color=\"auto\" w:sz=\"4\" w:space=\"24\" x:k=\"1\" /></w:pgBorders>" },
    });
    auto result = read("<w:pgBorders><w:top w:val=\"single\"/><w:left/><w:bottom/><w:right/><x:ext/></w:pgBorders>");
    auto const* borders = root_as<PgBorders>(result);
    ASSERT_TRUE(borders);
    EXPECT_EQ(kinds_of(borders->children), (std::vector<Kind> { Kind::TblBordersTop, Kind::TblBordersLeft, Kind::TblBordersBottom, Kind::TblBordersRight, Kind::GenericElement }));
    EXPECT_NE(borders->side(Kind::TblBordersBottom), nullptr);
    EXPECT_EQ(borders->side(Kind::TblBordersStart), nullptr);
}

TEST(PgBorders, SetsAMissingSideInItsPlace)
{
    auto result = read("<w:pgBorders><w:top w:val=\"single\"/><w:right w:val=\"single\"/></w:pgBorders>");
    auto* borders = const_cast<PgBorders*>(root_as<PgBorders>(result));
    ASSERT_TRUE(borders);
    auto side = *borders->side(Kind::TblBordersTop);
    borders->set_side(Kind::TblBordersBottom, side);
    EXPECT_EQ(result.written(), "<w:pgBorders><w:top w:val=\"single\" /><w:bottom w:val=\"single\" /><w:right w:val=\"single\" /></w:pgBorders>");
}
