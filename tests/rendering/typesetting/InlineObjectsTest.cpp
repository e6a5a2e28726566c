// Pictures, charts and drawings that stand in the line of text: laid out through every stage.
#include "rendering/DocumentLayout.h"
#include "rendering/PageCollector.h"
#include "rendering/framing/FramingFixture.h"

#include <gtest/gtest.h>

using namespace quarvel;
using namespace quarvel::rendering;
using namespace quarvel::rendering::test;

namespace {

// A 40 by 30 point drawing in the line (1.25 layout units a point at zoom 1).
std::string inline_drawing(std::string const& graphic_data, int64_t cx = 40 * 12700, int64_t cy = 30 * 12700)
{
    return "<w:r><w:drawing><wp:inline><wp:extent cx=\"" + std::to_string(cx) + "\" cy=\"" + std::to_string(cy) + "\"/><wp:docPr id=\"1\" name=\"d\"/>"
        + "<a:graphic>" + graphic_data + "</a:graphic></wp:inline></w:drawing></w:r>";
}

std::string picture(std::string const& embed)
{
    return "<a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"><pic:pic><pic:nvPicPr><pic:cNvPr id=\"1\" name=\"p\"/>"
           "<pic:cNvPicPr/></pic:nvPicPr><pic:blipFill><a:blip r:embed=\""
        + embed + "\"/></pic:blipFill><pic:spPr/></pic:pic></a:graphicData>";
}

std::string const chart = "<a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/chart\"><c:chart "
                          "xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\" r:id=\"rIdChart\"/></a:graphicData>";

std::vector<PaginatedPage> const& laid_out_pages(PackageParts const& parts, docx::Docx& document, DocumentLayout& layout, LayoutContext& context)
{
    document = open_package(parts);
    PageCollector canvas;
    LayoutPackage::update_until_paginated(context, layout, document, canvas, 1024);
    static std::vector<PaginatedPage> const none;
    auto const* paginated = layout.package.paginated();
    EXPECT_NE(paginated, nullptr);
    return paginated ? paginated->pages : none;
}

// The first container with a fill inside a node.
ShapedContainer const* filled(LayoutNode const& node)
{
    auto const* container = node.as_container();
    if (!container)
        return nullptr;
    if (container->fill)
        return container;
    for (auto const& child : container->children) {
        if (auto const* found = filled(child))
            return found;
    }
    return nullptr;
}

// The lines of the page's body, in order.
std::vector<ShapedLine const*> body_lines(PaginatedPage const& page)
{
    std::vector<ShapedLine const*> lines;
    for (auto const& node : page.body)
        node.for_each_line([&](ShapedLine const& line) { lines.push_back(&line); });
    return lines;
}

}

TEST(InlineObjects, TwoPicturesStandSideBySideOnTheBaseline)
{
    PackageParts parts;
    parts.body = "<w:p><w:r><w:t xml:space=\"preserve\">Seal </w:t></w:r>" + inline_drawing(picture("rIdP")) + inline_drawing(picture("rIdP"), 20 * 12700, 10 * 12700)
        + "<w:r><w:t xml:space=\"preserve\"> signed</w:t></w:r></w:p><w:p><w:r><w:t>Next</w:t></w:r></w:p>";
    parts.pictures = { { "rIdP", "media/seal.png", "\x89PNG\r\n\x1a\nnot decoded here" } };
    docx::Docx document;
    DocumentLayout layout;
    LayoutContext context = builtin_font_context();
    auto const& pages = laid_out_pages(parts, document, layout, context);
    ASSERT_EQ(pages.size(), 1u);
    auto const lines = body_lines(pages[0]);
    ASSERT_GE(lines.size(), 2u);
    ShapedLine const& first = *lines[0];
    ASSERT_EQ(first.objects.size(), 2u);
    Rect const a = first.objects[0].bounds();
    Rect const b = first.objects[1].bounds();
    EXPECT_FLOAT_EQ(a.width(), 50);
    EXPECT_FLOAT_EQ(a.height(), 37.5f);
    EXPECT_FLOAT_EQ(b.width(), 25);
    // Side by side, after the text before them, on one baseline.
    EXPECT_GT(a.min_x, first.x);
    EXPECT_FLOAT_EQ(b.min_x, a.max_x);
    EXPECT_FLOAT_EQ(a.max_y, b.max_y);
    // The line is as tall as the taller picture, and the next paragraph starts below it.
    Rect const line = LayoutNode(first.clone()).bounds();
    EXPECT_GE(line.height(), 37.5f);
    EXPECT_LE(a.min_y, line.min_y + 0.01f);
    EXPECT_GE(LayoutNode(lines[1]->clone()).bounds().min_y, a.max_y);
}

