#include "RoundTripCase.h"

#include "docx/core/GenericElement.h"
#include "docx/core/ShapeRecords.h"
#include "docx/elements/paragraph/Spacing.h"
#include "docx/elements/run/RFonts.h"
#include "docx/elements/run/RPr.h"

using namespace quarvel::docx;
using namespace quarvel::docx::test;

TEST(RPr, ReadsAndWritesBackInSchemaOrder)
{
    expect_round_trips({
        { "<w:rPr/>", "<w:rPr />" },
        { "<w:rPr></w:rPr>", "<w:rPr />" },
        { "<w:rPr a=\"1\" b=\"&amp;\"/>", "<w:rPr a=\"1\" b=\"&amp;\" />" },
        { "<w:rPr>x<w:b/></w:rPr>", "<w:rPr>x<w:b /></w:rPr>" },
        // Out of order: the schema's order, kinds the model lacks (w:lang) in their slot.
        { "<w:rPr><w:lang w:val=\"en-US\"/><w:sz w:val=\"24\"/><w:b/></w:rPr>", "<w:rPr><w:b /><w:sz w:val=\"24\" /><w:lang w:val=\"en-US\" /></w:rPr>" },
        // A paragraph mark's revision marks go first, its revision record last.
        { "<w:rPr><w:rPrChange w:id=\"2\"><w:rPr/></w:rPrChange><w:b/><w:del w:id=\"1\"/><w:ins w:id=\"0\"/></w:rPr>",
            "<w:rPr><w:ins w:id=\"0\" /><w:del w:id=\"1\" /><w:b /><w:rPrChange w:id=\"2\"><w:rPr /></w:rPrChange></w:rPr>" },
        // Of a property read twice the later one is kept, in the earlier one's place; an
        // element the model does not know is kept however often it comes.
        { "<w:rPr><w:b w:val=\"0\"/><w:b/></w:rPr>", "<w:rPr><w:b /></w:rPr>" },
        { "<w:rPr><w:shadow a=\"1\"/><w:shadow a=\"2\"/></w:rPr>", "<w:rPr><w:shadow a=\"2\" /></w:rPr>" },
        { "<w:rPr><w:b w:val=\"0\"/><w:x/><w:b/><w:x/></w:rPr>", "<w:rPr><w:b /><w:x /><w:x /></w:rPr>" },
        // Every typed property in the schema's order, from the reverse.
        { "<w:rPr><w:vertAlign w:val=\"superscript\"/><w:fitText w:val=\"1\"/><w:shd w:val=\"clear\"/><w:bdr w:val=\"single\"/><w:effect w:val=\"blinkBackground\"/>"
          "<w:u w:val=\"single\"/><w:highlight w:val=\"yellow\"/><w:szCs w:val=\"20\"/><w:sz w:val=\"20\"/><w:position w:val=\"2\"/><w:kern w:val=\"16\"/>"
          "<w:w w:val=\"90\"/><w:spacing w:val=\"10\"/><w:color w:val=\"FF0000\"/><w:webHidden/><w:vanish/><w:snapToGrid/><w:noProof/><w:imprint/>"
          "<w:emboss/><w:shadow/><w:outline/><w:dstrike/><w:strike/><w:smallCaps/><w:caps/><w:iCs/><w:i/><w:bCs/><w:b/><w:rFonts w:ascii=\"A\"/>"
          "<w:rStyle w:val=\"S\"/></w:rPr>",
            "<w:rPr><w:rStyle w:val=\"S\" /><w:rFonts w:ascii=\"A\" /><w:b /><w:bCs /><w:i /><w:iCs /><w:caps /><w:smallCaps /><w:strike /><w:dstrike />"
            "<w:outline /><w:shadow /><w:emboss /><w:imprint /><w:noProof /><w:snapToGrid /><w:vanish /><w:webHidden /><w:color w:val=\"FF0000\" />"
            "<w:spacing w:val=\"10\" /><w:w w:val=\"90\" /><w:kern w:val=\"16\" /><w:position w:val=\"2\" /><w:sz w:val=\"20\" /><w:szCs w:val=\"20\" />"
            "<w:highlight w:val=\"yellow\" /><w:u w:val=\"single\" /><w:effect w:val=\"blinkBackground\" /><w:bdr w:val=\"single\" /><w:shd w:val=\"clear\" />"
            "<w:fitText w:val=\"1\" /><w:vertAlign w:val=\"superscript\" /></w:rPr>" },
        // A nested w:rPr is a child with its own order; extensions stay behind their neighbour.
        { "<w:rPr><w:sz w:val=\"2\"/><w:rPr><w:sz w:val=\"1\"/><w:b/></w:rPr><w:b/></w:rPr>",
            "<w:rPr><w:b /><w:sz w:val=\"2\" /><w:rPr><w:b /><w:sz w:val=\"1\" /></w:rPr></w:rPr>" },
        { "<w:rPr><w:i/><w14:ligatures w14:val=\"standard\"/><w16:x/><w:b/></w:rPr>",
            "<w:rPr><w:b /><w:i /><w14:ligatures w14:val=\"standard\" /><w16:x /></w:rPr>" },
        { "<w:rPr><w:b>", "<w:rPr><w:b /></w:rPr>", { "expected to see a closing tag for: w:b", "expected to see a closing tag for: w:rPr" } },
    });
}

