/*
 * Reads table properties and table property exceptions, checks the typed accessors, edits some of
 * them and compares the written text. Both records keep their children in one list: accessors look
 * in it for a kind, setters replace a child or insert one, and the writer goes through it in
 * order. That order is the schema's, so input in another order comes out rearranged, while
 * elements the schema does not place follow the child they stood behind. Repeated, unknown and
 * nested elements are covered along with truncated input.
 */
#include "TableTestSupport.h"

#include "docx/core/ShapeRecords.h"
#include "docx/core/ShapeRecords.h"
#include "docx/elements/table/TblPr.h"
#include "docx/elements/table/TblPr.h"

using namespace quarvel::docx;
using namespace quarvel::docx::test;

TEST(TblPr, TypedPropertiesAndEveryChildInSourceOrder)
{
    char const* xml = R"(<w:tblPr w:rsid="1"><w:tblStyle w:val="Grid&amp;Table"/><w:tblpPr w:leftFromText="180"/><w:tblW w:w="9355" w:type="dxa"/><w:jc w:val="left"/>)"
                      R"(<w:tblInd w:w="117" w:type="dxa"/><w:tblBorders><w:top w:val="single" w:sz="8"/></w:tblBorders><w:shd w:val="clear" w:fill="EEEEEE"/>)"
                      R"(<w:tblLayout w:type="fixed"/><w:tblCellMar><w:left w:w="0" w:type="dxa"/></w:tblCellMar><w:tblLook w:val="04A0"/></w:tblPr>)";
    auto result = read(xml);
    ASSERT_TRUE(result.root);
    EXPECT_TRUE(result.messages().empty());
    auto const* properties = result.root->as<TblPr>();
    ASSERT_NE(properties, nullptr);
    ASSERT_NE(properties->tbl_style(), nullptr);
    // The text is the escaped form from the source; the ampersand is not decoded.
    EXPECT_EQ(properties->tbl_style()->val.text(), "Grid&amp;Table");
    EXPECT_EQ(properties->tbl_w()->width(), 9355.0f);
    EXPECT_EQ(properties->tbl_ind()->width(), 117.0f);
    EXPECT_EQ(properties->tbl_borders()->side(Kind::TblBordersTop)->width(), 8u);
    EXPECT_EQ(properties->tbl_cell_mar()->side(Kind::TblCellMarLeft)->unit(), ST_TblWidth::Dxa);
    // Asserted before the next line follows the pointer, since last_named gives null for a name
    // that is not there, as the w:tblCaption check shows.
    ASSERT_NE(last_named(properties->children, "w:shd"), nullptr);
    EXPECT_EQ(last_named(properties->children, "w:shd")->kind(), Kind::Shd);
    ASSERT_NE(last_named(properties->children, "w:tblLook"), nullptr);
    EXPECT_EQ(last_named(properties->children, "w:tblCaption"), nullptr);
    // This source already follows the schema's order, so nothing moves and the output differs only
    // in how empty tags are closed.
    EXPECT_EQ(result.written(), spaced_empty_tags(xml));
}

TEST(TblPr, EmptyFormsAndRepeatedProperties)
{
    struct Case {
        char const* xml;
        char const* written;
    };
    // In the case that starts with w:tblLook, w14:ext stands behind w:tblW and moves with it,
    // ending up between w:tblW and w:jc. In the one that starts with x:ext there is no child
    // before it, so it stays first.
    Case const cases[] = {
        { "<w:tblPr/>", "<w:tblPr />" },
        { "<w:tblPr></w:tblPr>", "<w:tblPr />" },
        { "<w:tblPr>\n  <!-- c -->\n</w:tblPr>", "<w:tblPr />" },
        { R"(<w:tblPr a="1" b="&amp;"></w:tblPr>)", R"(<w:tblPr a="1" b="&amp;" />)" },
        // Repeated properties are all kept, in their places.
        { R"(<w:tblPr><w:tblStyle w:val="A"/><w:tblStyle w:val="B"/></w:tblPr>)", R"(<w:tblPr><w:tblStyle w:val="A" /><w:tblStyle w:val="B" /></w:tblPr>)" },
        // A w:tblStyle without w:val gains none.
        { "<w:tblPr><w:tblStyle/></w:tblPr>", "<w:tblPr><w:tblStyle /></w:tblPr>" },
        // Read out of order, written in order; what the schema does not place stays behind
        // the child before it.
        { "<w:tblPr><x:ext/><w:tblLook/><w:tblStyle w:val=\"A\"/></w:tblPr>", "<w:tblPr><x:ext /><w:tblStyle w:val=\"A\" /><w:tblLook /></w:tblPr>" },
        { "<w:tblPr><w:tblLook/><w:tblW/><w14:ext/><w:tblStyle/><w:jc/></w:tblPr>", "<w:tblPr><w:tblStyle /><w:tblW /><w14:ext /><w:jc /><w:tblLook /></w:tblPr>" },
        { "<w:tblPr><w:tblPr><w:tblW/></w:tblPr></w:tblPr>", "<w:tblPr><w:tblPr><w:tblW /></w:tblPr></w:tblPr>" },
    };
    for (auto const& c : cases) {
        auto result = read(c.xml);
        ASSERT_TRUE(result.root) << c.xml;
        EXPECT_TRUE(result.messages().empty()) << c.xml;
        EXPECT_EQ(result.written(), c.written) << c.xml;
    }
    auto repeated = read(R"(<w:tblPr><w:tblStyle w:val="A"/><w:tblStyle w:val="B"/></w:tblPr>)");
    // The last of several equal properties is the one the accessor gives, although both are
    // written.
    EXPECT_EQ(repeated.root->as<TblPr>()->tbl_style()->val.text(), "B");
    auto nested = read("<w:tblPr><w:tblPr><w:tblW/></w:tblPr></w:tblPr>");
    // Accessors look at direct children only, so the width inside the nested properties does not
    // count for the outer ones.
    EXPECT_EQ(nested.root->as<TblPr>()->tbl_w(), nullptr);
}

