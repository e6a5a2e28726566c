/*
 * Each test reads a border-set fragment, looks up or edits sides through the typed root element,
 * and compares the text written back. An edit made through the pointer from root->as changes the
 * tree held by the result, so a later result.written() shows it. Lookups go by side kind, while
 * the written text shows the element order, the repeats and the unknown elements that a lookup
 * hides.
 */
#include "TableTestSupport.h"

#include "docx/core/ShapeRecords.h"
#include "docx/core/ShapeRecords.h"
#include "docx/core/ShapeRecords.h"

using namespace quarvel::docx;
using namespace quarvel::docx::test;

TEST(BorderSet, SidesInEffectAndWhatTheSetKeeps)
{
    auto result = read(R"(<w:tcBorders a="1"><w:top w:val="single"/><w:top w:val="double"/><w:start w:val="dotted"/>)"
                       R"(<x:ext/><w:end w:val="thick"/><w:tl2br w:val="single" w:sz="4"/></w:tcBorders>)");
    ASSERT_TRUE(result.root);
    // Neither a repeated side nor an unknown element counts as a problem in the input.
    EXPECT_TRUE(result.messages().empty());
    auto const* borders = result.root->as<TcBorders>();
    ASSERT_NE(borders, nullptr);
    // A repeated side: the last is in effect, both are kept.
    ASSERT_NE(borders->side(Kind::TblBordersTop), nullptr);
    EXPECT_EQ(borders->side(Kind::TblBordersTop)->line(), ST_Border::Double);
    // In a cell's borders start and end are border sides too.
    ASSERT_NE(borders->side(Kind::TblBordersStart), nullptr);
    EXPECT_EQ(borders->side(Kind::TblBordersStart)->line(), ST_Border::Dotted);
    EXPECT_EQ(borders->side(Kind::TblBordersEnd)->line(), ST_Border::Thick);
    // A side that was not read gives null rather than a default side, so callers must test before
    // using it.
    EXPECT_EQ(borders->side(Kind::TblBordersBottom), nullptr);
    // Counting from 0, index 5 is w:tl2br, after two tops, start, x:ext and end. The diagonal is
    // held as a generic element, not a typed side, and still keeps its attributes.
    EXPECT_EQ(borders->children[5].kind(), Kind::GenericElement);
    EXPECT_EQ(result.written(), R"(<w:tcBorders a="1"><w:top w:val="single" /><w:top w:val="double" /><w:start w:val="dotted" />)"
                                R"(<x:ext /><w:end w:val="thick" /><w:tl2br w:val="single" w:sz="4" /></w:tcBorders>)");
}

TEST(BorderSet, SidesReadOutOfOrderAreWrittenInOrder)
{
    struct Case {
        char const* xml;
        char const* written;
    };
    // Expected text is spelled out because it differs from the input in more than order: line
    // breaks and indents between sides are dropped. Margins follow the same rule as borders, so
    // right, top, end in w:tcMar comes out as top, right, end.
    Case const cases[] = {
        { "<w:tblBorders>\n  <w:bottom w:val=\"single\" />\n  <w:insideH w:val=\"single\" />\n  <w:top w:val=\"single\" />\n</w:tblBorders>",
            "<w:tblBorders><w:top w:val=\"single\" /><w:bottom w:val=\"single\" /><w:insideH w:val=\"single\" /></w:tblBorders>" },
        { "<w:tcBorders><w:tr2bl/><w:right/><w:end/><w:left/><w:start/></w:tcBorders>", "<w:tcBorders><w:left /><w:start /><w:right /><w:end /><w:tr2bl /></w:tcBorders>" },
        // What the schema does not place stays behind the side before it.
        { "<w:tblBorders><w:insideV/><x:ext/><w:top/></w:tblBorders>", "<w:tblBorders><w:top /><w:insideV /><x:ext /></w:tblBorders>" },
        { "<w:tcMar><w:right/><w:top/><w:end/></w:tcMar>", "<w:tcMar><w:top /><w:right /><w:end /></w:tcMar>" },
    };
    for (auto const& c : cases) {
        auto result = read(c.xml);
        ASSERT_TRUE(result.root) << c.xml;
        EXPECT_EQ(result.written(), c.written) << c.xml;
    }
}