TEST(RPr, TypedAccessFindsPropertiesByKind)
{
    auto result = read("<w:rPr><w:rStyle w:val=\"Strong\"/><w:rFonts w:ascii=\"Times New Roman\" w:hAnsi=\"Times New Roman\"/><w:b/><w:i w:val=\"0\"/>"
                       "<w:caps w:val=\"False\"/><w:color w:val=\"1F497D\" w:themeColor=\"text2\"/><w:spacing w:val=\"-4\"/><w:sz w:val=\"12pt\"/>"
                       "<w:szCs w:val=\"24\"/><w:u w:val=\"double\"/><w:vertAlign w:val=\"subscript\"/><w:lang w:val=\"de-DE\"/></w:rPr>");
    auto const* properties = root_as<RPr>(result);
    ASSERT_TRUE(properties);
    EXPECT_EQ(properties->r_style()->val.text(), "Strong");
    EXPECT_EQ(properties->r_fonts()->ascii.text(), "Times New Roman");
    EXPECT_TRUE(toggle_is_on(properties->b()->val));
    EXPECT_FALSE(toggle_is_on(properties->i()->val));
    EXPECT_FALSE(toggle_is_on(properties->caps()->val));
    EXPECT_FALSE(properties->small_caps());
    EXPECT_EQ(properties->color()->val.value()->color, quarvel::stdx::color_from_hex("#1f497d").value());
    EXPECT_EQ(properties->color()->attributes.list(), (Attributes { { "w:themeColor", "text2" } }));
    EXPECT_EQ(properties->spacing()->attributes.find("w:val"), "-4");
    // A universal measure is converted for layout and kept as written.
    EXPECT_EQ(properties->sz()->val.value(), 24u);
    EXPECT_EQ(properties->sz()->val.text(), "12pt");
    EXPECT_EQ(properties->sz_cs()->val.value(), 24u);
    EXPECT_EQ(properties->u()->val.value(), ST_Underline::Double);
    EXPECT_EQ(properties->vert_align()->val.value(), ST_VerticalAlignRun::Subscript);
    EXPECT_FALSE(properties->highlight());
    // A child the model has no kind for is in the list, not typed.
    ASSERT_EQ(properties->children.size(), 12u);
    EXPECT_EQ(properties->children.back().generic()->name, "w:lang");
}

TEST(RPr, SetsAPropertyAtItsPlace)
{
    RPr properties;
    Sz size;
    size.val.set(HpsMeasure { 28 });
    properties.set(std::move(size));
    properties.set(B {});
    Color color;
    color.val.set(HexColor { false, quarvel::stdx::color_from_hex("#00ff00").value() });
    properties.set(std::move(color));
    Sz larger;
    larger.val.set(HpsMeasure { 32 });
    properties.set(std::move(larger));
    EXPECT_EQ(write_element_to_string(Element::make<RPr>(properties)), "<w:rPr><w:b /><w:color w:val=\"00FF00\" /><w:sz w:val=\"32\" /></w:rPr>");
    EXPECT_TRUE(properties.remove_children(Kind::B) > 0);
    EXPECT_FALSE(properties.b());
    EXPECT_EQ(properties.children.size(), 2u);
}
