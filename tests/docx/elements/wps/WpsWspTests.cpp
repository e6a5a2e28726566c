#include "docx/elements/run/RoundTripCase.h"
#include "docx/elements/theme/ThemeTestSupport.h"

#include "docx/elements/wps/Shapes.h"

using namespace quarvel::docx;
using namespace quarvel::docx::test;

TEST(WpsWsp, WritesItsChildrenInSchemaOrder)
{
    expect_round_trips({
        // A shape always has shape properties and an end tag.
        { "<wps:wsp/>", "<wps:wsp><wps:spPr /></wps:wsp>" },
        { "<wps:wsp></wps:wsp>", "<wps:wsp><wps:spPr /></wps:wsp>" },
        { "<wps:wsp xmlns:wps=\"http://w\" normalEastAsianFlow=\"1\" x='a&amp;\"'/>",
            "<wps:wsp xmlns:wps=\"http://w\" normalEastAsianFlow=\"1\" x=\"a&amp;&quot;\"><wps:spPr /></wps:wsp>" },
        // Missing shape properties go to their place: after the non-visual properties.
        { "<wps:wsp><wps:cNvPr id=\"1\"/><wps:cNvSpPr/><wps:style/><wps:bodyPr/></wps:wsp>",
            "<wps:wsp><wps:cNvPr id=\"1\" /><wps:cNvSpPr /><wps:spPr /><wps:style /><wps:bodyPr /></wps:wsp>" },
        // A shape in order comes back as read.
        { "<wps:wsp><wps:cNvPr id=\"1\" name=\"Text Box 2\"/><wps:cNvSpPr txBox=\"1\"><a:spLocks noChangeArrowheads=\"1\"/></wps:cNvSpPr>"
          "<wps:spPr bwMode=\"auto\"><a:xfrm><a:off x=\"-914400\" y=\"0\"/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></wps:spPr>"
          "<wps:style><a:lnRef idx=\"2\"/></wps:style><wps:extLst><a:ext uri=\"{U}\"/></wps:extLst>"
          "<wps:txbx><w:txbxContent><w:p><w:r><w:t>Datum</w:t></w:r></w:p></w:txbxContent></wps:txbx>"
          "<wps:bodyPr rot=\"0\" vert=\"horz\"><a:spAutoFit/></wps:bodyPr></wps:wsp>",
            "<wps:wsp><wps:cNvPr id=\"1\" name=\"Text Box 2\" /><wps:cNvSpPr txBox=\"1\"><a:spLocks noChangeArrowheads=\"1\" /></wps:cNvSpPr>"
            "<wps:spPr bwMode=\"auto\"><a:xfrm><a:off x=\"-914400\" y=\"0\" /></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst /></a:prstGeom></wps:spPr>"
            "<wps:style><a:lnRef idx=\"2\" /></wps:style><wps:extLst><a:ext uri=\"{U}\" /></wps:extLst>"
            "<wps:txbx><w:txbxContent><w:p><w:r><w:t>Datum</w:t></w:r></w:p></w:txbxContent></wps:txbx>"
            "<wps:bodyPr rot=\"0\" vert=\"horz\"><a:spAutoFit /></wps:bodyPr></wps:wsp>" },
        // Out of order: the schema's order.
        { "<wps:wsp><wps:bodyPr/><wps:spPr/><wps:txbx/><wps:cNvSpPr/></wps:wsp>",
            "<wps:wsp><wps:cNvSpPr /><wps:spPr /><wps:txbx /><wps:bodyPr /></wps:wsp>" },
        { "<wps:wsp><wps:cNvCnPr/><wps:cNvSpPr/><wps:spPr/><wps:bodyPr/></wps:wsp>",
            "<wps:wsp><wps:cNvSpPr /><wps:cNvCnPr /><wps:spPr /><wps:bodyPr /></wps:wsp>" },
        { "<wps:wsp><wps:spPr/><wps:linkedTxbx id=\"1\" seq=\"2\"/><wps:extLst/><wps:bodyPr/></wps:wsp>",
            "<wps:wsp><wps:spPr /><wps:extLst /><wps:linkedTxbx id=\"1\" seq=\"2\" /><wps:bodyPr /></wps:wsp>" },
        // An unknown child moves with the child it followed.
        { "<wps:wsp><wps:bodyPr/><x:ext a=\"1\"/><wps:spPr/></wps:wsp>", "<wps:wsp><wps:spPr /><wps:bodyPr /><x:ext a=\"1\" /></wps:wsp>" },
        // Repeated children are all kept.
        { "<wps:wsp><wps:cNvPr id=\"1\"/><wps:cNvPr id=\"2\"/><wps:spPr a=\"1\"><a:xfrm/></wps:spPr><wps:spPr a=\"2\"/><wps:bodyPr/></wps:wsp>",
            "<wps:wsp><wps:cNvPr id=\"1\" /><wps:cNvPr id=\"2\" /><wps:spPr a=\"1\"><a:xfrm /></wps:spPr><wps:spPr a=\"2\" /><wps:bodyPr /></wps:wsp>" },
        // A shape inside a shape, and alternate content, stay among the children.
        { "<wps:wsp><wps:spPr/><wps:wsp/><mc:AlternateContent><mc:Choice Requires=\"x\"/></mc:AlternateContent><wps:bodyPr/></wps:wsp>",
            "<wps:wsp><wps:spPr /><wps:wsp><wps:spPr /></wps:wsp><mc:AlternateContent><mc:Choice Requires=\"x\" /></mc:AlternateContent><wps:bodyPr /></wps:wsp>" },
        // Under another prefix the children are not the shape's parts and keep their place.
        { "<wps:wsp><x:bodyPr/><wps:spPr/></wps:wsp>", "<wps:wsp><x:bodyPr /><wps:spPr /></wps:wsp>" },
        { "<x:wsp/>", "<x:wsp />" },
        { "<wps:wsp><wps:cNvPr/>", "<wps:wsp><wps:cNvPr /><wps:spPr /></wps:wsp>", { "expected to see a closing tag for: wps:wsp" } },
    });
}

