/*
 * Parses small width elements, checks the number and unit understood from them, and compares what
 * is written back with the source text. Most tests run a table of cases through read(), look at
 * the typed record and then call written() on the same result. The number and unit are an
 * interpretation beside the attribute text: a value that does not read becomes 0 or auto for the
 * caller, while the text survives until set() replaces it. One case table covers the other width
 * kinds, and the last test covers damaged or unexpected content.
 */
#include "TableTestSupport.h"

#include "docx/core/ShapeRecords.h"

#include <cmath>
#include <limits>

using namespace quarvel::docx;
using namespace quarvel::docx::test;

TEST(TableWidth, UnderstoodValuesAndEveryAttributeAsWritten)
{
    struct Case {
        char const* attributes;
        float w;
        ST_TblWidth type;
        // Tells a stated w:type from an assumed one, since both can give the same unit.
        bool has_type;
    };
    // The numbers follow from a few rules. 50% is 50 times 50, so 2500; 2in is 2 times 1440, so
    // 2880. 16777217 needs more than the 24 bits of precision in a float and rounds to 16777216.
    // An exponent, a leading space or a character reference makes the number unreadable, and unit
    // names are matched by exact case.
    Case const cases[] = {
        { R"(w:w="5000" w:type="pct")", 5000, ST_TblWidth::Pct, true },
        { R"(w:w="0" w:type="auto")", 0, ST_TblWidth::Auto, true },
        { R"(w:w="0" w:type="nil")", 0, ST_TblWidth::Nil, true },
        { R"(w:w="-108" w:type="dxa")", -108, ST_TblWidth::Dxa, true },
        // No w:type: the standard reads dxa, and nothing is added on writing.
        { R"(w:w="720")", 720, ST_TblWidth::Dxa, false },
        // Percentages are fiftieths of a percent for layout and stay as written.
        { R"(w:w="50%" w:type="pct")", 2500, ST_TblWidth::Pct, true },
        { R"(w:w="50%")", 2500, ST_TblWidth::Pct, false },
        { R"(w:w="2in" w:type="dxa")", 2880, ST_TblWidth::Dxa, true },
        { R"(w:w="5000.0" w:type="dxa")", 5000, ST_TblWidth::Dxa, true },
        { R"(w:w="1e3" w:type="dxa")", 0, ST_TblWidth::Dxa, true },
        { R"(w:w=".5" w:type="dxa")", 0.5f, ST_TblWidth::Dxa, true },
        { R"(w:w="16777217" w:type="dxa")", 16777216, ST_TblWidth::Dxa, true },
        // What does not read gives 0 or auto, and is written back as it was.
        { R"(w:w="abc" w:type="dxa")", 0, ST_TblWidth::Dxa, true },
        { R"(w:w=" 100" w:type="dxa")", 0, ST_TblWidth::Dxa, true },
        { R"(w:w="1&#48;0" w:type="dxa")", 0, ST_TblWidth::Dxa, true },
        { R"(w:w="nan" w:type="dxa")", 0, ST_TblWidth::Dxa, true },
        { R"(w:w="-Infinity" w:type="dxa")", 0, ST_TblWidth::Dxa, true },
        { R"(w:w="10" w:type="DXA")", 10, ST_TblWidth::Auto, true },
        { R"(w:w="10" w:type="")", 10, ST_TblWidth::Auto, true },
        { R"(w:w="10" w:type="dxa" w14:x="y" w:other="&amp;")", 10, ST_TblWidth::Dxa, true },
        { "", 0, ST_TblWidth::Dxa, false },
    };
    for (auto const& c : cases) {
        std::string xml = concat({ "<w:tcW ", c.attributes, "/>" });
        auto result = read(xml);
        ASSERT_TRUE(result.root) << xml;
        // Even an unreadable value gives no message; it shows only as the 0 or auto checked below.
        EXPECT_TRUE(result.messages().empty()) << xml;
        auto const* width = result.root->as<TcW>();
        ASSERT_NE(width, nullptr) << xml;
        EXPECT_EQ(width->width(), c.w) << xml;
        EXPECT_EQ(width->unit(), c.type) << xml;
        EXPECT_EQ(width->type.present(), c.has_type) << xml;
        // Compared with the source, not with the number understood, so 5000.0 must come back with
        // its fraction and 50% with its sign.
        EXPECT_EQ(result.written(), spaced_empty_tags(xml)) << xml;
    }
}

TEST(TableWidth, EveryWidthKindUnderItsParent)
{
    struct Case {
        char const* xml;
        Kind kind;
    };
    // The parent decides the kind of a side: w:top is a margin width under w:tblCellMar. Sides
    // under w:tcMar get the same kinds as those under w:tblCellMar.
    Case const cases[] = {
        { R"(<w:tblPr><w:tblW w:w="5000" w:type="pct"/></w:tblPr>)", Kind::TblW },
        { R"(<w:tblPr><w:tblInd w:w="-108" w:type="dxa"/></w:tblPr>)", Kind::TblInd },
        { R"(<w:tcPr><w:tcW w:w="2214" w:type="dxa"/></w:tcPr>)", Kind::TcW },
        { R"(<w:tblCellMar><w:top w:w="0" w:type="dxa"/></w:tblCellMar>)", Kind::TblCellMarTop },
        { R"(<w:tblCellMar><w:left w:w="108" w:type="dxa"/></w:tblCellMar>)", Kind::TblCellMarLeft },
        { R"(<w:tcMar><w:bottom w:w="55" w:type="dxa"/></w:tcMar>)", Kind::TblCellMarBottom },
        { R"(<w:tcMar><w:right w:w="55" w:type="dxa"/></w:tcMar>)", Kind::TblCellMarRight },
        { R"(<w:tcMar><w:start w:w="55" w:type="dxa"/></w:tcMar>)", Kind::TblCellMarStart },
        { R"(<w:tcMar><w:end w:w="55" w:type="dxa"/></w:tcMar>)", Kind::TblCellMarEnd },
        // Outside the properties a width is still its own kind, written in its place.
        { R"(<w:tblPrEx><w:jc w:val="center"/><w:tblInd w:w="1" w:type="dxa"/></w:tblPrEx>)", Kind::TblInd },
    };
    for (auto const& c : cases) {
        auto result = read(c.xml);
        ASSERT_TRUE(result.root) << c.xml;
        auto& children = child_list(*result.root);
        ASSERT_FALSE(children.empty()) << c.xml;
        // The width under test is the last child of its parent, which lets the final case put a
        // w:jc before it.
        EXPECT_EQ(children.back().kind(), c.kind) << c.xml;
        EXPECT_NE(as_table_width(children.back()), nullptr) << c.xml;
        EXPECT_EQ(result.written(), spaced_empty_tags(c.xml)) << c.xml;
    }
}

TEST(TableWidth, SetWritesBothAttributesAndNeverANonNumber)
{
    // The attributes held keep their places; w:type, absent before, comes last.
    struct Case {
        float w;
        ST_TblWidth type;
        char const* written;
    };
    float const nan = std::numeric_limits<float>::quiet_NaN();
    float const inf = std::numeric_limits<float>::infinity();
    Case const cases[] = {
        { 12.5f, ST_TblWidth::Pct, R"(<w:tcW w:w="12.5" w:type="pct" w14:x="y" />)" },
        { 5000, ST_TblWidth::Dxa, R"(<w:tcW w:w="5000" w:type="dxa" w14:x="y" />)" },
        { nan, ST_TblWidth::Dxa, R"(<w:tcW w:w="0" w:type="dxa" w14:x="y" />)" },
        { inf, ST_TblWidth::Auto, R"(<w:tcW w:w="0" w:type="auto" w14:x="y" />)" },
        { -inf, ST_TblWidth::Nil, R"(<w:tcW w:w="0" w:type="nil" w14:x="y" />)" },
    };
    for (auto const& c : cases) {
        // Read afresh for each case, because set() changes the element. The percentage it starts
        // with must be gone afterwards, and w14:x must still be there.
        auto result = read(R"(<w:tcW w:w="50%" w14:x="y"/>)");
        ASSERT_TRUE(result.root);
        auto* width = result.root->as<TcW>();
        ASSERT_NE(width, nullptr);
        width->set(c.w, c.type);
        EXPECT_EQ(width->unit(), c.type);
        // The width is not compared with the input, since a NaN equals nothing, itself included.
        // NaN and both infinities are expected to be written as 0, while the unit asked for is
        // kept.
        EXPECT_TRUE(std::isfinite(width->width()));
        EXPECT_EQ(result.written(), c.written) << c.written;
    }
    // The kind passed in decides the element's name; the width record supplies only the
    // attributes.
    EXPECT_EQ(write_element_to_string(make_table_width(Kind::TblInd, TableWidth::make(-108, ST_TblWidth::Dxa))), R"(<w:tblInd w:w="-108" w:type="dxa" />)");
}

TEST(TableWidth, LeafReadingNotesOnlyStructuralProblems)
{
    struct Case {
        char const* xml;
        std::vector<std::string> messages;
    };
    // Text, comments and elements inside a width are dropped without a message. Input that ends
    // early is reported once for each open element, the innermost first.
    Case const cases[] = {
        { R"(<w:tcPr><w:tcW w:w="1" w:type="dxa"></w:tcW></w:tcPr>)", {} },
        { R"(<w:tcPr><w:tcW w:w="1" w:type="dxa">t<!--c--><x:e/><x:f>g</x:f></w:tcW></w:tcPr>)", {} },
        { R"(<w:tcPr><w:tcW w:w="1" w:type="dxa">)", { "expected to see a closing tag for: w:tcW", "expected to see a closing tag for: w:tcPr" } },
    };
    for (auto const& c : cases) {
        auto result = read(c.xml);
        ASSERT_TRUE(result.root) << c.xml;
        EXPECT_EQ(result.messages(), c.messages) << c.xml;
        auto const* width = last_of<TcW>(child_list(*result.root));
        ASSERT_NE(width, nullptr) << c.xml;
        EXPECT_EQ(width->width(), 1.0f) << c.xml;
        // All three inputs come out as the same text: the stray content is gone and the truncated
        // elements are closed.
        EXPECT_EQ(result.written(), R"(<w:tcPr><w:tcW w:w="1" w:type="dxa" /></w:tcPr>)") << c.xml;
    }
}