TEST(BorderSet, SetSideGoesToItsPlaceInTheSchemaOrder)
{
    struct Case {
        char const* before;
        Kind side;
        char const* after;
    };
    // The new side goes before the first side that the schema puts later. Setting left between top
    // and bottom puts it ahead of bottom; setting insideV after left and right finds nothing later
    // and appends. Replacing is not merging: the old top loses its w:sz="4".
    Case const cases[] = {
        { "<w:tblBorders/>", Kind::TblBordersTop, R"(<w:tblBorders><w:top w:val="double" /></w:tblBorders>)" },
        { "<w:tblBorders><w:top/><w:bottom/></w:tblBorders>", Kind::TblBordersLeft, R"(<w:tblBorders><w:top /><w:left w:val="double" /><w:bottom /></w:tblBorders>)" },
        { "<w:tblBorders><w:left/><w:bottom/></w:tblBorders>", Kind::TblBordersStart, R"(<w:tblBorders><w:left /><w:start w:val="double" /><w:bottom /></w:tblBorders>)" },
        { "<w:tblBorders><w:top/><w:insideH/></w:tblBorders>", Kind::TblBordersEnd, R"(<w:tblBorders><w:top /><w:end w:val="double" /><w:insideH /></w:tblBorders>)" },
        { "<w:tblBorders><w:left/><w:right/></w:tblBorders>", Kind::InsideV, R"(<w:tblBorders><w:left /><w:right /><w:insideV w:val="double" /></w:tblBorders>)" },
        // A side held already is replaced where it stands.
        { R"(<w:tblBorders><w:top w:sz="4"/><w:insideV/></w:tblBorders>)", Kind::TblBordersTop, R"(<w:tblBorders><w:top w:val="double" /><w:insideV /></w:tblBorders>)" },
        // An extension neither moves nor holds back the new side.
        { "<w:tblBorders><w:top/><x:ext/><w:right/></w:tblBorders>", Kind::TblBordersBottom, R"(<w:tblBorders><w:top /><x:ext /><w:bottom w:val="double" /><w:right /></w:tblBorders>)" },
        // White space keeps its place around the new side.
        { "<w:tblBorders>\n <w:top/>\n <w:bottom/>\n</w:tblBorders>", Kind::TblBordersLeft, "<w:tblBorders><w:top /><w:left w:val=\"double\" /><w:bottom /></w:tblBorders>" },
    };
    for (auto const& c : cases) {
        auto result = read(c.before);
        ASSERT_TRUE(result.root) << c.before;
        auto* borders = result.root->as<TblBorders>();
        ASSERT_NE(borders, nullptr) << c.before;
        // Only val is given a value, so w:val is the one attribute written for the new side.
        BorderSide side;
        side.val.set(ST_Border::Double);
        // The kind is passed apart from the side value and decides both the element name and its
        // place.
        borders->set_side(c.side, side);
        EXPECT_EQ(borders->side(c.side)->line(), ST_Border::Double) << c.before;
        EXPECT_EQ(result.written(), c.after) << c.before;
    }
}

TEST(BorderSet, CellBordersPlaceTheDiagonalsLast)
{
    auto result = read("<w:tcBorders><w:top/><w:tl2br/></w:tcBorders>");
    ASSERT_TRUE(result.root);
    auto* borders = result.root->as<TcBorders>();
    ASSERT_NE(borders, nullptr);
    // The calls run against the schema order on purpose: end is set after insideH yet lands before
    // it, and both land before the diagonal. A default BorderSide writes no attributes.
    borders->set_side(Kind::InsideH, BorderSide {});
    borders->set_side(Kind::TblBordersEnd, BorderSide {});
    EXPECT_EQ(result.written(), "<w:tcBorders><w:top /><w:end /><w:insideH /><w:tl2br /></w:tcBorders>");
}

TEST(BorderSet, RemoveSideKeepsTextInPlace)
{
    auto result = read("<w:tblBorders>\n<w:top/>\n<w:top/>\n<w:left/>\n</w:tblBorders>");
    ASSERT_TRUE(result.root);
    auto* borders = result.root->as<TblBorders>();
    ASSERT_NE(borders, nullptr);
    // One call removes both tops. If it took only one, the other would come into effect and the
    // second call would return true instead of false.
    EXPECT_TRUE(borders->remove_side(Kind::TblBordersTop));
    EXPECT_FALSE(borders->remove_side(Kind::TblBordersTop));
    EXPECT_EQ(borders->side(Kind::TblBordersTop), nullptr);
    EXPECT_EQ(result.written(), "<w:tblBorders><w:left /></w:tblBorders>");
}