TEST(WpsWsp, FindsItsPartsByKind)
{
    auto result = read("<wps:wsp a=\"1\"><wps:cNvPr id=\"1\"/><wps:cNvSpPr txBox=\"1\"/><wps:spPr bwMode=\"auto\"/><wps:style/><wps:extLst/>"
                       "<wps:txbx><w:txbxContent/></wps:txbx><wps:bodyPr wrap=\"square\"/><wps:cNvPr id=\"9\"/></wps:wsp>");
    auto const* shape = root_as<WpsWsp>(result);
    ASSERT_TRUE(shape);
    EXPECT_TRUE(result.messages().empty());
    ASSERT_TRUE(shape->c_nv_pr());
    // The last one when repeated; the earlier stays in the list.
    EXPECT_EQ(shape->c_nv_pr()->attributes.text(), " id=\"9\"");
    EXPECT_EQ(shape->children.size(), 8u);
    ASSERT_TRUE(shape->c_nv_sp_pr());
    EXPECT_EQ(shape->c_nv_sp_pr()->attributes.text(), " txBox=\"1\"");
    EXPECT_FALSE(shape->c_nv_cn_pr());
    ASSERT_TRUE(shape->sp_pr());
    EXPECT_EQ(shape->sp_pr()->attributes.text(), " bwMode=\"auto\"");
    EXPECT_TRUE(shape->style());
    EXPECT_TRUE(shape->ext_lst());
    ASSERT_TRUE(shape->txbx());
    ASSERT_EQ(shape->txbx()->children.size(), 1u);
    EXPECT_TRUE(shape->txbx()->children[0].as<TxbxContent>());
    ASSERT_TRUE(shape->body_pr());
    EXPECT_EQ(shape->body_pr()->attributes.text(), " wrap=\"square\"");
    EXPECT_EQ(shape->attribute("a"), "1");

    auto empty = read("<wps:wsp/>");
    auto const* bare = root_as<WpsWsp>(empty);
    ASSERT_TRUE(bare);
    ASSERT_TRUE(bare->sp_pr());
    EXPECT_TRUE(bare->sp_pr()->attributes.empty());
    EXPECT_FALSE(bare->c_nv_pr());
    EXPECT_FALSE(bare->txbx());
}

TEST(WpsWsp, WritingStopsAtTheFirstFailure)
{
    expect_stops_at_failure("<wps:wsp a=\"1\"><wps:cNvPr id=\"1\"/><wps:spPr/><wps:txbx><w:txbxContent><w:p/></w:txbxContent></wps:txbx></wps:wsp>");
}
