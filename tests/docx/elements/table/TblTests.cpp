#include "TableTestSupport.h"
#include "support/FailingSinkTarget.h"

#include "docx/core/Descendants.h"
#include "docx/elements/table/Tbl.h"
#include "docx/elements/table/TblGrid.h"
#include "docx/elements/table/TblPr.h"
#include "docx/elements/table/Tc.h"
#include "docx/elements/table/TcPr.h"
#include "docx/elements/table/Tr.h"

using namespace quarvel;
using namespace quarvel::docx;
using namespace quarvel::docx::test;

namespace {

// The block ids of every table, row and cell below `root`, in document order.
std::vector<BlockId> table_block_ids(Element const& root)
{
    std::vector<BlockId> ids;
    auto visit = [&](Element const& element) {
        if (auto const* table = element.as<Tbl>())
            ids.push_back(table->block_id);
        else if (auto const* row = element.as<Tr>())
            ids.push_back(row->block_id);
        else if (auto const* cell = element.as<Tc>())
            ids.push_back(cell->block_id);
    };
    visit(root);
    Descendants walk(*root.children());
    while (auto step = walk.next()) {
        if (step->type == WalkStep::Type::Visit)
            visit(*step->element);
    }
    return ids;
}

}

TEST(Tbl, StructureIsWrittenBackAsRead)
{
    struct Case {
        char const* xml;
        char const* written;
    };
    Case const cases[] = {
        // A table always writes its end tag; nothing is added to it.
        { "<w:tbl/>", "<w:tbl></w:tbl>" },
        { "<w:tbl></w:tbl>", "<w:tbl></w:tbl>" },
        { "<w:tbl><w:tblGrid/><w:tr/></w:tbl>", "<w:tbl><w:tblGrid /><w:tr /></w:tbl>" },
        // Whatever stands among the properties and rows keeps its place.
        { R"(<w:tbl><w:bookmarkStart w:id="1" w:name="x"/><w:tblPr/><w:tblGrid/><w:bookmarkEnd w:id="1"/><w:tr/></w:tbl>)",
            R"(<w:tbl><w:bookmarkStart w:id="1" w:name="x" /><w:tblPr /><w:tblGrid /><w:bookmarkEnd w:id="1" /><w:tr /></w:tbl>)" },
        // Properties read after the rows are written before them.
        { "<w:tbl><w:tr/><w:tblPr/></w:tbl>", "<w:tbl><w:tblPr /><w:tr /></w:tbl>" },
        { "<w:tbl><w:tr/><w:sdt/><w:tblGrid/><w:tr/><w:tblPr/></w:tbl>", "<w:tbl><w:tblPr /><w:tblGrid /><w:tr /><w:sdt><w:sdtContent /></w:sdt><w:tr /></w:tbl>" },
        { "<w:tbl><w:tblPr/><w:tblPr><w:tblW/></w:tblPr></w:tbl>", "<w:tbl><w:tblPr /><w:tblPr><w:tblW /></w:tblPr></w:tbl>" },
        // Text, white space and comments between rows are not kept.
        { "<w:tbl>\n  <w:tr/> text <!-- c --><?pi x?>\n</w:tbl>", "<w:tbl><w:tr /> text </w:tbl>" },
        { R"(<w:tbl xmlns:w="urn:w" a="&amp;&quot;'"><w:tr w14:paraId="1"/></w:tbl>)", R"(<w:tbl xmlns:w="urn:w" a="&amp;&quot;'"><w:tr w14:paraId="1" /></w:tbl>)" },
        { "<w:tbl><w:tbl/><w:p/></w:tbl>", "<w:tbl><w:tbl></w:tbl><w:p></w:p></w:tbl>" },
        { "<w:tbl><w:tr ></w:tr ></w:tbl >", "<w:tbl><w:tr /></w:tbl>" },
        { "<w:tr><w:tc></w:tc><w:tc a=\"1\"/><w:tr/></w:tr>", "<w:tr><w:tc /><w:tc a=\"1\" /><w:tr /></w:tr>" },
        // A cell holding only empty properties is no empty cell; no paragraph is added to it.
        { "<w:tc><w:tcPr/></w:tc>", "<w:tc><w:tcPr /></w:tc>" },
        { "<w:tc><w:p/><w:tbl/><w:tcPr/><w:bookmarkEnd/></w:tc>", "<w:tc><w:tcPr /><w:p></w:p><w:tbl></w:tbl><w:bookmarkEnd /></w:tc>" },
        { "<w:tc><w:tbl/></w:tc>", "<w:tc><w:tbl></w:tbl></w:tc>" },
    };
    for (auto const& c : cases) {
        auto result = read(c.xml);
        ASSERT_TRUE(result.root) << c.xml;
        EXPECT_TRUE(result.messages().empty()) << c.xml;
        EXPECT_EQ(result.written(), c.written) << c.xml;
    }
}