TEST(TblPr, EditsGoToTheirPlaceInTheSchemaOrder)
{
    struct Case {
        char const* before;
        // A plain function pointer is enough because none of the lambdas captures anything.
        void (*edit)(TblPr&);
        char const* after;
    };
    // An edit puts a missing property between its neighbours: a width set between w:tblStyle and
    // w:tblLook lands there, not at the end. The style name is passed already escaped and written
    // as given. A default BorderSide writes a side without attributes, and removing the last side
    // leaves the empty w:tblBorders in place.
    Case const cases[] = {
        { R"(<w:tblPr><w:tblStyle w:val="A"/><w:tblLook/></w:tblPr>)", [](TblPr& p) { p.set_tbl_w(TableWidth::make(5000, ST_TblWidth::Pct)); },
            R"(<w:tblPr><w:tblStyle w:val="A" /><w:tblW w:w="5000" w:type="pct" /><w:tblLook /></w:tblPr>)" },
        { R"(<w:tblPr><w:jc/><w:tblLook/></w:tblPr>)", [](TblPr& p) { p.set_tbl_ind(TableWidth::make(-108, ST_TblWidth::Dxa)); },
            R"(<w:tblPr><w:jc /><w:tblInd w:w="-108" w:type="dxa" /><w:tblLook /></w:tblPr>)" },
        { R"(<w:tblPr><w:tblW/></w:tblPr>)", [](TblPr& p) { p.set_tbl_style("Table&amp;Grid"); },
            R"(<w:tblPr><w:tblStyle w:val="Table&amp;Grid" /><w:tblW /></w:tblPr>)" },
        { R"(<w:tblPr><w:tblW/><w:tblLayout/></w:tblPr>)", [](TblPr& p) { p.ensure_tbl_borders().set_side(Kind::InsideH, BorderSide {}); },
            R"(<w:tblPr><w:tblW /><w:tblBorders><w:insideH /></w:tblBorders><w:tblLayout /></w:tblPr>)" },
        { R"(<w:tblPr><w:tblLayout/><w:tblLook/></w:tblPr>)", [](TblPr& p) { p.ensure_tbl_cell_mar().set_side(Kind::TblCellMarLeft, TableWidth::make(0, ST_TblWidth::Dxa)); },
            R"(<w:tblPr><w:tblLayout /><w:tblCellMar><w:left w:w="0" w:type="dxa" /></w:tblCellMar><w:tblLook /></w:tblPr>)" },
        // A property held already is replaced where it stands.
        { R"(<w:tblPr><w:tblW w:w="1"/><w:tblLook/></w:tblPr>)", [](TblPr& p) { p.set_tbl_w(TableWidth::make(0, ST_TblWidth::Auto)); },
            R"(<w:tblPr><w:tblW w:w="0" w:type="auto" /><w:tblLook /></w:tblPr>)" },
        // Borders held already are the ones edited.
        { R"(<w:tblPr><w:tblBorders><w:top/></w:tblBorders></w:tblPr>)", [](TblPr& p) { p.ensure_tbl_borders().remove_side(Kind::TblBordersTop); },
            R"(<w:tblPr><w:tblBorders /></w:tblPr>)" },
        { R"(<w:tblPr><w:tblW/><w:shd/></w:tblPr>)", [](TblPr& p) { remove_named_children(p.children, "w:shd"); }, R"(<w:tblPr><w:tblW /></w:tblPr>)" },
    };
    for (auto const& c : cases) {
        auto result = read(c.before);
        ASSERT_TRUE(result.root) << c.before;
        // The edit works on the tree that was read, and written() then writes the same tree, so
        // children the edit did not touch must come back too.
        c.edit(*result.root->as<TblPr>());
        EXPECT_EQ(result.written(), c.after) << c.before;
    }
}

