/*
 * Builds small packages in memory, styles them with StylePass::apply and compares the styled copy
 * with the model it came from. Styled holds the copy; resolved run and paragraph properties hang
 * on its elements as shared records, so comparing those pointers shows which elements share. Edits
 * go to the model and reach the copy only through restyle_block, one block at a time. One test
 * runs a whole layout first, then uses StyledBody to style again the paragraphs whose content was
 * let go. The helpers in the unnamed namespaces read ids, runs and paragraphs from either
 * document.
 */
#include "docx/core/Descendants.h"
#include "docx/core/BlockId.h"
#include "docx/core/Element.h"
#include "docx/core/PartReader.h"
#include "docx/core/SharedProperties.h"
#include "docx/core/ShapeRecords.h"
#include "docx/elements/paragraph/P.h"
#include "docx/elements/run/R.h"
#include "docx/elements/run/RPr.h"
#include "docx/elements/run/T.h"
#include "docx/elements/sdt/Sdt.h"
#include "docx/elements/table/Tbl.h"
#include "docx/elements/table/Tc.h"
#include "docx/elements/table/Tr.h"
#include "docx/parts/Docx.h"
#include "docx/parts/PartRoot.h"
#include "docx/style/StylePass.h"
#include "rendering/DocumentLayout.h"
#include "rendering/LayoutContext.h"
#include "rendering/RenderingFixtures.h"
#include "rendering/StylePass.h"
#include "rendering/framing/FramingFixture.h"

#include <gtest/gtest.h>

#include <set>

using namespace quarvel;
using namespace quarvel::rendering;

