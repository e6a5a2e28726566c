/*
 * Reads column grids and grid changes, checks the widths and columns they give, and compares the
 * written text with what is expected. A column's width is an unsigned number worked out from its
 * attribute, and the source spelling is written back unless the width is set. A grid also puts its
 * children in order, so some expected texts differ from their input. Later cases cover columns
 * outside a grid and input that ends too early.
 */
#include "TableTestSupport.h"

#include "docx/elements/table/TblGrid.h"
#include "docx/elements/table/TblGrid.h"
#include "docx/elements/table/TblGrid.h"
#include "docx/elements/table/TblPr.h"

using namespace quarvel::docx;
using namespace quarvel::docx::test;

TEST(TblGrid, ColumnWidthsAndColumnsKeptAsWritten)
{
    struct Case {
        char const* column;
        uint32_t w;
    };
    // A plus sign and leading zeros are accepted, and 1in gives 1440. 4294967295 is the largest
    // value of 32 bits; one more gives 0 and does not wrap round. A minus sign, a fraction, an
    // empty value or a character reference gives 0 too.
    Case const cases[] = {
        { R"(<w:gridCol w:w="2880"/>)", 2880 },
        { R"(<w:gridCol w:w="+2880"/>)", 2880 },
        { R"(<w:gridCol w:w="007"/>)", 7 },
        { R"(<w:gridCol w:w="4294967295"/>)", 4294967295u },
        { R"(<w:gridCol w:w="1in"/>)", 1440 },
        // What does not read is 0 for layout and comes back as written.
        { R"(<w:gridCol w:w="4294967296"/>)", 0 },
        { R"(<w:gridCol w:w="-5"/>)", 0 },
        { R"(<w:gridCol w:w="12.5"/>)", 0 },
        { R"(<w:gridCol w:w=""/>)", 0 },
        { R"(<w:gridCol w:w="2&#48;"/>)", 0 },
        { R"(<w:gridCol/>)", 0 },
        { R"(<w:gridCol w:w="100" w14:x="y"/>)", 100 },
    };
    for (auto const& c : cases) {
        std::string xml = concat({ "<w:tblGrid>", c.column, "</w:tblGrid>" });
        auto result = read(xml);
        ASSERT_TRUE(result.root) << xml;
        auto const* grid = result.root->as<TblGrid>();
        ASSERT_NE(grid, nullptr) << xml;
        // A column whose width is missing or unreadable still counts as a column; dropping it
        // would shift those after it.
        ASSERT_EQ(grid->columns().size(), 1u) << xml;
        EXPECT_EQ(grid->columns()[0]->width(), c.w) << xml;
        EXPECT_EQ(result.written(), spaced_empty_tags(xml)) << xml;
    }
}

TEST(TblGrid, ShapesOfAGrid)
{
    struct Case {
        char const* xml;
        size_t columns;
        char const* written;
    };
    // Whitespace between columns is not kept, and content inside a column is dropped. An unknown
    // element or a nested grid stays as a child.
    Case const cases[] = {
        { "<w:tblGrid/>", 0, "<w:tblGrid />" },
        { "<w:tblGrid></w:tblGrid>", 0, "<w:tblGrid />" },
        { "<w:tblGrid>\n  <w:gridCol w:w=\"2000\"/>\n  <w:gridCol w:w=\"3000\"/> <w:gridCol w:w=\"1500\"/>\n</w:tblGrid>", 3,
            R"(<w:tblGrid><w:gridCol w:w="2000" /><w:gridCol w:w="3000" /><w:gridCol w:w="1500" /></w:tblGrid>)" },
        { R"(<w:tblGrid w:a="1"><x:foo b="2"/><w:gridCol w:w="1"/></w:tblGrid>)", 1, R"(<w:tblGrid w:a="1"><x:foo b="2" /><w:gridCol w:w="1" /></w:tblGrid>)" },
        // The columns come first, as the schema has them.
        { R"(<w:tblGrid><w:gridCol w:w="1"/><w:tblGridChange w:id="0"><w:tblGrid/></w:tblGridChange><w:gridCol w:w="2"/></w:tblGrid>)", 2,
            R"(<w:tblGrid><w:gridCol w:w="1" /><w:gridCol w:w="2" /><w:tblGridChange w:id="0"><w:tblGrid /></w:tblGridChange></w:tblGrid>)" },
        { R"(<w:tblGrid><w:gridCol w:w="1"><x:e/></w:gridCol><w:tblGrid/></w:tblGrid>)", 1, R"(<w:tblGrid><w:gridCol w:w="1" /><w:tblGrid /></w:tblGrid>)" },
    };
    for (auto const& c : cases) {
        auto result = read(c.xml);
        ASSERT_TRUE(result.root) << c.xml;
        EXPECT_TRUE(result.messages().empty()) << c.xml;
        // Only the grid's own columns count. In the case with a w:tblGridChange they are the ones
        // on both sides of it, giving 2.
        EXPECT_EQ(result.root->as<TblGrid>()->columns().size(), c.columns) << c.xml;
        EXPECT_EQ(result.written(), c.written) << c.xml;
    }
    uint32_t const widths[] = { 4320, 4320 };
    // A grid made from a list of widths gets one column for each entry, in order, equal widths
    // included.
    EXPECT_EQ(written(TblGrid::make(widths)), R"(<w:tblGrid><w:gridCol w:w="4320" /><w:gridCol w:w="4320" /></w:tblGrid>)");
}

TEST(TblGrid, SetWidthKeepsWhatElseTheColumnHolds)
{
    auto result = read(R"(<w:tblGrid><w:gridCol w:w="1"/><w:gridCol w14:x="y" w:w="+2"/><w:gridCol/></w:tblGrid>)");
    ASSERT_TRUE(result.root);
    // Every child of this grid is a column, so the result of as<GridCol>() is used without a
    // check; a child of another kind would need one.
    for (auto& child : result.root->as<TblGrid>()->children)
        child.as<GridCol>()->w.set(TwipsMeasure { 720 });
    // The width is held apart from the other attributes, so the list has only w14:x. That is also
    // why w:w is written first below, although this column had it second.
    EXPECT_EQ(result.root->as<TblGrid>()->columns()[1]->attributes.list(), (Attributes { { "w14:x", "y" } }));
    EXPECT_EQ(result.written(), R"(<w:tblGrid><w:gridCol w:w="720" /><w:gridCol w:w="720" w14:x="y" /><w:gridCol w:w="720" /></w:tblGrid>)");
}

TEST(TblGrid, GridChangeKeepsItsIdAndPreviousGrid)
{
    struct Case {
        char const* xml;
        char const* written;
        // Kept as text and optional, so a change without w:id is told apart from one whose id is
        // empty.
        std::optional<std::string_view> id;
        size_t previous_columns;
    };
    // When a change holds two grids, the last one is the previous grid: the third case has one
    // column in the first and none in the second, so 0 is expected. Both are still written. An
    // empty change is written with separate start and end tags, unlike an empty grid.
    Case const cases[] = {
        { R"(<w:tblGridChange w:id="3"><w:tblGrid><w:gridCol w:w="5000"/></w:tblGrid></w:tblGridChange>)",
            R"(<w:tblGridChange w:id="3"><w:tblGrid><w:gridCol w:w="5000" /></w:tblGrid></w:tblGridChange>)", "3", 1 },
        { "<w:tblGridChange/>", "<w:tblGridChange></w:tblGridChange>", {}, 0 },
        { R"(<w:tblGridChange w:id="1"><w:tblGrid><w:gridCol w:w="1"/></w:tblGrid><x:e/><w:tblGrid/></w:tblGridChange>)",
            R"(<w:tblGridChange w:id="1"><w:tblGrid><w:gridCol w:w="1" /></w:tblGrid><x:e /><w:tblGrid /></w:tblGridChange>)", "1", 0 },
    };
    for (auto const& c : cases) {
        auto result = read(c.xml);
        ASSERT_TRUE(result.root) << c.xml;
        auto const* change = result.root->as<TblGridChange>();
        ASSERT_NE(change, nullptr) << c.xml;
        EXPECT_EQ(change->id(), c.id) << c.xml;
        // With no grid inside the change the pointer is null, which is counted as 0 columns.
        EXPECT_EQ(change->grid() ? change->grid()->columns().size() : 0u, c.previous_columns) << c.xml;
        EXPECT_EQ(result.written(), c.written) << c.xml;
    }
}

TEST(TblGrid, AColumnOutsideAGridIsAnElementOfItsOwn)
{
    auto result = read(R"(<w:tblPr><w:gridCol w:w="+5" a="b"/></w:tblPr>)");
    ASSERT_TRUE(result.root);
    auto columns = children_of<GridCol>(*result.root);
    ASSERT_EQ(columns.size(), 1u);
    // The number is understood here just as within a grid, and +5 is still written with its sign.
    EXPECT_EQ(columns[0]->width(), 5u);
    EXPECT_EQ(result.written(), R"(<w:tblPr><w:gridCol w:w="+5" a="b" /></w:tblPr>)");
}

TEST(TblGrid, TruncatedGridKeepsItsColumns)
{
    auto result = read(R"(<w:tblGrid><w:gridCol w:w="1"/><w:gridCol w:w="2"/>)");
    ASSERT_TRUE(result.root);
    EXPECT_EQ(result.messages(), std::vector<std::string> { "expected to see a closing tag for: w:tblGrid" });
    // The missing end tag is reported, but the columns read before the input ran out are kept.
    EXPECT_EQ(result.root->as<TblGrid>()->columns().size(), 2u);
}
