/*
 * Lays out the same sixty clauses with and without a comment and checks that the comment box makes
 * its page longer instead of pushing text to the next one. The builder writes the package parts,
 * the fixture runs them through layout up to pagination, and the helpers reduce the resulting
 * pages to line counts and top and bottom edges. The layout without a comment is the baseline
 * against which the pages of each commented layout are compared by index.
 */
#include "rendering/DocumentLayout.h"
#include "rendering/LayoutContext.h"
#include "rendering/LayoutUpdate.h"
#include "rendering/RenderingFixtures.h"
#include "rendering/fonts/FontSet.h"
#include "rendering/framing/FramingFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace quarvel;
using namespace quarvel::rendering;
using namespace quarvel::rendering::test;

namespace {

std::string delivery_clause(int number)
{
    return std::to_string(number) + ". The Supplier shall deliver the Goods to the Customer at the place and on the dates set out in the Order, "
        + "and shall give the Customer notice of any delay as soon as it becomes aware of it.";
}

// A letter page (one-inch margins, footer half an inch from the foot) of clauses with two
// footnotes and then a comment on a clause of the same page, the rest of the clauses after;
// no comment at all without lines.
PackageParts notes_then_comment(int comment_lines)
{
    // The two variants differ only in the comment: with zero lines neither the anchor in clause 19
    // nor the comments part is written, so any other difference between the layouts comes from the
    // box.
    PackageParts parts;
    for (int i = 1; i <= 60; ++i) {
        std::string text = "<w:r><w:t xml:space=\"preserve\">" + delivery_clause(i) + "</w:t></w:r>";
        // The clause number doubles as the footnote id, so these two numbers must match the ids in
        // the footnotes part below.
        if (i == 16 || i == 17)
            text += "<w:r><w:footnoteReference w:id=\"" + std::to_string(i) + "\"/></w:r>";
        // The range wraps the whole clause, with the reference run after its end. Clause 19 comes
        // after both footnote references, so the box is placed below text that already has notes
        // at the page's foot.
        if (i == 19 && comment_lines > 0)
            text = "<w:commentRangeStart w:id=\"3\"/>" + text + "<w:commentRangeEnd w:id=\"3\"/><w:r><w:commentReference w:id=\"3\"/></w:r>";
        parts.body += "<w:p>" + text + "</w:p>";
    }
    // Sizes are in twentieths of a point: 12240 by 15840 is 612 by 792 points, and margins of 1440
    // are 72 points. The relationship id must equal the key of the footer part.
    parts.body += "<w:sectPr><w:footerReference w:type=\"default\" r:id=\"rIdF\"/><w:pgSz w:w=\"12240\" w:h=\"15840\"/>"
                  "<w:pgMar w:top=\"1440\" w:right=\"1440\" w:bottom=\"1440\" w:left=\"1440\" w:header=\"720\" w:footer=\"720\" w:gutter=\"0\"/></w:sectPr>";
    parts.footers = { { "rIdF", "<w:p><w:r><w:t>Confidential</w:t></w:r></w:p>" } };
    parts.footnotes = "<w:footnote w:type=\"separator\" w:id=\"-1\"><w:p><w:r><w:separator/></w:r></w:p></w:footnote>"
                      "<w:footnote w:id=\"16\"><w:p><w:r><w:footnoteRef/></w:r><w:r><w:t xml:space=\"preserve\"> Delivery is at the Customer's site.</w:t></w:r></w:p></w:footnote>"
                      "<w:footnote w:id=\"17\"><w:p><w:r><w:footnoteRef/></w:r><w:r><w:t xml:space=\"preserve\"> Notice in writing, email included.</w:t></w:r></w:p></w:footnote>";
    std::string comment;
    // Each comment line is a paragraph of its own, so the box grows with the count.
    for (int i = 0; i < comment_lines; ++i)
        comment += "<w:p><w:r><w:t>Check the delivery dates with the client before signing.</w:t></w:r></w:p>";
    if (comment_lines > 0)
        parts.comments = "<w:comment w:id=\"3\" w:author=\"A. Lawyer\" w:date=\"2026-12-19T10:00:00Z\">" + comment + "</w:comment>";
    return parts;
}

// Uncounted nodes are skipped. With nothing to measure the result is 0, the top of the coordinate
// range.
float nodes_bottom(std::vector<LayoutNode> const& nodes)
{
    float bottom = 0;
    for (auto const& node : nodes) {
        if (node.is_counted())
            bottom = std::max(bottom, node.bounds().max_y);
    }
    return bottom;
}

// With nothing to measure the result stays at 1e9, which a caller must not take for a real edge.
float nodes_top(std::vector<LayoutNode> const& nodes)
{
    float top = 1e9f;
    for (auto const& node : nodes) {
        if (node.is_counted())
            top = std::min(top, node.bounds().min_y);
    }
    return top;
}

// The constructor does all the work, fonts prepared before the update. Reading the pages
// dereferences the paginated result, so the test asserts the Paginated stage first.
struct CommentedLayout {
    docx::Docx document;
    LayoutContext context { builtin_font_context() };
    DocumentLayout layout;

