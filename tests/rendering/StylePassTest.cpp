#include "docx/core/Descendants.h"
#include "docx/core/BlockId.h"
#include "docx/core/Element.h"
#include "docx/core/ShapeRecords.h"
#include "docx/elements/paragraph/P.h"
#include "docx/elements/run/R.h"
#include "docx/elements/run/RPr.h"
#include "docx/elements/sdt/Sdt.h"
#include "docx/elements/table/Tbl.h"
#include "docx/elements/table/Tc.h"
#include "docx/elements/table/Tr.h"
#include "docx/parts/Docx.h"
#include "docx/parts/PartRoot.h"
#include "rendering/StylePass.h"
#include "rendering/framing/FramingFixture.h"

#include <gtest/gtest.h>

using namespace quarvel;
using namespace quarvel::rendering;

namespace {

std::vector<docx::BlockId> block_ids(std::span<docx::Element const> elements)
{
    std::vector<docx::BlockId> ids;
    docx::Descendants walk(elements);
    while (auto step = walk.next()) {
        if (step->type != docx::WalkStep::Type::Visit)
            continue;
        auto const* element = step->element;
        if (auto const* p = element->as<docx::P>())
            ids.push_back(p->block_id);
        else if (auto const* sdt = element->as<docx::Sdt>())
            ids.push_back(sdt->block_id);
        else if (auto const* tbl = element->as<docx::Tbl>())
            ids.push_back(tbl->block_id);
        else if (auto const* tr = element->as<docx::Tr>())
            ids.push_back(tr->block_id);
        else if (auto const* tc = element->as<docx::Tc>())
            ids.push_back(tc->block_id);
    }
    return ids;
}

docx::RPr const* first_run_properties(std::span<docx::Element const> elements)
{
    docx::Descendants walk(elements);
    while (auto step = walk.next()) {
        if (step->type == docx::WalkStep::Type::Visit && step->element->as<docx::R>())
            return step->element->as<docx::R>()->rpr();
    }
    return nullptr;
}

}

TEST(StylePass, TheCopyKeepsTheModelsBlockIdsAndCarriesTheStyles)
{
    quarvel::rendering::test::PackageParts parts;
    parts.styles = "<w:docDefaults><w:rPrDefault><w:rPr><w:sz w:val=\"22\"/></w:rPr></w:rPrDefault></w:docDefaults>"
                   "<w:style w:type=\"paragraph\" w:styleId=\"Strong\"><w:rPr><w:b/></w:rPr></w:style>";
    parts.body = "<w:p><w:pPr><w:pStyle w:val=\"Strong\"/></w:pPr><w:r><w:t>a</w:t></w:r></w:p>"
                 "<w:tbl><w:tr><w:tc><w:p/></w:tc></w:tr></w:tbl><w:sdt><w:sdtContent><w:p/></w:sdtContent></w:sdt>";
    parts.headers = { { "rH", "<w:p><w:r><w:t>h</w:t></w:r></w:p>" } };
    parts.footnotes = "<w:footnote w:id=\"1\"><w:p><w:r><w:t>n</w:t></w:r></w:p></w:footnote>";
    parts.comments = "<w:comment w:id=\"1\"><w:p><w:r><w:t>c</w:t></w:r></w:p></w:comment>";
    docx::Docx document = quarvel::rendering::test::open_package(parts);
    std::string const saved = document.save_to_bytes().release_value();

    Styled styled = StylePass::apply(document);
    auto const ids = block_ids(document.document.body.children);
    ASSERT_EQ(ids.size(), 7u);
    EXPECT_EQ(block_ids(styled.document.document.body.children), ids);
    EXPECT_EQ(block_ids(styled.document.footnotes.children), block_ids(document.footnotes.children));
    EXPECT_EQ(block_ids(docx::as_part_root(*styled.document.header_footer("rH"))->children), block_ids(docx::as_part_root(*document.header_footer("rH"))->children));

    // Runs of the body, a header, a note and a comment carry the document defaults.
    std::vector<docx::ElementList const*> const lists { &styled.document.document.body.children,
        &docx::as_part_root(*styled.document.header_footer("rH"))->children, &styled.document.footnotes.children, &styled.document.comments.children };
    for (auto const* list : lists) {
        auto const* properties = first_run_properties(*list);
        ASSERT_TRUE(properties);
        EXPECT_TRUE(properties->sz());
    }
    EXPECT_TRUE(first_run_properties(styled.document.document.body.children)->b());
    // The model itself is not changed.
    EXPECT_FALSE(first_run_properties(document.document.body.children));
    EXPECT_EQ(document.save_to_bytes().release_value(), saved);
}