namespace {

// Collects ids in walk order, nested blocks included, so two equal lists mean the same blocks in
// the same order and not just the same set.
std::vector<docx::BlockId> block_ids(std::span<docx::Element const> elements)
{
    std::vector<docx::BlockId> ids;
    docx::Descendants walk(elements);
    while (auto step = walk.next()) {
        // Steps of any other type are passed over, so an element's id is taken on its visit alone.
        if (step->type != docx::WalkStep::Type::Visit)
            continue;
        auto const* element = step->element;
        // Runs, texts and other elements that match none of these types add nothing to the list.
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

// Returns at the first run the walk visits, whatever it holds. Null therefore means either that
// there is no run or that the first run has no properties; later runs are not tried.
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

// The body gives seven ids in this order: the paragraph, the table, its row, its cell, the cell's
// paragraph, the sdt and the paragraph inside it. The count is asserted first so that two empty
// lists cannot pass as equal.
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
    // Taken before the pass runs. Comparing these bytes with a second save at the end catches a
    // change anywhere in the model, also in parts the other checks don't look at.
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
        // Without properties of its own in the source, each of these runs can get a size only from
        // the docDefaults.
        auto const* properties = first_run_properties(*list);
        ASSERT_TRUE(properties);
        EXPECT_TRUE(properties->sz());
    }
    // Bold comes from the paragraph's style, so the same run has to carry both the defaults and
    // the style.
    EXPECT_TRUE(first_run_properties(styled.document.document.body.children)->b());
    // The model itself is not changed.
    EXPECT_FALSE(first_run_properties(document.document.body.children));
    EXPECT_EQ(document.save_to_bytes().release_value(), saved);
}

namespace {

// Both indices must name what is expected: a top-level paragraph and a run directly in it. The
// results of as() are dereferenced unchecked, so the table at index 4 of the sharing test cannot
// be asked for here.
docx::R const& styled_run_at(docx::Docx const& document, size_t paragraph, size_t run)
{
    return *document.document.body.children[paragraph].as<docx::P>()->children[run].as<docx::R>();
}

docx::P const& styled_paragraph_at(docx::Docx const& document, size_t paragraph)
{
    return *document.document.body.children[paragraph].as<docx::P>();
}

}

// Sharing is tested on three points: which elements get the same record, whether the result still
// writes out like an unshared pass, and whether restyling one block leaves the records of other
// runs alone.
TEST(StylePass, StyledRunsAndParagraphsOfEqualPropertiesShareOneCopyAndStyleAsWithoutSharing)
{
    quarvel::rendering::test::PackageParts parts;
    parts.styles = "<w:docDefaults><w:rPrDefault><w:rPr><w:sz w:val=\"22\"/></w:rPr></w:rPrDefault></w:docDefaults>"
                   "<w:style w:type=\"paragraph\" w:styleId=\"Strong\"><w:rPr><w:b/></w:rPr></w:style>";
    parts.body = "<w:p><w:r><w:t>a</w:t></w:r><w:r><w:t>b</w:t></w:r></w:p>"
                 "<w:p><w:r><w:rPr><w:i/></w:rPr><w:t>c</w:t></w:r><w:r><w:t>d</w:t></w:r></w:p>"
                 "<w:p><w:pPr><w:pStyle w:val=\"Strong\"/></w:pPr><w:r><w:t>e</w:t></w:r></w:p>"
                 "<w:p><w:r><w:rPr><w:sz w:val=\"22\"/></w:rPr><w:t>f</w:t></w:r></w:p>"
                 "<w:tbl><w:tr><w:tc><w:p><w:r><w:t>g</w:t></w:r></w:p></w:tc></w:tr></w:tbl>";
    docx::Docx document = quarvel::rendering::test::open_package(parts);
    Styled styled = StylePass::apply(document);
    // A reference into styled, not a snapshot: after restyle_block below, the same name shows the
    // replaced block.
    auto const& copy = styled.document;

    // Each case names two runs by paragraph and run index. Run 3.0 states size 22 itself and run
    // 0.0 gets 22 from the defaults, so both resolve to the same values and share. Run 1.0 adds
    // italic and run 2.0 gets bold from Strong, so those two differ from 0.0 and from each other.
    struct Case {
        size_t paragraph;
        size_t run;
        size_t other_paragraph;
        size_t other_run;
        bool shared;
    };
    // Equal own properties in the same place, none and the defaults' own value, alike;
    // another own value or another paragraph style, apart.
    Case const cases[] = {
        { 0, 0, 0, 1, true },
        { 0, 0, 1, 1, true },
        { 0, 0, 3, 0, true },
        { 0, 0, 1, 0, false },
        { 0, 0, 2, 0, false },
        { 1, 0, 2, 0, false },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(std::to_string(c.paragraph) + "." + std::to_string(c.run) + " / " + std::to_string(c.other_paragraph) + "." + std::to_string(c.other_run));
        auto const& a = styled_run_at(copy, c.paragraph, c.run);
        auto const& b = styled_run_at(copy, c.other_paragraph, c.other_run);
        // Two null records would compare equal and pass as shared, so both must exist before they
        // are compared.
        ASSERT_TRUE(a.shared_rpr() && b.shared_rpr());
        EXPECT_EQ(a.shared_rpr() == b.shared_rpr(), c.shared);
    }
    // Paragraphs 0 and 1 share although their runs differ: the paragraph record is compared apart
    // from the run records.
    EXPECT_EQ(styled_paragraph_at(copy, 0).shared_ppr(), styled_paragraph_at(copy, 1).shared_ppr());
    EXPECT_NE(styled_paragraph_at(copy, 0).shared_ppr(), styled_paragraph_at(copy, 2).shared_ppr());
    EXPECT_TRUE(styled_run_at(copy, 2, 0).rpr()->b());
    EXPECT_TRUE(styled_run_at(copy, 1, 0).rpr()->i());

    // The same properties as a pass in which each holds its own.
    docx::Docx plain = document.clone();
    // This pass works in place on the clone's own elements, which leaves the model free for the
    // edit further down.
    docx::StylePass(plain).apply(plain.document.body.children);
    ASSERT_EQ(plain.document.body.children.size(), copy.document.body.children.size());
    // Comparing whole blocks as text also covers the table, whose nested run g is in none of the
    // cases above.
    for (size_t i = 0; i < plain.document.body.children.size(); ++i)
        EXPECT_EQ(docx::write_element_to_string(copy.document.body.children[i]), docx::write_element_to_string(plain.document.body.children[i]));
    EXPECT_FALSE(std::as_const(plain).document.body.children[0].as<docx::P>()->children[0].as<docx::R>()->shared_rpr());

    // An edit of one run's properties restyles its block; the runs that shared its old value keep it.
    docx::SharedElement const old_value = styled_run_at(copy, 0, 1).shared_rpr();
    // Only the model's run 0 gets caps; the copy doesn't have it until the next line restyles the
    // first body block.
    document.document.body.children[0].as<docx::P>()->children[0].as<docx::R>()->ensure_rpr().ensure<docx::Caps>();
    ASSERT_TRUE(styled.restyle_block(styled.style_pass(), document, BlockReference { Story::body(), 0, 0 }, BlockPlacement::Replace));
    EXPECT_TRUE(styled_run_at(copy, 0, 0).rpr()->caps());
    EXPECT_TRUE(styled_run_at(copy, 0, 0).shared_rpr());
    EXPECT_NE(styled_run_at(copy, 0, 0).shared_rpr(), old_value);
    // Run 1 lies in the replaced block and was styled anew, yet must come out with the very record
    // it had. Sharing thus has to reach across separate styling calls, not just within one pass.
    EXPECT_EQ(styled_run_at(copy, 0, 1).shared_rpr(), old_value);
    EXPECT_EQ(styled_run_at(copy, 1, 1).shared_rpr(), old_value);
    EXPECT_FALSE(styled_run_at(copy, 0, 1).rpr()->caps());
    EXPECT_FALSE(styled_run_at(copy, 1, 1).rpr()->caps());
}

// The fixture is 120 equal paragraphs of three runs each, one bold and two plain, so the right
// numbers are known: 360 runs, two run records and one paragraph record.
TEST(StylePass, ALaidOutDocumentsStyledCopyStillSharesItsProperties)
{
    quarvel::rendering::test::PackageParts parts;
    std::string paragraph = "<w:p><w:r><w:rPr><w:b/></w:rPr><w:t>Clause </w:t></w:r><w:r><w:t>text of the clause, </w:t></w:r>"
                            "<w:r><w:t>long enough to wrap a line or two across the page.</w:t></w:r></w:p>";
    for (int i = 0; i < 120; ++i)
        parts.body += paragraph;
    docx::Docx document = quarvel::rendering::test::open_package(parts);
    LayoutContext context = rendering::test::builtin_font_context();
    DocumentLayout layout;
    rendering::test::NullCanvas canvas;
    // Pagination must be complete before the copy is examined, because the checks below expect
    // paragraphs that have already been framed and let go.
    LayoutPackage::update_until_paginated(context, layout, document, canvas, 2048);
    ASSERT_TRUE(layout.package.paginated());
    // More than one page is required so that the pagination covers paragraphs beyond the first
    // page.
    ASSERT_GT(layout.package.paginated()->pages.size(), 1u);

    // Framing, shaping and pagination read the copy without taking properties of their own.
    // Its paragraphs of plain runs let their content go once framed and keep their properties;
    // styled again, they share the values they had.
    auto& styled = *layout.package.styled();
    auto const& body = styled.document.document.body.children;
    // Styles single blocks again on request from the model, which still has the runs that the copy
    // has let go.
    StyledBody again(styled, document);
    // The sets hold addresses, so they count distinct records; two records with equal content
    // would count as two.
    std::set<docx::Element const*> runs;
    std::set<docx::Element const*> paragraphs;
    size_t run_count = 0;
    for (size_t index = 0; index < body.size(); ++index) {
        auto const* held = body[index].as<docx::P>();
        ASSERT_TRUE(held && held->shared_ppr());
        // The paragraph element and its shared properties stay in the copy; just its list of
        // children is emptied.
        EXPECT_TRUE(held->content_let_go());
        EXPECT_TRUE(held->children.empty());
        auto const* p = again.block(index, body[index]).as<docx::P>();
        ASSERT_TRUE(p && p->shared_ppr());
        // The same pointer, not merely equal values: styling again must find the existing record
        // instead of making another.
        EXPECT_EQ(p->shared_ppr(), held->shared_ppr());
        paragraphs.insert(p->shared_ppr().get());
        for (auto const& child : p->children) {
            auto const* run = child.as<docx::R>();
            ASSERT_TRUE(run && run->shared_rpr());
            runs.insert(run->shared_rpr().get());
            ++run_count;
        }
    }
    EXPECT_EQ(run_count, 360u);
    EXPECT_EQ(runs.size(), 2u);
    EXPECT_EQ(paragraphs.size(), 1u);
    // Checked after all blocks were read, so styling them again must not have made the view stale.
    EXPECT_FALSE(again.stale());
}

// The styled copy's paragraphs of one run and runs of one text hold that child in place (no
// list of their own), as the model's do as read; the model's later edits, which go through its
// own lists and records, never show in the copy until the block is styled again.
TEST(StylePass, AStyledCopyHoldsALoneChildInPlaceAndTheModelsEditsLeaveItAsItWas)
{
    quarvel::rendering::test::PackageParts parts;
    parts.body = "<w:p><w:r><w:t>one</w:t></w:r></w:p>"
                 "<w:p><w:r><w:t>two</w:t></w:r><w:r><w:t>three</w:t></w:r></w:p>"
                 "<w:p><w:r><w:t>four</w:t><w:tab/><w:t>five</w:t></w:r></w:p>";
    docx::Docx document = quarvel::rendering::test::open_package(parts);
    Styled styled = StylePass::apply(document);
    auto const& copy = styled.document;
    auto const& model_body = document.document.body.children;
    struct Case {
        size_t paragraph;
        bool paragraph_in_place;
        bool runs_in_place;
    };
    // Paragraph 0 has one run with one text, so both levels are in place. Paragraph 1 has two runs
    // and needs a list, while each run has a single text. Paragraph 2 has one run, but that run
    // holds a text, a tab and a text, so here the run needs the list.
    Case const cases[] = {
        { 0, true, true },
        { 1, false, true },
        { 2, true, false },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.paragraph);
        auto const& paragraph = styled_paragraph_at(copy, c.paragraph);
        EXPECT_EQ(paragraph.children.in_place(), c.paragraph_in_place);
        for (auto const& child : paragraph.children)
            EXPECT_EQ(child.as<docx::R>()->children.in_place(), c.runs_in_place);
        // The model's lists of one hold their child in place alike, as read.
        auto const* model_paragraph = model_body[c.paragraph].as<docx::P>();
        EXPECT_EQ(model_paragraph->children.in_place(), c.paragraph_in_place);
        for (auto const& child : model_paragraph->children)
            EXPECT_EQ(child.as<docx::R>()->children.in_place(), c.runs_in_place);
    }
    // Written out to strings before any edit, so the expected values cannot change along with
    // either document.
    std::vector<std::string> const styled_before = [&] {
        std::vector<std::string> texts;
        for (auto const& block : copy.document.body.children)
            texts.push_back(docx::write_element_to_string(block));
        return texts;
    }();