TEST(Tbl, PropertiesInEffectAndTheirKinds)
{
    auto result = read(R"(<w:tbl><w:tblPr><w:tblStyle w:val="A"/></w:tblPr><w:tblGrid><w:gridCol w:w="1"/></w:tblGrid>)"
                       R"(<w:tr><w:tc><w:tcPr><w:tcW w:w="1" w:type="dxa"/></w:tcPr><w:p/></w:tc></w:tr><w:tblPr><w:tblStyle w:val="B"/></w:tblPr></w:tbl>)");
    ASSERT_TRUE(result.root);
    auto* table = result.root->as<Tbl>();
    ASSERT_NE(table, nullptr);
    // A repeated w:tblPr: the last is in effect, both are kept.
    EXPECT_EQ(table->tbl_pr()->tbl_style()->val.text(), "B");
    EXPECT_EQ(table->tbl_grid()->columns().size(), 1u);
    auto rows = children_of<Tr>(*result.root);
    ASSERT_EQ(rows.size(), 1u);
    auto const* cell = rows[0]->children[0].as<Tc>();
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->tc_pr()->tc_w()->width(), 1.0f);
    // A cell tag under another prefix is no cell.
    auto other = read("<w:tr><x:tc/></w:tr>");
    EXPECT_EQ(child_list(*other.root)[0].kind(), Kind::GenericElement);
}

TEST(Tbl, EnsuredPropertiesGoToTheirPlace)
{
    struct Case {
        char const* before;
        bool grid;
        char const* after;
    };
    Case const cases[] = {
        { "<w:tbl><w:tblGrid/><w:tr/></w:tbl>", false, "<w:tbl><w:tblPr /><w:tblGrid /><w:tr /></w:tbl>" },
        { R"(<w:tbl><w:bookmarkStart w:id="0"/><w:tr/></w:tbl>)", false, R"(<w:tbl><w:bookmarkStart w:id="0" /><w:tblPr /><w:tr /></w:tbl>)" },
        { R"(<w:tbl><w:tblPr/><w:tr/><w:bookmarkEnd w:id="0"/><w:tr/></w:tbl>)", true, R"(<w:tbl><w:tblPr /><w:tblGrid /><w:tr /><w:bookmarkEnd w:id="0" /><w:tr /></w:tbl>)" },
        { "<w:tbl><w:sdt/></w:tbl>", true, "<w:tbl><w:tblGrid /><w:sdt><w:sdtContent /></w:sdt></w:tbl>" },
        { "<w:tbl/>", false, "<w:tbl><w:tblPr /></w:tbl>" },
    };
    for (auto const& c : cases) {
        auto result = read(c.before);
        ASSERT_TRUE(result.root) << c.before;
        auto* table = result.root->as<Tbl>();
        if (c.grid)
            table->ensure_tbl_grid();
        else
            table->ensure_tbl_pr();
        EXPECT_EQ(result.written(), c.after) << c.before;
    }
    uint32_t const widths[] = { 2000, 3000 };
    Tbl made = Tbl::make(widths);
    EXPECT_NE(made.block_id, 0u);
    EXPECT_EQ(written(made), R"(<w:tbl><w:tblPr /><w:tblGrid><w:gridCol w:w="2000" /><w:gridCol w:w="3000" /></w:tblGrid></w:tbl>)");
    Tc cell = Tc::make();
    cell.ensure_tc_pr().set_grid_span(2);
    EXPECT_EQ(written(cell), R"(<w:tc><w:tcPr><w:gridSpan w:val="2" /></w:tcPr></w:tc>)");
}

