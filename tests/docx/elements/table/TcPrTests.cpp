#include "TableTestSupport.h"

#include "docx/core/ShapeRecords.h"
#include "docx/core/ShapeRecords.h"
#include "docx/elements/table/TcPr.h"

using namespace quarvel::docx;
using namespace quarvel::docx::test;

TEST(TcPr, TypedPropertiesOfAWordCell)
{
    char const* xml = R"(<w:tcPr><w:cnfStyle w:val="001000000000"/><w:tcW w:w="6487" w:type="dxa"/><w:gridSpan w:val="2"/><w:vMerge w:val="restart"/>)"
                      R"(<w:tcBorders><w:top w:val="single" w:color="auto" w:sz="4" w:space="0"/><w:tl2br w:val="single"/></w:tcBorders>)"
                      R"(<w:shd w:val="clear" w:color="auto" w:fill="A6A6A6" w:themeFill="background1" w:themeFillShade="A6"/><w:noWrap/>)"
                      R"(<w:tcMar><w:left w:w="0" w:type="dxa"/></w:tcMar><w:textDirection w:val="btLr"/><w:vAlign w:val="center"/><w:hideMark/></w:tcPr>)";
    auto result = read(xml);
    ASSERT_TRUE(result.root);
    EXPECT_TRUE(result.messages().empty());
    auto const* properties = result.root->as<TcPr>();
    ASSERT_NE(properties, nullptr);
    EXPECT_EQ(properties->tc_w()->width(), 6487.0f);
    EXPECT_EQ(properties->grid_span()->val.value_or(0), 2);
    EXPECT_EQ(properties->v_merge(), CellMerge::Restart);
    EXPECT_EQ(properties->h_merge(), CellMerge::None);
    EXPECT_EQ(properties->tc_borders()->side(Kind::TblBordersTop)->width(), 4u);
    EXPECT_EQ(properties->tc_mar()->side(Kind::TblCellMarLeft)->width(), 0.0f);
    EXPECT_EQ(properties->v_align()->val.value(), ST_VerticalJc::Center);
    EXPECT_NE(last_named(properties->children, "w:shd"), nullptr);
    EXPECT_EQ(result.written(), spaced_empty_tags(xml));
}

TEST(TcPr, VerticalAlignmentValues)
{
    struct Case {
        char const* element;
        std::optional<ST_VerticalJc> value;
    };
    Case const cases[] = {
        { R"(<w:vAlign w:val="top"/>)", ST_VerticalJc::Top },
        { R"(<w:vAlign w:val="center"/>)", ST_VerticalJc::Center },
        { R"(<w:vAlign w:val="bottom"/>)", ST_VerticalJc::Bottom },
        { R"(<w:vAlign w:val="both"/>)", ST_VerticalJc::Both },
        { R"(<w:vAlign w:val="middle"/>)", ST_VerticalJc::Top },
        { R"(<w:vAlign w:val="Center"/>)", ST_VerticalJc::Top },
        { R"(<w:vAlign w:val=""/>)", ST_VerticalJc::Top },
        { R"(<w:vAlign/>)", {} },
        { R"(<w:vAlign x:y="z"/>)", {} },
    };
    for (auto const& c : cases) {
        std::string xml = concat({ "<w:tcPr>", c.element, "</w:tcPr>" });
        auto result = read(xml);
        ASSERT_TRUE(result.root) << xml;
        ASSERT_NE(result.root->as<TcPr>()->v_align(), nullptr) << xml;
        auto const& val = result.root->as<TcPr>()->v_align()->val;
        // A word that is no alignment reads as top.
        EXPECT_EQ(val.present() ? std::optional(val.value_or(ST_VerticalJc::Top)) : std::nullopt, c.value) << xml;
        EXPECT_EQ(result.written(), spaced_empty_tags(xml)) << xml;
    }
}

TEST(TcPr, GridSpanValues)
{
    struct Case {
        char const* element;
        int64_t value;
    };
    Case const cases[] = {
        { R"(<w:gridSpan w:val="3"/>)", 3 },
        { R"(<w:gridSpan w:val="+3"/>)", 3 },
        { R"(<w:gridSpan w:val="-2"/>)", -2 },
        { R"(<w:gridSpan w:val="0"/>)", 0 },
        { R"(<w:gridSpan w:val=""/>)", 0 },
        { R"(<w:gridSpan w:val="2.5"/>)", 0 },
        { R"(<w:gridSpan w:val="two"/>)", 0 },
        { R"(<w:gridSpan w:val="99999999999999999999"/>)", 0 },
        { R"(<w:gridSpan/>)", 0 },
    };
    for (auto const& c : cases) {
        std::string xml = concat({ "<w:tcPr>", c.element, "</w:tcPr>" });
        auto result = read(xml);
        ASSERT_TRUE(result.root) << xml;
        EXPECT_EQ(result.root->as<TcPr>()->grid_span()->val.value_or(0), c.value) << xml;
        // The model keeps what the file says; layout clamps.
        EXPECT_EQ(result.written(), spaced_empty_tags(xml)) << xml;
    }
}

