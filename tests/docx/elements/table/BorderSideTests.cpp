/*
 * These tests look at a single border side at two levels: the meaning taken from its attributes,
 * with fallbacks for missing or unreadable ones, and the attribute text that is kept for writing.
 * Sides are reached through the child list of whichever border set was read, then through
 * as_border_side. The pointer obtained refers into the tree of the read result, so values set
 * through it appear in the written text.
 */
#include "TableTestSupport.h"

#include "docx/core/ShapeRecords.h"
#include "docx/core/ShapeRecords.h"

#include <limits>

using namespace quarvel::docx;
using namespace quarvel::docx::test;

namespace {

// The one side of a w:tblBorders holding `side`.
BorderSide const& only_side(ReadResult& result)
{
    // The returned reference points into the tree of `result`, so the result must outlive it.
    auto& children = child_list(*result.root);
    EXPECT_EQ(children.size(), 1u);
    auto const* side = as_border_side(children.at(0));
    EXPECT_NE(side, nullptr);
    return *side;
}

}

TEST(BorderSide, UnderstoodValuesAndEveryAttributeAsWritten)
{
    struct Case {
        char const* attributes;
        ST_Border val;
        char const* color;
        std::optional<uint32_t> sz;
    };
    // A missing val reads as single and a missing color as auto. Style words are matched by case,
    // so "Single" only comes out right through the fallback and "NONE" does not mean none. Hex
    // colors compare in upper case. For sz, absent and unreadable differ: no attribute gives an
    // empty optional, while "4.5" or 4294967296, one more than uint32_t can hold, gives 0.
    Case const cases[] = {
        { R"(w:val="single" w:sz="4" w:space="0" w:color="auto")", ST_Border::Single, "auto", 4u },
        { R"(w:val="double" w:sz="4" w:space="0" w:color="FF0000")", ST_Border::Double, "FF0000", 4u },
        { R"(w:val="nil")", ST_Border::Nil, "auto", {} },
        { R"(w:val="none")", ST_Border::None, "auto", {} },
        // Words that are no border style read as single and are written back as they were.
        { R"(w:val="NONE")", ST_Border::Single, "auto", {} },
        { R"(w:val="Single")", ST_Border::Single, "auto", {} },
        { R"(w:color="ff0000")", ST_Border::Single, "FF0000", {} },
        { R"(w:color="nope")", ST_Border::Single, "auto", {} },
        { R"(w:sz="+8")", ST_Border::Single, "auto", 8u },
        { R"(w:sz="08")", ST_Border::Single, "auto", 8u },
        { R"(w:sz="4294967295")", ST_Border::Single, "auto", std::numeric_limits<uint32_t>::max() },
        { R"(w:sz="4294967296")", ST_Border::Single, "auto", 0u },
        { R"(w:sz="-1")", ST_Border::Single, "auto", 0u },
        { R"(w:sz="")", ST_Border::Single, "auto", 0u },
        { R"(w:sz="4.5")", ST_Border::Single, "auto", 0u },
        { R"(w:sz=" 4")", ST_Border::Single, "auto", 0u },
        // Only the w: prefix is understood; other names travel unchanged.
        { R"(x:val="double" w:val="dotted")", ST_Border::Dotted, "auto", {} },
        { R"(w:val="single" w:themeColor="accent1" w:themeTint="99" w:shadow="1" w:frame="0" w:color="&amp;")", ST_Border::Single, "auto", {} },
        { "", ST_Border::Single, "auto", {} },
    };
    for (auto const& c : cases) {
        std::string side = concat({ "<w:top ", c.attributes, "/>" });
        std::string xml = concat({ "<w:tblBorders>", side, "</w:tblBorders>" });
        auto result = read(xml);
        ASSERT_TRUE(result.root) << xml;
        // A value that cannot be understood falls back silently, without a message.
        EXPECT_TRUE(result.messages().empty()) << xml;
        auto const& top = only_side(result);
        EXPECT_EQ(top.line(), c.val) << xml;
        EXPECT_EQ(top.line_color().text(), c.color) << xml;
        EXPECT_EQ(top.width(), c.sz) << xml;
        // Nothing is added or rewritten: the same attributes, the typed ones first in their
        // fixed order, the others after them as read.
        auto again = read(result.written());
        // Writing must be stable: reading the written text and writing it again gives the same
        // text.
        EXPECT_EQ(again.written(), result.written()) << xml;
        EXPECT_EQ(only_side(again).attributes, top.attributes) << xml;
        // Lengths are compared, not texts, because the typed attributes may change places: val,
        // sz, space, color is written as val, color, sz, space. The length still shows an added
        // default or a shortened number, such as "08" turned into "8".
        EXPECT_EQ(result.written().size(), spaced_empty_tags(xml).size()) << xml;
    }
}

