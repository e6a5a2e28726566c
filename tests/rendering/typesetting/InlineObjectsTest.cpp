// Pictures, charts and drawings that stand in the line of text: laid out through every stage.
#include "rendering/DocumentLayout.h"
#include "rendering/PageCollector.h"
#include "rendering/framing/FramingFixture.h"
#include "rendering/shaping/TextCache.h"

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

PageList const& laid_out_pages(PackageParts const& parts, docx::Docx& document, DocumentLayout& layout, LayoutContext& context)
{
    document = open_package(parts);
    PageCollector canvas;
    LayoutPackage::update_until_paginated(context, layout, document, canvas, 1024);
    static PageList const none;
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

// The lines of the page's body, in order, at their places: copies, held with their nodes.
struct BodyLines {
    std::vector<LayoutNode> nodes;
    std::vector<ShapedLine const*> lines;

    size_t size() const { return lines.size(); }
    ShapedLine const* operator[](size_t i) const { return lines[i]; }
    auto begin() const { return lines.begin(); }
    auto end() const { return lines.end(); }
    ShapedLine const* back() const { return lines.back(); }
};

BodyLines shaped_body_lines(PaginatedPage const& page)
{
    BodyLines body { owned_nodes(page.body), {} };
    for (auto const& node : body.nodes)
        node.for_each_line([&](ShapedLine const& line) { body.lines.push_back(&line); });
    return body;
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
    auto const lines = shaped_body_lines(pages[0]);
    ASSERT_GE(lines.size(), 2u);
    ShapedLine const& first = *lines[0];
    ASSERT_EQ(first.objects().size(), 2u);
    Rect const a = first.objects()[0].bounds();
    Rect const b = first.objects()[1].bounds();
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
    auto const lines = shaped_body_lines(pages[0]);
    ASSERT_GE(lines.size(), 4u);
    // Before, the chart's line (its label's line inside it), after.
    ShapedLine const* chart_line = nullptr;
    for (auto const* line : lines) {
        if (!line->objects().empty())
            chart_line = line;
    }
    ASSERT_NE(chart_line, nullptr);
    auto const& placeholder = chart_line->objects().front();
    ASSERT_NE(placeholder.as_container(), nullptr);
    EXPECT_FLOAT_EQ(placeholder.bounds().height(), 210);
    EXPECT_FLOAT_EQ(placeholder.bounds().width(), 375);
    auto const* box = filled(placeholder);
    ASSERT_NE(box, nullptr);
    EXPECT_FLOAT_EQ(LayoutNode(box->clone()).bounds().height(), 210);
    std::string label;
    placeholder.for_each_line([&](ShapedLine const& line) {
        for (auto const laid_out = TextCache::row_glyphs(line.row_text); auto const& glyph : laid_out->rows.front().glyphs) {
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
    auto const lines = shaped_body_lines(pages[0]);
    ASSERT_GE(lines.size(), 2u);
    ASSERT_EQ(lines[0]->objects().size(), 1u);
    Rect const kept = lines[0]->objects()[0].bounds();
    EXPECT_FLOAT_EQ(kept.width(), 50);
    EXPECT_FLOAT_EQ(kept.height(), 37.5f);
    EXPECT_GE(LayoutNode(lines[1]->clone()).bounds().min_y, kept.max_y);
}

TEST(InlineObjects, LegacyPicturesAndObjectPreviewsTakeTheSizeOfTheirShape)
{
    PackageParts parts;
    std::string const picture = "<w:r><w:pict><v:shape xmlns:v=\"urn:schemas-microsoft-com:vml\" id=\"s1\" style=\"width:100pt;height:50pt\">"
                                "<v:imagedata r:id=\"rIdP\" xmlns:o=\"urn:schemas-microsoft-com:office:office\" o:title=\"\"/></v:shape></w:pict></w:r>";
    std::string const object = "<w:r><w:object w:dxaOrig=\"2000\" w:dyaOrig=\"1000\"><v:shape xmlns:v=\"urn:schemas-microsoft-com:vml\" id=\"s2\" "
                               "style=\"width:1in;height:0.5in\"><v:imagedata r:id=\"rIdE\"/></v:shape><o:OLEObject "
                               "xmlns:o=\"urn:schemas-microsoft-com:office:office\" Type=\"Embed\" ProgID=\"Excel.Sheet.12\" ShapeID=\"s2\"/></w:object></w:r>";
    std::string const floating = "<w:r><w:pict><v:shape xmlns:v=\"urn:schemas-microsoft-com:vml\" id=\"s3\" style=\"position:absolute;width:10pt;height:10pt\"/>"
                                 "</w:pict></w:r>";
    parts.body = "<w:p>" + picture + object + floating + "</w:p>";
    parts.pictures = { { "rIdP", "media/image1.png", "\x89PNG\r\n\x1a\nnot decoded here" }, { "rIdE", "media/image2.emf", std::string("\x01\x00\x00\x00", 4) } };
    docx::Docx document;
    DocumentLayout layout;
    LayoutContext context = builtin_font_context();
    auto const& pages = laid_out_pages(parts, document, layout, context);
    ASSERT_EQ(pages.size(), 1u);
    auto const lines = shaped_body_lines(pages[0]);
    ASSERT_GE(lines.size(), 1u);
    // The absolutely placed shape is no object of the line.
    ASSERT_EQ(lines[0]->objects().size(), 2u);
    Rect const first = lines[0]->objects()[0].bounds();
    Rect const second = lines[0]->objects()[1].bounds();
    EXPECT_FLOAT_EQ(first.width(), 125);
    EXPECT_FLOAT_EQ(first.height(), 62.5f);
    EXPECT_FLOAT_EQ(second.width(), 90);
    EXPECT_FLOAT_EQ(second.height(), 45);
    EXPECT_FLOAT_EQ(second.min_x, first.max_x);
    // The object shows its preview picture, whatever its format.
    auto const* preview = lines[0]->objects()[1].as_container()->children.front().as_image();
    ASSERT_NE(preview, nullptr);
    ASSERT_TRUE(preview->bytes);
    EXPECT_EQ(preview->bytes->size(), 4u);
}

TEST(InlineObjects, CentredAndRightAlignedPicturesStandWhereTheirLineIsAligned)
{
    // Alone in a centred line, a picture wider than the column overflows it evenly; in a
    // right-aligned line one narrower ends at the right edge.
    PackageParts parts;
    parts.body = "<w:p><w:pPr><w:jc w:val=\"center\"/></w:pPr>" + inline_drawing(picture("rIdP"), 480 * 12700, 100 * 12700) + "</w:p>"
        + "<w:p><w:pPr><w:jc w:val=\"right\"/></w:pPr>" + inline_drawing(picture("rIdP")) + "</w:p>";
    parts.pictures = { { "rIdP", "media/seal.png", "\x89PNG\r\n\x1a\nnot decoded here" } };
    docx::Docx document;
    DocumentLayout layout;
    LayoutContext context = builtin_font_context();
    auto const& pages = laid_out_pages(parts, document, layout, context);
    ASSERT_EQ(pages.size(), 1u);
    auto const lines = shaped_body_lines(pages[0]);
    ASSERT_GE(lines.size(), 2u);
    ASSERT_EQ(lines[0]->objects().size(), 1u);
    ASSERT_EQ(lines[1]->objects().size(), 1u);
    Rect const content = pages[0].content_rect;
    Rect const wide = lines[0]->objects()[0].bounds();
    EXPECT_FLOAT_EQ(wide.width(), 600);
    EXPECT_NEAR((wide.min_x + wide.max_x) * 0.5f, (content.min_x + content.max_x) * 0.5f, 0.01f);
    Rect const narrow = lines[1]->objects()[0].bounds();
    EXPECT_NEAR(narrow.max_x, content.max_x, 0.01f);
}
