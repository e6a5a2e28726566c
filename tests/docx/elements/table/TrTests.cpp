#include "TableTestSupport.h"

#include "docx/elements/table/TblPr.h"
#include "docx/elements/table/Tc.h"
#include "docx/elements/table/Tr.h"
#include "docx/elements/table/TrPr.h"

using namespace quarvel::docx;
using namespace quarvel::docx::test;

TEST(TrHeight, HeightAndRule)
{
    struct Case {
        char const* attributes;
        std::optional<uint32_t> val;
        std::optional<ST_LineSpacingRule> rule;
    };
    Case const cases[] = {
        { R"(w:val="400" w:hRule="exact")", 400u, ST_LineSpacingRule::Exact },
        { R"(w:val="567" w:hRule="atLeast")", 567u, ST_LineSpacingRule::AtLeast },
        { R"(w:val="728")", 728u, {} },
        { R"(w:hRule="auto")", {}, ST_LineSpacingRule::Auto },
        { R"(w:val="+400")", 400u, {} },
        { R"(w:val="1in")", 1440u, {} },
        // What does not read is 0 (or auto) for layout and is written back as it was.
        { R"(w:val="-5" w:hRule="AtLeast")", 0u, ST_LineSpacingRule::Auto },
        { R"(w:val="" w:hRule="")", 0u, ST_LineSpacingRule::Auto },
        { R"(w:val="4294967296")", 0u, {} },
        { R"(w:val="400" w14:x="y")", 400u, {} },
        { "", {}, {} },
    };
    for (auto const& c : cases) {
        std::string xml = concat({ "<w:trPr><w:trHeight ", c.attributes, "/></w:trPr>" });
        auto result = read(xml);
        ASSERT_TRUE(result.root) << xml;
        auto const* height = result.root->as<TrPr>()->tr_height();
        ASSERT_NE(height, nullptr) << xml;
        EXPECT_EQ(height->height(), c.val) << xml;
        EXPECT_EQ(height->rule(), c.rule) << xml;
        EXPECT_EQ(result.written(), spaced_empty_tags(xml)) << xml;
    }
}

TEST(TrPr, KeepsEveryRowPropertyAndPlacesTheHeight)
{
    struct Case {
        char const* before;
        char const* after;
    };
    Case const cases[] = {
        // The row properties are a choice in any order: a new height comes after them, before
        // the revision marks.
        { "<w:trPr><w:tblHeader/><w:cantSplit/></w:trPr>", R"(<w:trPr><w:tblHeader /><w:cantSplit /><w:trHeight w:val="567" w:hRule="atLeast" /></w:trPr>)" },
        { "<w:trPr><w:jc/><w:gridBefore w:val=\"1\"/><w:ins/><w:trPrChange/></w:trPr>",
            R"(<w:trPr><w:jc /><w:gridBefore w:val="1" /><w:trHeight w:val="567" w:hRule="atLeast" /><w:ins /><w:trPrChange /></w:trPr>)" },
        { R"(<w:trPr><w:trHeight w:val="1" w14:x="y"/><w:cantSplit/></w:trPr>)", R"(<w:trPr><w:trHeight w:val="567" w:hRule="atLeast" /><w:cantSplit /></w:trPr>)" },
        { "<w:trPr/>", R"(<w:trPr><w:trHeight w:val="567" w:hRule="atLeast" /></w:trPr>)" },
    };
    for (auto const& c : cases) {
        auto result = read(c.before);
        ASSERT_TRUE(result.root) << c.before;
        // Read and written as it stands.
        EXPECT_EQ(result.written(), spaced_empty_tags(c.before)) << c.before;
        result.root->as<TrPr>()->set_tr_height(TrHeight::make(567, ST_LineSpacingRule::AtLeast));
        EXPECT_EQ(result.written(), c.after) << c.before;
    }
    auto heights = read(R"(<w:trPr><w:trHeight w:val="400" w:hRule="exact"/><w:trHeight w:val="600"/></w:trPr>)");
    ASSERT_TRUE(heights.root);
    EXPECT_EQ(heights.root->as<TrPr>()->tr_height()->height(), 600u);
    EXPECT_EQ(heights.root->as<TrPr>()->tr_height()->rule(), std::nullopt);
}

TEST(Tr, PropertyExceptionsStayBeforeTheProperties)
{
    char const* xml = R"(<w:tr w:rsidR="00CA40B8" w14:paraId="13615F00"><w:tblPrEx><w:tblBorders><w:top w:val="nil"/></w:tblBorders></w:tblPrEx>)"
                      R"(<w:trPr><w:jc w:val="center"/></w:trPr><w:tc><w:p/></w:tc><w:bookmarkStart w:id="0" w:name="a"/><w:tc/></w:tr>)";
    auto result = read(xml);
    ASSERT_TRUE(result.root);
    EXPECT_TRUE(result.messages().empty());
    auto* row = result.root->as<Tr>();
    ASSERT_NE(row, nullptr);
    ASSERT_NE(row->tbl_pr_ex(), nullptr);
    ASSERT_NE(row->tr_pr(), nullptr);
    EXPECT_EQ(children_of<Tc>(*result.root).size(), 2u);
    EXPECT_EQ(row->attributes.list(), (Attributes { { "w:rsidR", "00CA40B8" }, { "w14:paraId", "13615F00" } }));
    EXPECT_EQ(result.written(), R"(<w:tr w:rsidR="00CA40B8" w14:paraId="13615F00"><w:tblPrEx><w:tblBorders><w:top w:val="nil" /></w:tblBorders></w:tblPrEx>)"
                                R"(<w:trPr><w:jc w:val="center" /></w:trPr><w:tc><w:p></w:p></w:tc><w:bookmarkStart w:id="0" w:name="a" /><w:tc /></w:tr>)");
}

TEST(Tr, PropertyExceptionsReadAfterThePropertiesAreWrittenBeforeThem)
{
    auto result = read(R"(<w:tr><w:tc/><w:trPr><w:cantSplit/></w:trPr><w:bookmarkStart w:id="0"/><w:tblPrEx/><w:tc/></w:tr>)");
    ASSERT_TRUE(result.root);
    EXPECT_EQ(result.written(), R"(<w:tr><w:tblPrEx /><w:trPr><w:cantSplit /></w:trPr><w:tc /><w:bookmarkStart w:id="0" /><w:tc /></w:tr>)");
}

TEST(Tr, EnsuredPropertiesGoToTheirPlace)
{
    struct Case {
        char const* before;
        bool exceptions;
        char const* after;
    };
    Case const cases[] = {
        { "<w:tr><w:tc/></w:tr>", false, "<w:tr><w:trPr /><w:tc /></w:tr>" },
        { "<w:tr><w:tblPrEx/><w:tc/></w:tr>", false, "<w:tr><w:tblPrEx /><w:trPr /><w:tc /></w:tr>" },
        { "<w:tr><w:trPr/><w:tc/></w:tr>", true, "<w:tr><w:tblPrEx /><w:trPr /><w:tc /></w:tr>" },
        { "<w:tr/>", true, "<w:tr><w:tblPrEx /></w:tr>" },
        { R"(<w:tr><w:trPr w:a="1"/></w:tr>)", false, R"(<w:tr><w:trPr w:a="1" /></w:tr>)" },
    };
    for (auto const& c : cases) {
        auto result = read(c.before);
        ASSERT_TRUE(result.root) << c.before;
        auto* row = result.root->as<Tr>();
        if (c.exceptions)
            row->ensure_tbl_pr_ex();
        else
            row->ensure_tr_pr();
        EXPECT_EQ(result.written(), c.after) << c.before;
    }
}