    explicit CommentedLayout(PackageParts const& parts)
        : document(open_package(parts))
    {
        FontSet::prepare_frame(context, 1.0f, 1024);
        NullCanvas canvas;
        LayoutPackage::update(context, layout, document, canvas, 1.0f, 1.0f);
    }
    PageList const& pages() const { return layout.package.paginated()->pages; }
};

// What each page holds of the body: every paragraph (its place among the body's paragraphs)
// and its lines there.
std::vector<std::vector<std::pair<size_t, size_t>>> paragraph_lines_by_page(PageList const& pages)
{
    std::vector<std::vector<std::pair<size_t, size_t>>> all;
    // Block ids are turned into running numbers from 1, so two separately built documents can be
    // compared. A paragraph cut by a page break keeps its id and thus its number: if the fifteenth
    // has one line on each side, the first page ends with (15, 1) and the second starts with (15,
    // 1). Comment boxes are not paragraphs and drop out.
    std::vector<uint32_t> seen;
    for (auto const& page : pages) {
        auto& lines = all.emplace_back();
        for (auto const& node : owned_nodes(page.body)) {
            auto const* paragraph = node.as_paragraph();
            if (!paragraph)
                continue;
            if (seen.empty() || seen.back() != paragraph->block_id)
                seen.push_back(paragraph->block_id);
            lines.emplace_back(seen.size(), paragraph->items.size());
        }
    }
    return all;
}

float footer_bottom(PaginatedPage const& page)
{
    return page.footer ? nodes_bottom(*page.footer) : 0.0f;
}

}

// A comment box stands in the flow after the paragraph it is anchored in and lengthens its
// page: the page breaks where it does without the comment, and the body, the box, the
// footnotes and the footer follow one another down the longer page without overlapping.
TEST(CommentPages, ACommentBoxLengthensItsPageAndMovesNotesAndFooterDown)
{
    CommentedLayout const plain(notes_then_comment(0));
    ASSERT_EQ(plain.layout.package.stage(), LayoutStage::Paginated);
    // Without a second page there would be no page break for the comment to move.
    ASSERT_GE(plain.pages().size(), 2u);
    // From a box of one paragraph to one of sixty: even the tallest must lengthen the page and not
    // add another.
    for (int comment_lines : { 1, 6, 60 }) {
        SCOPED_TRACE(comment_lines);
        CommentedLayout const commented(notes_then_comment(comment_lines));
        ASSERT_EQ(commented.layout.package.stage(), LayoutStage::Paginated);
        auto const& pages = commented.pages();
        auto const& section = commented.layout.package.paginated()->shaped.sections.front();
        EXPECT_EQ(paragraph_lines_by_page(pages), paragraph_lines_by_page(plain.pages())) << "the comment moved a page break";
        // Fatal on a mismatch, since the loop below indexes the baseline's pages with the same i.
        ASSERT_EQ(pages.size(), plain.pages().size());

        float boxes = 0;
        for (size_t i = 0; i < pages.size(); ++i) {
            SCOPED_TRACE(i);
            auto const& page = pages[i];
            auto const& unlengthened = plain.pages()[i];
            float page_boxes = 0;
            // Body nodes and boxes one below the other.
            float bottom = page.content_rect.min_y;
            for (auto const& node : owned_nodes(page.body)) {
                if (node.as_comment())
                    page_boxes += node.height();
                EXPECT_GE(node.bounds().min_y, bottom - 0.01f) << "a node runs into the one before it";
                // The maximum keeps the lowest edge so far, so a node that ends higher cannot
                // relax the check for the next one.
                bottom = std::max(bottom, node.bounds().max_y);
            }
            boxes += page_boxes;
            // On a page without boxes the sum is 0, so the same checks require it to keep its
            // ordinary size. With boxes 50 high in total, the page's and the text area's bottom
            // edges both lie 50 lower.
            EXPECT_NEAR(page.lengthened, page_boxes, 0.01f);
            EXPECT_NEAR(page.page_rect.max_y, section.page_rect.max_y + page_boxes, 0.01f);
            EXPECT_NEAR(page.content_rect.max_y, unlengthened.content_rect.max_y + page_boxes, 0.01f);
            EXPECT_LE(bottom, page.content_rect.max_y + 0.01f) << "the body runs below the bottom margin";
            ASSERT_EQ(page.footnotes.size(), unlengthened.footnotes.size());
            if (!page.footnotes.empty()) {
                float notes_top = 1e9f;
                float notes_bottom = 0;
                for (auto const& note : page.footnotes) {
                    notes_top = std::min(notes_top, nodes_top(note.nodes));
                    notes_bottom = std::max(notes_bottom, nodes_bottom(note.nodes));
                }
                EXPECT_LE(bottom, notes_top + 0.01f) << "the body runs into the footnotes";
                EXPECT_LE(notes_bottom, page.content_rect.max_y + 0.01f) << "the footnotes run below the bottom margin";
            }
            // Fatal, because the footer is dereferenced next.
            ASSERT_TRUE(page.footer);
            EXPECT_GE(nodes_top(*page.footer), page.content_rect.max_y - 0.01f) << "the footer runs into the body area";
            EXPECT_LE(footer_bottom(page), page.page_rect.max_y);
            // The footer keeps its distance from the page's foot.
            EXPECT_NEAR(page.page_rect.max_y - footer_bottom(page), unlengthened.page_rect.max_y - footer_bottom(unlengthened), 0.01f);
        }
        // The checks in the loop would also hold if no box had been laid out at all; this rules
        // that out.
        EXPECT_GT(boxes, 0);
        // Both footnotes stay on the page of their references, with the comment box.
        EXPECT_EQ(pages[0].footnotes.size(), 3u);
        EXPECT_GT(pages[0].lengthened, 0);
    }
}
