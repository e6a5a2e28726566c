#include "rendering/DocumentLayout.h"
#include "rendering/LayoutContext.h"
#include "rendering/LayoutUpdate.h"
#include "rendering/RenderingFixtures.h"
#include "rendering/fonts/FontSet.h"
#include "rendering/framing/FramingFixture.h"

#include <gtest/gtest.h>

#include <string>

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
// footnotes and then a comment on a clause of the same page, the rest of the clauses after.
PackageParts notes_then_comment(int comment_lines)
{
    PackageParts parts;
    for (int i = 1; i <= 60; ++i) {
        std::string text = "<w:r><w:t xml:space=\"preserve\">" + delivery_clause(i) + "</w:t></w:r>";
        if (i == 16 || i == 17)
            text += "<w:r><w:footnoteReference w:id=\"" + std::to_string(i) + "\"/></w:r>";
        if (i == 19)
            text = "<w:commentRangeStart w:id=\"3\"/>" + text + "<w:commentRangeEnd w:id=\"3\"/><w:r><w:commentReference w:id=\"3\"/></w:r>";
        parts.body += "<w:p>" + text + "</w:p>";
    }
    parts.body += "<w:sectPr><w:footerReference w:type=\"default\" r:id=\"rIdF\"/><w:pgSz w:w=\"12240\" w:h=\"15840\"/>"
                  "<w:pgMar w:top=\"1440\" w:right=\"1440\" w:bottom=\"1440\" w:left=\"1440\" w:header=\"720\" w:footer=\"720\" w:gutter=\"0\"/></w:sectPr>";
    parts.footers = { { "rIdF", "<w:p><w:r><w:t>Confidential</w:t></w:r></w:p>" } };
    parts.footnotes = "<w:footnote w:type=\"separator\" w:id=\"-1\"><w:p><w:r><w:separator/></w:r></w:p></w:footnote>"
                      "<w:footnote w:id=\"16\"><w:p><w:r><w:footnoteRef/></w:r><w:r><w:t xml:space=\"preserve\"> Delivery is at the Customer's site.</w:t></w:r></w:p></w:footnote>"
                      "<w:footnote w:id=\"17\"><w:p><w:r><w:footnoteRef/></w:r><w:r><w:t xml:space=\"preserve\"> Notice in writing, email included.</w:t></w:r></w:p></w:footnote>";
    std::string comment;
    for (int i = 0; i < comment_lines; ++i)
        comment += "<w:p><w:r><w:t>Check the delivery dates with the client before signing.</w:t></w:r></w:p>";
    parts.comments = "<w:comment w:id=\"3\" w:author=\"A. Lawyer\" w:date=\"2026-12-19T10:00:00Z\">" + comment + "</w:comment>";
    return parts;
}

float nodes_bottom(std::vector<LayoutNode> const& nodes)
{
    float bottom = 0;
    for (auto const& node : nodes) {
        if (node.is_counted())
            bottom = std::max(bottom, node.bounds().max_y);
    }
    return bottom;
}

float nodes_top(std::vector<LayoutNode> const& nodes)
{
    float top = 1e9f;
    for (auto const& node : nodes) {
        if (node.is_counted())
            top = std::min(top, node.bounds().min_y);
    }
    return top;
}

}

// A comment box takes room from the body of its page: body, footnotes and footer keep their
// places inside the page and its margins, the page breaking earlier instead.
TEST(CommentPages, ACommentBoxMakesThePageBreakEarlierAndLeavesNotesAndFooterInPlace)
{
    for (int comment_lines : { 1, 6 }) {
        SCOPED_TRACE(comment_lines);
        auto document = open_package(notes_then_comment(comment_lines));
        LayoutContext context = builtin_font_context();
        FontSet::prepare_frame(context, 1.0f, 1024);
        DocumentLayout layout;
        NullCanvas canvas;
        LayoutPackage::update(context, layout, document, canvas, 1.0f, 1.0f);
        ASSERT_EQ(layout.package.stage(), LayoutStage::Paginated);
        auto const& pages = layout.package.paginated()->pages;
        ASSERT_GE(pages.size(), 2u);
        auto const& section = layout.package.paginated()->shaped.sections.front();

        bool found_comment = false;
        for (size_t i = 0; i < pages.size(); ++i) {
            SCOPED_TRACE(i);
            auto const& page = pages[i];
            // The page is the paper, its body area the margins.
            EXPECT_EQ(page.page_rect.min_y, section.page_rect.min_y);
            EXPECT_EQ(page.page_rect.max_y, section.page_rect.max_y);
            EXPECT_EQ(page.content_rect.min_y, section.content_rect.min_y);
            EXPECT_EQ(page.content_rect.max_y, section.content_rect.max_y);
            for (auto const& node : page.body)
                found_comment = found_comment || node.as_comment();
            float const body_bottom = nodes_bottom(page.body);
            EXPECT_LE(body_bottom, page.content_rect.max_y + 0.01f);
            if (!page.footnotes.empty()) {
                float notes_top = 1e9f;
                float notes_bottom = 0;
                for (auto const& note : page.footnotes) {
                    notes_top = std::min(notes_top, nodes_top(note.nodes));
                    notes_bottom = std::max(notes_bottom, nodes_bottom(note.nodes));
                }
                EXPECT_LE(body_bottom, notes_top + 0.01f) << "the body runs into the footnotes";
                EXPECT_LE(notes_bottom, page.content_rect.max_y + 0.01f) << "the footnotes run below the bottom margin";
            }
            ASSERT_TRUE(page.footer);
            EXPECT_GE(nodes_top(*page.footer), page.content_rect.max_y - 0.01f) << "the footer is inside the body area";
            EXPECT_LE(nodes_bottom(*page.footer), page.page_rect.max_y);
        }
        EXPECT_TRUE(found_comment);
        // Both footnotes stay on the page of their references, with the comment box.
        EXPECT_EQ(pages[0].footnotes.size(), 3u);
    }
}
