#include "docx/elements/section/PropertyCases.h"

#include "docx/core/GenericElement.h"
#include "docx/core/ShapeRecords.h"
#include "docx/elements/paragraph/P.h"
#include "docx/elements/sdt/Sdt.h"
#include "docx/elements/table/Tbl.h"

using namespace quarvel::docx;
using namespace quarvel::docx::test;

TEST(Sdt, WritesPropertiesEndPropertiesAndContentInOrder)
{
    expect_round_trips({
        // The content is always written, empty when the control holds none.
        { "<w:sdt/>", "<w:sdt><w:sdtContent /></w:sdt>" },
        { "<w:sdt></w:sdt>", "<w:sdt><w:sdtContent /></w:sdt>" },
        { "<w:sdt><w:sdtContent/></w:sdt>", "<w:sdt><w:sdtContent /></w:sdt>" },
        { "<w:sdt>\n  <w:sdtContent> </w:sdtContent>\n</w:sdt>", "<w:sdt><w:sdtContent /></w:sdt>" },
        // Children out of order come back in the schema's order.
        { "<w:sdt><w:sdtContent><w:r/></w:sdtContent><w:sdtEndPr/><w:sdtPr><w:tag w:val=\"t\"/></w:sdtPr></w:sdt>",
            "<w:sdt><w:sdtPr><w:tag w:val=\"t\" /></w:sdtPr><w:sdtEndPr /><w:sdtContent><w:r></w:r></w:sdtContent></w:sdt>" },
        // Attributes of the control and of its content are kept as written.
        { "<w:sdt x:a='1&amp;\"2'><w:sdtContent w:b=\"2\"/></w:sdt>", "<w:sdt x:a=\"1&amp;&quot;2\"><w:sdtContent w:b=\"2\" /></w:sdt>" },
        // Unknown children are kept, after the content; a repeated known one is kept before the
        // later one, which is in effect.
        { "<w:sdt><w:sdtPr/><x:ext a=\"1\"><x:y/></x:ext><w:sdtContent/><w:sdtPr><w:id w:val=\"5\"/></w:sdtPr></w:sdt>",
            "<w:sdt><w:sdtPr /><w:sdtPr><w:id w:val=\"5\" /></w:sdtPr><w:sdtContent /><x:ext a=\"1\"><x:y /></x:ext></w:sdt>" },
        { "<w:sdt><w:sdtEndPr><w:rPr><w:b/></w:rPr></w:sdtEndPr></w:sdt>", "<w:sdt><w:sdtEndPr><w:rPr><w:b /></w:rPr></w:sdtEndPr><w:sdtContent /></w:sdt>" },
        { "<w:sdt><w:sdtContent><w:sdt><w:sdtContent><w:p/></w:sdtContent></w:sdt><w:sectPr/></w:sdtContent></w:sdt>",
            "<w:sdt><w:sdtContent><w:sdt><w:sdtContent><w:p></w:p></w:sdtContent></w:sdt><w:sectPr /></w:sdtContent></w:sdt>" },
        { "<w:sdt><w:sdtContent><w:p/>", "<w:sdt><w:sdtContent><w:p></w:p></w:sdtContent></w:sdt>",
            { "expected to see a closing tag for: w:sdtContent", "expected to see a closing tag for: w:sdt" } },
        { "<w:sdt><w:sdtPr></w:sdt>", "<w:sdt><w:sdtPr /><w:sdtContent /></w:sdt>", { "unexpected end tag: w:sdt, expected: w:sdtPr", "expected to see a closing tag for: w:sdtPr", "expected to see a closing tag for: w:sdt" } },
    });
}

TEST(Sdt, ChildrenAreThoseOfItsContent)
{
    auto result = read("<w:sdt><w:sdtPr><w:alias w:val=\"Party\"/><w:tag w:val=\"a&amp;b\"/><w:sectPr/></w:sdtPr>"
                       "<w:sdtContent><w:p/><w:tbl/><x:ext/></w:sdtContent></w:sdt>");
    auto const* sdt = root_as<Sdt>(result);
    ASSERT_TRUE(sdt);
    auto children = result.root->children();
    ASSERT_TRUE(children);
    ASSERT_EQ(children->size(), sdt->children.size());
    EXPECT_EQ(kinds_of(sdt->children), (std::vector<Kind> { Kind::P, Kind::Tbl, Kind::GenericElement }));
    ASSERT_TRUE(sdt->sdt_pr);
    EXPECT_EQ(sdt->sdt_pr->child_val("w:alias"), "Party");
    EXPECT_EQ(sdt->sdt_pr->child_val("w:tag"), "a&amp;b");
    EXPECT_EQ(sdt->sdt_pr->child_val("w:id"), std::nullopt);
    EXPECT_NE(sdt->sdt_pr->sect_pr(), nullptr);
    EXPECT_FALSE(sdt->sdt_end_pr);
}

TEST(Sdt, DrawsIdsBeforeItsBlocksAndCopiesGetFreshOnes)
{
    auto result = read("<w:sdt><w:sdtContent><w:p/><w:sdt><w:sdtContent><w:p/></w:sdtContent></w:sdt></w:sdtContent></w:sdt>");
    auto const* outer = root_as<Sdt>(result);
    ASSERT_TRUE(outer);
    ASSERT_EQ(outer->children.size(), 2u);
    auto const* first = outer->children[0].as<P>();
    auto const* inner = outer->children[1].as<Sdt>();
    ASSERT_TRUE(first && inner);
    EXPECT_EQ(first->block_id, outer->block_id + 1);
    EXPECT_EQ(inner->block_id, outer->block_id + 2);
    BlockId inner_paragraph = inner->children.at(0).as<P>()->block_id;
    EXPECT_EQ(inner_paragraph, outer->block_id + 3);

    Element copy = result.root->clone();
    auto const* copied = copy.as<Sdt>();
    ASSERT_TRUE(copied);
    EXPECT_GT(copied->block_id, inner_paragraph);
    auto const* copied_inner = copied->children.at(1).as<Sdt>();
    ASSERT_TRUE(copied_inner);
    EXPECT_GT(copied_inner->block_id, copied->block_id);
    EXPECT_GT(copied_inner->children.at(0).as<P>()->block_id, copied_inner->block_id);
    EXPECT_EQ(inner->children.at(0).as<P>()->block_id, inner_paragraph);
    EXPECT_EQ(result.written(), "<w:sdt><w:sdtContent><w:p></w:p><w:sdt><w:sdtContent><w:p></w:p></w:sdtContent></w:sdt></w:sdtContent></w:sdt>");
}

TEST(Sdt, MadeEmptyWritesAnEmptyContent)
{
    Sdt made = Sdt::make();
    Sdt other = Sdt::make();
    EXPECT_EQ(other.block_id, made.block_id + 1);
    Element element = Element::make<Sdt>(std::move(made));
    EXPECT_EQ(write_element_to_string(element), "<w:sdt><w:sdtContent /></w:sdt>");
}

TEST(SdtContent, StandingAloneKeepsEverything)
{
    expect_round_trips({
        { "<w:sdtContent/>", "<w:sdtContent />" },
        { "<w:sdtContent a=\"1\"><w:r/><w:r/><w:sdtContent/></w:sdtContent>", "<w:sdtContent a=\"1\"><w:r></w:r><w:r></w:r><w:sdtContent /></w:sdtContent>" },
        { "<w:sdtEndPr x=\"1\"/>", "<w:sdtEndPr x=\"1\" />" },
    });
}