TEST(TblPr, StructuralProblemsAreNoted)
{
    struct Case {
        char const* xml;
        std::vector<std::string> messages;
        char const* written;
    };
    // Only the missing end tag gives a message. The content dropped from the style does not, and
    // the w:tblW after it must still be read as a child of the properties.
    Case const cases[] = {
        { R"(<w:tblPr><w:tblStyle w:val="A"/>)", { "expected to see a closing tag for: w:tblPr" }, R"(<w:tblPr><w:tblStyle w:val="A" /></w:tblPr>)" },
        // Content inside a leaf is passed over whole, depth counted.
        { R"(<w:tblPr><w:tblStyle w:val="A"><x:e>t</x:e></w:tblStyle><w:tblW/></w:tblPr>)", {}, R"(<w:tblPr><w:tblStyle w:val="A" /><w:tblW /></w:tblPr>)" },
    };
    for (auto const& c : cases) {
        auto result = read(c.xml);
        ASSERT_TRUE(result.root) << c.xml;
        EXPECT_EQ(result.messages(), c.messages) << c.xml;
        EXPECT_EQ(result.written(), c.written) << c.xml;
    }
}

TEST(TblPrEx, KeepsEveryChildInOrderWithTypedAccess)
{
    char const* xml = R"(<w:tblPrEx w:x="&amp;"><w:tblLook w:val="04A0"/><w:tblW w:w="1" w:type="dxa"/><w:tblW w:w="2" w:type="dxa"/>)"
                      R"(<w:tblBorders><w:top w:val="nil"/></w:tblBorders><w:top w:w="5"/><w:tblCellMar><w:top w:w="0" w:type="dxa"/></w:tblCellMar></w:tblPrEx>)";
    auto result = read(xml);
    ASSERT_TRUE(result.root);
    EXPECT_TRUE(result.messages().empty());
    auto* exceptions = result.root->as<TblPrEx>();
    ASSERT_NE(exceptions, nullptr);
    // Two widths are held, 1 and then 2; the accessor gives the last.
    EXPECT_EQ(exceptions->tbl_w()->width(), 2.0f);
    EXPECT_EQ(exceptions->tbl_borders()->side(Kind::TblBordersTop)->line(), ST_Border::Nil);
    EXPECT_EQ(exceptions->tbl_cell_mar()->side(Kind::TblCellMarTop)->width(), 0.0f);
    // A side standing directly in the exceptions is no border or margin side.
    EXPECT_EQ(exceptions->children[3].kind(), Kind::GenericElement);
    // The schema's order: w:tblLook last; the stray w:top behind the borders it followed.
    EXPECT_EQ(result.written(), R"(<w:tblPrEx w:x="&amp;"><w:tblW w:w="1" w:type="dxa" /><w:tblW w:w="2" w:type="dxa" />)"
                                R"(<w:tblBorders><w:top w:val="nil" /></w:tblBorders><w:top w:w="5" /><w:tblCellMar><w:top w:w="0" w:type="dxa" /></w:tblCellMar>)"
                                R"(<w:tblLook w:val="04A0" /></w:tblPrEx>)");

    auto ordered = read(R"(<w:tblPrEx><w:tblW/><w:jc/><w:tblBorders/><w:tblLook/></w:tblPrEx>)");
    ASSERT_TRUE(ordered.root);
    ordered.root->as<TblPrEx>()->set_tbl_ind(TableWidth::make(10, ST_TblWidth::Dxa));
    // Called only for its effect: it adds an empty w:tblCellMar when there is none, and the
    // element is written even though no side was set. It goes after w:tblBorders and before
    // w:tblLook.
    ordered.root->as<TblPrEx>()->ensure_tbl_cell_mar();
    EXPECT_EQ(ordered.written(), R"(<w:tblPrEx><w:tblW /><w:jc /><w:tblInd w:w="10" w:type="dxa" /><w:tblBorders /><w:tblCellMar /><w:tblLook /></w:tblPrEx>)");
    // Exceptions made from nothing hold no children or attributes and are written as a single
    // empty tag.
    EXPECT_EQ(written(TblPrEx {}), "<w:tblPrEx />");
}