TEST(InlineObjects, AChartTakesItsExtentAndShowsALabelledPlaceholder)
{
    PackageParts parts;
    // A 168-point chart between two paragraphs.
    parts.body = "<w:p><w:r><w:t>Before</w:t></w:r></w:p><w:p>" + inline_drawing(chart, 300 * 12700, 168 * 12700) + "</w:p><w:p><w:r><w:t>After</w:t></w:r></w:p>";
    docx::Docx document;
    DocumentLayout layout;
    LayoutContext context = builtin_font_context();
    auto const& pages = laid_out_pages(parts, document, layout, context);
    ASSERT_EQ(pages.size(), 1u);
    auto const lines = body_lines(pages[0]);
    ASSERT_GE(lines.size(), 4u);
    // Before, the chart's line (its label's line inside it), after.
    ShapedLine const* chart_line = nullptr;
    for (auto const* line : lines) {
        if (!line->objects.empty())
            chart_line = line;
    }
    ASSERT_NE(chart_line, nullptr);
    auto const& placeholder = chart_line->objects.front();
    ASSERT_NE(placeholder.as_container(), nullptr);
    EXPECT_FLOAT_EQ(placeholder.bounds().height(), 210);
    EXPECT_FLOAT_EQ(placeholder.bounds().width(), 375);
    auto const* box = filled(placeholder);
    ASSERT_NE(box, nullptr);
    EXPECT_FLOAT_EQ(LayoutNode(box->clone()).bounds().height(), 210);
    std::string label;
    placeholder.for_each_line([&](ShapedLine const& line) {
        for (auto const& glyph : line.row_text->rows.front().glyphs) {
            if (glyph.kind == 0)
                label += static_cast<char>(glyph.chr);
        }
    });
    EXPECT_EQ(label, "Chart");
    // The line takes the chart's height: the next paragraph starts below it.
    EXPECT_GE(LayoutNode(chart_line->clone()).bounds().height(), 210);
    EXPECT_GE(LayoutNode(lines.back()->clone()).bounds().min_y, placeholder.bounds().max_y);
}

TEST(InlineObjects, AMissingPictureKeepsItsPlace)
{
    PackageParts parts;
    parts.body = "<w:p>" + inline_drawing(picture("rIdGone")) + "</w:p><w:p><w:r><w:t>After</w:t></w:r></w:p>";
    docx::Docx document;
    DocumentLayout layout;
    LayoutContext context = builtin_font_context();
    auto const& pages = laid_out_pages(parts, document, layout, context);
    ASSERT_EQ(pages.size(), 1u);
    auto const lines = body_lines(pages[0]);
    ASSERT_GE(lines.size(), 2u);
    ASSERT_EQ(lines[0]->objects.size(), 1u);
    Rect const kept = lines[0]->objects[0].bounds();
    EXPECT_FLOAT_EQ(kept.width(), 50);
    EXPECT_FLOAT_EQ(kept.height(), 37.5f);
    EXPECT_GE(LayoutNode(lines[1]->clone()).bounds().min_y, kept.max_y);
}