TEST(TcPr, MergeMarks)
{
    struct Case {
        char const* children;
        CellMerge vertical;
        CellMerge horizontal;
    };
    Case const cases[] = {
        { "", CellMerge::None, CellMerge::None },
        { "<w:vMerge/>", CellMerge::Continue, CellMerge::None },
        { R"(<w:vMerge w:val="continue"/>)", CellMerge::Continue, CellMerge::None },
        { R"(<w:vMerge w:val="restart"/>)", CellMerge::Restart, CellMerge::None },
        { R"(<w:hMerge w:val="restart"/><w:vMerge w:val="Restart"/>)", CellMerge::Continue, CellMerge::Restart },
    };
    for (auto const& c : cases) {
        std::string xml = concat({ "<w:tcPr>", c.children, "</w:tcPr>" });
        auto result = read(xml);
        ASSERT_TRUE(result.root) << xml;
        EXPECT_EQ(result.root->as<TcPr>()->v_merge(), c.vertical) << xml;
        EXPECT_EQ(result.root->as<TcPr>()->h_merge(), c.horizontal) << xml;
    }
}

TEST(TcPr, PropertiesAreInTheSchemaOrder)
{
    struct Case {
        char const* before;
        void (*edit)(TcPr&);
        char const* after;
    };
    Case const cases[] = {
        // Read out of order, written in order.
        { "<w:tcPr><w:vAlign/><w:vMerge/><w:tcW/></w:tcPr>", [](TcPr&) {}, "<w:tcPr><w:tcW /><w:vMerge /><w:vAlign /></w:tcPr>" },
        { "<w:tcPr><w:hideMark/><w:cellMerge/><w:shd/><w:tcPrChange/><w:cnfStyle/></w:tcPr>", [](TcPr&) {},
            "<w:tcPr><w:cnfStyle /><w:shd /><w:hideMark /><w:cellMerge /><w:tcPrChange /></w:tcPr>" },
        { "<w:tcPr><w:vMerge/><w:vAlign/></w:tcPr>", [](TcPr& p) { p.set_tc_w(TableWidth::make(2214, ST_TblWidth::Dxa)); },
            R"(<w:tcPr><w:tcW w:w="2214" w:type="dxa" /><w:vMerge /><w:vAlign /></w:tcPr>)" },
        { "<w:tcPr><w:cnfStyle/><w:tcW/><w:vMerge/></w:tcPr>", [](TcPr& p) { p.set_grid_span(2); },
            R"(<w:tcPr><w:cnfStyle /><w:tcW /><w:gridSpan w:val="2" /><w:vMerge /></w:tcPr>)" },
        { "<w:tcPr><w:vMerge/><w:shd/></w:tcPr>", [](TcPr& p) { p.ensure_tc_borders().set_side(Kind::TblBordersTop, BorderSide {}); },
            "<w:tcPr><w:vMerge /><w:tcBorders><w:top /></w:tcBorders><w:shd /></w:tcPr>" },
        { "<w:tcPr><w:noWrap/><w:vAlign/></w:tcPr>", [](TcPr& p) { p.ensure_tc_mar(); }, "<w:tcPr><w:noWrap /><w:tcMar /><w:vAlign /></w:tcPr>" },
        { R"(<w:tcPr><w:vAlign w:val="top" w:x="1"/><w:hideMark/></w:tcPr>)", [](TcPr& p) { p.set_v_align(ST_VerticalJc::Bottom); },
            R"(<w:tcPr><w:vAlign w:val="bottom" /><w:hideMark /></w:tcPr>)" },
        { "<w:tcPr><w:textDirection/><w:tcPrChange/></w:tcPr>", [](TcPr& p) { p.set_v_align(ST_VerticalJc::Center); },
            R"(<w:tcPr><w:textDirection /><w:vAlign w:val="center" /><w:tcPrChange /></w:tcPr>)" },
    };
    for (auto const& c : cases) {
        auto result = read(c.before);
        ASSERT_TRUE(result.root) << c.before;
        c.edit(*result.root->as<TcPr>());
        EXPECT_EQ(result.written(), c.after) << c.before;
    }
}

TEST(TcPr, EmptyFormsAndRepeats)
{
    struct Case {
        char const* xml;
        char const* written;
    };
    Case const cases[] = {
        { "<w:tcPr/>", "<w:tcPr />" },
        { "<w:tcPr></w:tcPr>", "<w:tcPr />" },
        { R"(<w:tcPr w:a="&amp;"/>)", R"(<w:tcPr w:a="&amp;" />)" },
        { R"(<w:tcPr><w:shd w:fill="1"/><w:shd w:fill="2"/></w:tcPr>)", R"(<w:tcPr><w:shd w:fill="1" /><w:shd w:fill="2" /></w:tcPr>)" },
    };
    for (auto const& c : cases) {
        auto result = read(c.xml);
        ASSERT_TRUE(result.root) << c.xml;
        EXPECT_EQ(result.written(), c.written) << c.xml;
    }
}