    // Edits of the model: a text changed, a run and a text added, a run taken out.
    auto* first = document.document.body.children[0].as<docx::P>();
    // Changes the text inside the existing element. If the copy held the model's own text element,
    // it would show here first.
    first->children[0].as<docx::R>()->children[0].as<docx::T>()->text = docx::Text("changed");
    first->children[0].as<docx::R>()->add_text(" more");
    // An empty run makes the paragraph's lone child two, which moves the model's list out of its
    // in-place form.
    first->add_run(docx::R {});
    // Removes the run "two" from the second paragraph. That block is never restyled in this test;
    // it serves the unchanged check alone.
    document.document.body.children[1].as<docx::P>()->children.erase(document.document.body.children[1].as<docx::P>()->children.begin());
    for (size_t i = 0; i < styled_before.size(); ++i)
        EXPECT_EQ(docx::write_element_to_string(copy.document.body.children[i]), styled_before[i]);

    // Styled again, the block takes the edit.
    ASSERT_TRUE(styled.restyle_block(styled.style_pass(), document, BlockReference { Story::body(), 0, 0 }, BlockPlacement::Replace));
    auto const& restyled = styled_paragraph_at(copy, 0);
    // The edited run and the added empty one. With two children the restyled paragraph can no
    // longer hold a lone child in place.
    ASSERT_EQ(restyled.children.size(), 2u);
    EXPECT_FALSE(restyled.children.in_place());
    auto const* run = restyled.children[0].as<docx::R>();
    ASSERT_EQ(run->children.size(), 2u);
    EXPECT_EQ(run->children[0].as<docx::T>()->text, "changed");
    EXPECT_EQ(run->children[1].as<docx::T>()->text, " more");
    // The empty run is kept as it is, neither dropped nor merged with the run before it.
    EXPECT_TRUE(restyled.children[1].as<docx::R>()->children.empty());
}
