/*
 * Cell margins are read from w:tcMar and w:tblCellMar, looked up or changed by side, and compared
 * with the text written back. A side is a width with a unit, and each part has its own fallback
 * when its attribute is missing or unreadable. Reading sorts the sides into schema order, and
 * later edits work on that sorted list.
 */
#include "TableTestSupport.h"

#include "docx/core/ShapeRecords.h"
#include "docx/core/ShapeRecords.h"
#include "docx/core/ShapeRecords.h"

using namespace quarvel::docx;
using namespace quarvel::docx::test;

TEST(CellMargins, SidesInEffectAndWhatTheSetKeeps)
{
    // The second top stands after start here and is moved up beside the first. The two must keep
    // their relative order, since the later one is in effect: swapping them would change the width
    // from 100 to 108.
    char const* xml = R"(<w:tcMar><w:top w:w="108" w:type="dxa"/><w:left w:w="5.5" w:type="dxa"/><w:start w:type="pct"/>)"
                      R"(<x:foo><w:top w:w="1"/></x:foo><w:top w:w="100"/><w:end w:w="x"/></w:tcMar>)";
    auto result = read(xml);
    ASSERT_TRUE(result.root);
    EXPECT_TRUE(result.messages().empty());
    auto const* margins = result.root->as<TcMar>();
    ASSERT_NE(margins, nullptr);
    // The last top is in effect; the one inside the unknown element is not a side of the cell.
    EXPECT_EQ(margins->side(Kind::TblCellMarTop)->width(), 100.0f);
    // This top has no w:type, and a missing unit reads as dxa.
    EXPECT_EQ(margins->side(Kind::TblCellMarTop)->unit(), ST_TblWidth::Dxa);
    // Left and start are separate sides; widths are not rounded.
    EXPECT_EQ(margins->side(Kind::TblCellMarLeft)->width(), 5.5f);
    // A missing w:w reads as width 0 while the given unit still counts.
    EXPECT_EQ(margins->side(Kind::TblCellMarStart)->width(), 0.0f);
    EXPECT_EQ(margins->side(Kind::TblCellMarStart)->unit(), ST_TblWidth::Pct);
    // "x" is no number and also reads as 0, yet it is written back unchanged.
    EXPECT_EQ(margins->side(Kind::TblCellMarEnd)->width(), 0.0f);
    EXPECT_EQ(margins->side(Kind::TblCellMarEnd)->unit(), ST_TblWidth::Dxa);
    EXPECT_EQ(margins->side(Kind::TblCellMarBottom), nullptr);
    EXPECT_EQ(margins->side(Kind::TblCellMarRight), nullptr);
    // Written in the schema's order; the unknown element stays behind the side before it.
    EXPECT_EQ(result.written(), R"(<w:tcMar><w:top w:w="108" w:type="dxa" /><w:top w:w="100" /><w:left w:w="5.5" w:type="dxa" />)"
                                R"(<w:start w:type="pct" /><x:foo><w:top w:w="1" /></x:foo><w:end w:w="x" /></w:tcMar>)");
}

TEST(CellMargins, SetSideGoesToItsPlaceInTheSchemaOrder)
{
    struct Case {
        char const* before;
        Kind side;
        char const* after;
    };
    // Bottom falls between left and right, and end follows right. In the last case reading has
    // already put top first, so right is replaced in second place, and its old width and nil type
    // are both gone.
    Case const cases[] = {
        { "<w:tblCellMar/>", Kind::TblCellMarLeft, R"(<w:tblCellMar><w:left w:w="108" w:type="dxa" /></w:tblCellMar>)" },
        { "<w:tblCellMar><w:top/><w:bottom/></w:tblCellMar>", Kind::TblCellMarStart,
            R"(<w:tblCellMar><w:top /><w:start w:w="108" w:type="dxa" /><w:bottom /></w:tblCellMar>)" },
        { "<w:tblCellMar><w:left/><w:right/></w:tblCellMar>", Kind::TblCellMarBottom,
            R"(<w:tblCellMar><w:left /><w:bottom w:w="108" w:type="dxa" /><w:right /></w:tblCellMar>)" },
        { "<w:tblCellMar><w:left/><w:right/></w:tblCellMar>", Kind::TblCellMarEnd,
            R"(<w:tblCellMar><w:left /><w:right /><w:end w:w="108" w:type="dxa" /></w:tblCellMar>)" },
        { R"(<w:tblCellMar><w:right w:w="1" w:type="nil"/><w:top/></w:tblCellMar>)", Kind::TblCellMarRight,
            R"(<w:tblCellMar><w:top /><w:right w:w="108" w:type="dxa" /></w:tblCellMar>)" },
    };
    for (auto const& c : cases) {
        auto result = read(c.before);
        ASSERT_TRUE(result.root) << c.before;
        auto* margins = result.root->as<TblCellMar>();
        ASSERT_NE(margins, nullptr) << c.before;
        // Dxa counts twentieths of a point, so 108 is 0.075 inch.
        margins->set_side(c.side, TableWidth::make(108, ST_TblWidth::Dxa));
        EXPECT_EQ(margins->side(c.side)->width(), 108.0f) << c.before;
        EXPECT_EQ(result.written(), c.after) << c.before;
    }
}

TEST(CellMargins, RemoveSideAndTruncatedInput)
{
    // The closing tag is missing, but the sides read before the end of input are kept and can be
    // edited. Writing closes the element again.
    auto result = read(R"(<w:tcMar a="b"><w:top w:w="1"/><w:left w:w="2"/>)");
    ASSERT_TRUE(result.root);
    EXPECT_EQ(result.messages(), std::vector<std::string> { "expected to see a closing tag for: w:tcMar" });
    auto* margins = result.root->as<TcMar>();
    ASSERT_NE(margins, nullptr);
    EXPECT_EQ(margins->side(Kind::TblCellMarLeft)->width(), 2.0f);
    EXPECT_TRUE(margins->remove_side(Kind::TblCellMarTop));
    EXPECT_EQ(result.written(), R"(<w:tcMar a="b"><w:left w:w="2" /></w:tcMar>)");
}