TEST(BorderSide, EverySideNameInEveryBorderSet)
{
    struct Case {
        char const* set;
        char const* side;
        Kind kind;
    };
    // The side kinds are shared between the sets: w:left in w:pBdr has the same kind as w:left in
    // w:tblBorders. Code that needs to know which set a side belongs to must look at the parent.
    Case const cases[] = {
        { "w:tblBorders", "w:top", Kind::TblBordersTop },
        { "w:tblBorders", "w:left", Kind::TblBordersLeft },
        { "w:tblBorders", "w:start", Kind::TblBordersStart },
        { "w:tblBorders", "w:bottom", Kind::TblBordersBottom },
        { "w:tblBorders", "w:right", Kind::TblBordersRight },
        { "w:tblBorders", "w:end", Kind::TblBordersEnd },
        { "w:tblBorders", "w:insideH", Kind::InsideH },
        { "w:tblBorders", "w:insideV", Kind::InsideV },
        { "w:tcBorders", "w:start", Kind::TblBordersStart },
        { "w:tcBorders", "w:end", Kind::TblBordersEnd },
        { "w:tcBorders", "w:insideV", Kind::InsideV },
        { "w:pBdr", "w:left", Kind::TblBordersLeft },
        { "w:pgBorders", "w:bottom", Kind::TblBordersBottom },
    };
    for (auto const& c : cases) {
        std::string xml = concat({ "<", c.set, "><", c.side, R"( w:val="thick" w:sz="12" w:space="4" w:color="00FF00" w14:x="y"/></)", c.set, ">" });
        auto result = read(xml);
        ASSERT_TRUE(result.root) << xml;
        // The root has a different type from case to case, so the children are fetched without
        // casting it to one set.
        auto& children = child_list(*result.root);
        ASSERT_EQ(children.size(), 1u) << xml;
        EXPECT_EQ(children[0].kind(), c.kind) << xml;
        auto const* side = as_border_side(children[0]);
        ASSERT_NE(side, nullptr) << xml;
        EXPECT_EQ(side->line(), ST_Border::Thick) << xml;
        EXPECT_EQ(side->width(), 12u) << xml;
        EXPECT_EQ(side->space.value(), 4u) << xml;
        // An attribute outside the typed ones is found by its full name, prefix included.
        EXPECT_EQ(side->attributes.find("w14:x"), "y") << xml;
    }
}

TEST(BorderSide, SettersChangeTheAttributeInPlace)
{
    // The input has sz before val and no color, so the setters must both replace values and add an
    // attribute.
    auto result = read(R"(<w:tblBorders><w:top w:sz="4" w:val="single" w:space="0"/></w:tblBorders>)");
    ASSERT_TRUE(result.root);
    auto* side = as_border_side(child_list(*result.root).at(0));
    ASSERT_NE(side, nullptr);
    side->val.set(ST_Border::Double);
    side->sz.set(EighthPointMeasure { 12 });
    side->color.set(HexColor::from_str("1f2e3d"));
    side->space = Typed<uint32_t>::read("2");
    EXPECT_EQ(side->line(), ST_Border::Double);
    EXPECT_EQ(side->width(), 12u);
    EXPECT_EQ(side->line_color().text(), "1F2E3D");
    EXPECT_EQ(side->space.value(), 2u);
    // The typed attributes are written in their fixed order.
    EXPECT_EQ(result.written(), R"(<w:tblBorders><w:top w:val="double" w:color="1F2E3D" w:sz="12" w:space="2" /></w:tblBorders>)");

    // A word set as text is understood like one read.
    side->val = Typed<ST_Border>::read("wave");
    EXPECT_EQ(side->line(), ST_Border::Wave);
    // "wavy" is no border style: the meaning falls back to single, but the text stays available
    // for writing.
    side->val = Typed<ST_Border>::read("wavy");
    EXPECT_EQ(side->line(), ST_Border::Single);
    EXPECT_EQ(side->val.text(), "wavy");
}

TEST(BorderSide, ContentIsPassedOverAndProblemsAreNoted)
{
    struct Case {
        char const* xml;
        std::vector<std::string> messages;
    };
    // Text, comments and child elements inside a side are dropped without a message, and the side
    // is written as an empty tag. Input that ends early still gives a usable tree; the unclosed
    // tags are reported from the innermost outwards.
    Case const cases[] = {
        { R"(<w:tblBorders><w:top w:val="single">text<!--c--><x:e a="1"/></w:top></w:tblBorders>)", {} },
        { R"(<w:tblBorders><w:top w:val="single"><x:e>t</x:e></w:top></w:tblBorders>)", {} },
        { R"(<w:tblBorders><w:top w:val="single">)", { "expected to see a closing tag for: w:top", "expected to see a closing tag for: w:tblBorders" } },
    };
    for (auto const& c : cases) {
        auto result = read(c.xml);
        ASSERT_TRUE(result.root) << c.xml;
        EXPECT_EQ(result.messages(), c.messages) << c.xml;
        EXPECT_EQ(result.written(), R"(<w:tblBorders><w:top w:val="single" /></w:tblBorders>)") << c.xml;
    }
}