TEST(Tbl, BlockIdsRiseInDocumentOrderAndCopiesDrawNewOnes)
{
    auto result = read("<w:body><w:tbl><w:tr><w:tc><w:p/></w:tc><w:tc/></w:tr><w:tr><w:tc><w:tbl><w:tr><w:tc/></w:tr></w:tbl></w:tc></w:tr></w:tbl>"
                       "<w:tbl><w:tr/></w:tbl></w:body>");
    ASSERT_TRUE(result.root);
    auto ids = table_block_ids(*result.root);
    ASSERT_EQ(ids.size(), 11u);
    for (size_t i = 1; i < ids.size(); ++i)
        EXPECT_LT(ids[i - 1], ids[i]) << i;

    Element const& table = child_list(*result.root)[0];
    Element copy = table.clone();
    auto copied = table_block_ids(copy);
    ASSERT_EQ(copied.size(), 9u);
    for (size_t i = 0; i < copied.size(); ++i) {
        EXPECT_GT(copied[i], ids.back()) << i;
        if (i > 0) {
            EXPECT_LT(copied[i - 1], copied[i]) << i;
        }
    }
    EXPECT_EQ(write_element_to_string(copy), write_element_to_string(table));
}

TEST(Tbl, StructuralProblemsAreNotedAndReadingGoesOn)
{
    struct Case {
        char const* xml;
        std::vector<std::string> messages;
    };
    Case const cases[] = {
        { "<w:body><w:tbl><w:tr><w:tc><w:p/></w:tc></w:tr>",
            { "expected to see a closing tag for: w:tbl", "expected to see a closing tag for: w:body" } },
        { "<w:body><w:tbl><w:tr><w:tc><w:p/>",
            { "expected to see a closing tag for: w:tc", "expected to see a closing tag for: w:tr", "expected to see a closing tag for: w:tbl",
                "expected to see a closing tag for: w:body" } },
        // A nested table closed with the row's name: the reader reports the mismatch, and each
        // enclosing element then ends one end tag early.
        { "<w:body><w:tbl><w:tr><w:tc><w:tbl></w:tr><w:p/></w:tc></w:tr></w:tbl></w:body>",
            { "unexpected end tag: w:tr, expected: w:tbl", "invalid end tag for: w:tbl, got: w:tc", "invalid end tag for: w:tc, got: w:tr",
                "invalid end tag for: w:tr, got: w:tbl", "invalid end tag for: w:tbl, got: w:body", "expected to see a closing tag for: w:body" } },
    };
    for (auto const& c : cases) {
        auto result = read(c.xml);
        ASSERT_TRUE(result.root) << c.xml;
        EXPECT_EQ(result.messages(), c.messages) << c.xml;
    }
}

TEST(Tbl, DeepNestingIsCutOffWithoutCrashing)
{
    std::string xml;
    for (int i = 0; i < 200; ++i)
        xml += "<w:tbl><w:tr><w:tc>";
    for (int i = 0; i < 200; ++i)
        xml += "</w:tc></w:tr></w:tbl>";
    auto result = read(xml);
    ASSERT_TRUE(result.root);
    // The 257th level (a row) is passed over whole; everything above it is kept.
    EXPECT_EQ(result.messages(), std::vector<std::string> { "element nesting deeper than 256 levels, skipped: w:tr" });
    std::string expected;
    for (int i = 0; i < 85; ++i)
        expected += "<w:tbl><w:tr><w:tc>";
    expected += "<w:tbl></w:tbl>";
    for (int i = 0; i < 85; ++i)
        expected += "</w:tc></w:tr></w:tbl>";
    EXPECT_EQ(result.written(), expected);
}

TEST(Tbl, SinkFailureStopsWriting)
{
    auto result = read(R"(<w:tbl><w:tblPr><w:tblW w:w="5000" w:type="pct"/></w:tblPr><w:tr><w:tc><w:p/></w:tc></w:tr></w:tbl>)");
    ASSERT_TRUE(result.root);
    auto target = quarvel::test::FailingSinkTarget::after_bytes(40);
    TextSink sink(target, 1);
    auto status = result.root->write(sink);
    ASSERT_TRUE(status.is_error());
    EXPECT_EQ(status.error().message(), "disk full");
    EXPECT_EQ(result.written().rfind(target.written, 0), 0u);
    EXPECT_LT(target.written.size(), result.written().size());
}
