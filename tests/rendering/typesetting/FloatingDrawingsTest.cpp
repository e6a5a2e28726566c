// Floating drawings and the text that goes beside them, laid out through every stage: square
// and tight wrapping, the sides text takes, drawings that leave too little room beside them.
#include "rendering/DocumentLayout.h"
#include "rendering/PageCollector.h"
#include "rendering/framing/FramingFixture.h"
#include "rendering/shaping/TextCache.h"

#include <gtest/gtest.h>

using namespace quarvel;
using namespace quarvel::rendering;
using namespace quarvel::rendering::test;

namespace {

std::string const sentence = "The parties agree that the supplier shall deliver the goods described in the schedule on the dates set out there. ";

// A picture anchored in its paragraph, at `align` of the margins (or an offset from them), with
// a wrap element.
std::string anchored(std::string const& horizontal, int64_t cx, int64_t cy, std::string const& wrap)
{
    return "<w:r><w:drawing><wp:anchor distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\" simplePos=\"0\" relativeHeight=\"2\" behindDoc=\"0\" locked=\"0\" "
           "layoutInCell=\"1\" allowOverlap=\"1\"><wp:simplePos x=\"0\" y=\"0\"/><wp:positionH relativeFrom=\"margin\">"
        + horizontal + "</wp:positionH><wp:positionV relativeFrom=\"paragraph\"><wp:posOffset>0</wp:posOffset></wp:positionV><wp:extent cx=\""
        + std::to_string(cx) + "\" cy=\"" + std::to_string(cy) + "\"/>" + wrap
        + "<wp:docPr id=\"3\" name=\"p\"/><a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"><pic:pic>"
          "<pic:nvPicPr><pic:cNvPr id=\"1\" name=\"p\"/><pic:cNvPicPr/></pic:nvPicPr><pic:blipFill><a:blip r:embed=\"rIdP\"/></pic:blipFill><pic:spPr/>"
          "</pic:pic></a:graphicData></a:graphic></wp:anchor></w:drawing></w:r>";
}

std::string paragraph_with(std::string const& drawing, int sentences)
{
    std::string text;
    for (int i = 0; i < sentences; ++i)
        text += sentence;
    return "<w:p>" + drawing + "<w:r><w:t xml:space=\"preserve\">" + text + "</w:t></w:r></w:p>";
}

struct LaidDrawings {
    docx::Docx document;
    DocumentLayout layout;
    LayoutContext context { builtin_font_context() };
    PageCollector canvas;

    explicit LaidDrawings(std::string const& body)
    {
        PackageParts parts;
        parts.body = body;
        parts.pictures = { { "rIdP", "media/p.png", "\x89PNG\r\n\x1a\nnot decoded here" } };
        document = open_package(parts);
        LayoutPackage::update_until_paginated(context, layout, document, canvas, 1024);
    }
    PaginatedPage const& page() const { return layout.package.paginated()->pages.at(0); }
};

// The bounds of the body's lines with text, in order.
std::vector<Rect> line_boxes(PaginatedPage const& page)
{
    std::vector<Rect> boxes;
    for (auto const& node : page.body) {
        node.for_each_line([&](ShapedLine const& line) {
            if (!line.row_text || line.row_text->rows.empty() || TextCache::row_glyphs(line.row_text)->rows.front().glyphs.size() < 2)
                return;
            boxes.push_back(LayoutNode(line.clone()).bounds());
        });
    }
    return boxes;
}

// The box of the first picture on the page.
std::optional<Rect> picture_box(LayoutNode const& node)
{
    if (auto const* image = node.as_image())
        return image->rect;
    if (auto const* paragraph = node.as_paragraph()) {
        for (auto const& item : paragraph->items) {
            if (auto found = picture_box(item))
                return found;
        }
    }
    if (auto const* container = node.as_container()) {
        for (auto const& child : container->children) {
            if (auto found = picture_box(child))
                return found;
        }
    }
    return std::nullopt;
}

Rect first_picture(PaginatedPage const& page)
{
    for (auto const& node : page.body) {
        if (auto found = picture_box(node))
            return *found;
    }
    ADD_FAILURE() << "no picture";
    return {};
}

bool beside(Rect const& line, Rect const& picture)
{
    return line.min_y < picture.max_y && line.max_y > picture.min_y;
}

}

TEST(FloatingDrawings, TextGoesBesideASquareWrappedPictureAndBackToTheWholeWidthBelowIt)
{
    // A two-inch picture at the right margin, then at the left.
    std::string const square = "<wp:wrapSquare wrapText=\"bothSides\"/>";
    for (char const* align : { "right", "left" }) {
        LaidDrawings laid(paragraph_with(anchored(std::string("<wp:align>") + align + "</wp:align>", 1828800, 1371600, square), 8));
        PaginatedPage const& page = laid.page();
        Rect const picture = first_picture(page);
        EXPECT_FLOAT_EQ(picture.width(), 180);
        auto const lines = line_boxes(page);
        ASSERT_GE(lines.size(), 10u);
        size_t beside_count = 0;
        for (auto const& line : lines) {
            if (beside(line, picture)) {
                ++beside_count;
                // Beside it, never over it; ragged-right lines of the paragraph's text.
                if (std::string(align) == "right")
                    EXPECT_LE(line.max_x, picture.min_x + 0.01f) << align;
                else
                    EXPECT_GE(line.min_x, picture.max_x - 0.01f) << align;
            } else {
                // Below it the lines have the column again: they reach past the picture's edge.
                EXPECT_NEAR(line.min_x, page.content_rect.min_x, 0.01f) << align;
            }
        }
        EXPECT_GE(beside_count, 5u) << align;
        // Some line below it runs past where the picture stood.
        bool wide = false;
        for (auto const& line : lines)
            wide = wide || (!beside(line, picture) && (std::string(align) == "right" ? line.max_x > picture.min_x : line.min_x < picture.min_x + 1));
        EXPECT_TRUE(wide) << align;
    }
}

TEST(FloatingDrawings, TightWrappingFollowsTheOutline)
{
    // A triangle pointing right, its tip half way down: the lines beside its middle start
    // further right than those beside its top and foot.
    std::string const tight = "<wp:wrapTight wrapText=\"bothSides\"><wp:wrapPolygon edited=\"0\"><wp:start x=\"0\" y=\"0\"/><wp:lineTo x=\"21600\" y=\"10800\"/>"
                              "<wp:lineTo x=\"0\" y=\"21600\"/><wp:lineTo x=\"0\" y=\"0\"/></wp:wrapPolygon></wp:wrapTight>";
    LaidDrawings laid(paragraph_with(anchored("<wp:align>left</wp:align>", 2286000, 2286000, tight), 10));
    PaginatedPage const& page = laid.page();
    Rect const picture = first_picture(page);
    auto const lines = line_boxes(page);
    std::vector<Rect> next_to;
    for (auto const& line : lines) {
        if (beside(line, picture))
            next_to.push_back(line);
    }
    ASSERT_GE(next_to.size(), 8u);
    Rect const& top = next_to.front();
    Rect const& foot = next_to.back();
    Rect const& middle = next_to[next_to.size() / 2];
    EXPECT_GT(middle.min_x, top.min_x + picture.width() * 0.3f);
    EXPECT_GT(middle.min_x, foot.min_x + picture.width() * 0.3f);
    // Round the outline, not over it: each line starts right of the triangle's edge at its
    // middle.
    for (auto const& line : next_to) {
        float const y = (line.min_y + line.max_y) * 0.5f - picture.min_y;
        float const edge = picture.min_x + picture.width() * (1 - std::abs(y / picture.height() - 0.5f) * 2);
        EXPECT_GE(line.min_x, edge - 1) << y;
    }
}

TEST(FloatingDrawings, TheSidesTextTakesAndAPictureThatLeavesNoRoom)
{
    // A picture in the middle of the column: by default the text takes the wider side; with
    // wrapText="right" the right one, even when narrower.
    int64_t const offset = 1440 * 635;
    std::string const middle = "<wp:posOffset>" + std::to_string(offset) + "</wp:posOffset>";
    {
        LaidDrawings laid(paragraph_with(anchored(middle, 1828800, 914400, "<wp:wrapSquare wrapText=\"bothSides\"/>"), 6));
        Rect const picture = first_picture(laid.page());
        size_t count = 0;
        for (auto const& line : line_boxes(laid.page())) {
            if (beside(line, picture)) {
                ++count;
                EXPECT_GE(line.min_x, picture.max_x - 0.01f);
            }
        }
        EXPECT_GT(count, 0u);
    }
    {
        LaidDrawings laid(paragraph_with(anchored(middle, 1828800, 914400, "<wp:wrapSquare wrapText=\"left\"/>"), 6));
        Rect const picture = first_picture(laid.page());
        size_t count = 0;
        for (auto const& line : line_boxes(laid.page())) {
            if (beside(line, picture)) {
                ++count;
                EXPECT_LE(line.max_x, picture.min_x + 0.01f);
            }
        }
        EXPECT_GT(count, 0u);
    }
    {
        // A picture half an inch narrower than the column: what is left beside it holds no line,
        // so the text starts below it.
        LaidDrawings laid(paragraph_with(anchored("<wp:align>left</wp:align>", 5486400, 914400, "<wp:wrapSquare wrapText=\"bothSides\"/>"), 4));
        Rect const picture = first_picture(laid.page());
        std::optional<float> first_top;
        for (auto const& node : laid.page().body) {
            node.for_each_line([&](ShapedLine const& line) {
                if (first_top || !line.row_text)
                    return;
                auto const laid_out = TextCache::row_glyphs(line.row_text);
                if (laid_out->rows.front().glyphs.size() < 2)
                    return;
                auto const& glyph = laid_out->rows.front().glyphs.front();
                first_top = line.y + glyph.y - laid_out->glyph_tables().font_ascent(glyph);
            });
        }
        ASSERT_TRUE(first_top);
        EXPECT_GE(*first_top, picture.max_y - 0.5f);
    }
}

TEST(FloatingDrawings, PositionsFromEveryBaseWithOffsetsAndAlignments)
{
    // A one-inch picture (90 units) anchored in the second paragraph of a Letter page with inch
    // margins: the content spans 90 to 675 across and 90 to 900 down.
    struct Case {
        char const* horizontal_base;
        std::string horizontal;
        char const* vertical_base;
        std::string vertical;
        // The picture's top left corner; a negative y is measured from the second paragraph's
        // top.
        float x;
        float y;
    };
    auto offset = [](int points) { return "<wp:posOffset>" + std::to_string(points * 12700) + "</wp:posOffset>"; };
    auto align = [](char const* word) { return std::string("<wp:align>") + word + "</wp:align>"; };
    Case const cases[] = {
        { "page", offset(72), "page", offset(72), 90, 90 },
        { "margin", offset(36), "margin", offset(36), 135, 135 },
        { "column", offset(0), "paragraph", offset(36), 90, -45 },
        { "margin", align("center"), "margin", align("bottom"), 337.5f, 810 },
        { "leftMargin", align("right"), "topMargin", align("center"), 0, 0 },
        { "rightMargin", align("left"), "bottomMargin", align("bottom"), 675, 900 },
        { "page", align("right"), "page", align("top"), 675, 0 },
        { "margin", align("right"), "page", align("center"), 585, 450 },
    };
    for (auto const& c : cases) {
        std::string const drawing = "<w:r><w:drawing><wp:anchor distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\" simplePos=\"0\" relativeHeight=\"2\" "
                                    "behindDoc=\"0\" locked=\"0\" layoutInCell=\"1\" allowOverlap=\"1\"><wp:simplePos x=\"0\" y=\"0\"/><wp:positionH relativeFrom=\""
            + std::string(c.horizontal_base) + "\">" + c.horizontal + "</wp:positionH><wp:positionV relativeFrom=\"" + c.vertical_base + "\">" + c.vertical
            + "</wp:positionV><wp:extent cx=\"914400\" cy=\"914400\"/><wp:wrapNone/><wp:docPr id=\"3\" name=\"p\"/><a:graphic><a:graphicData "
              "uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"><pic:pic><pic:nvPicPr><pic:cNvPr id=\"1\" name=\"p\"/><pic:cNvPicPr/>"
              "</pic:nvPicPr><pic:blipFill><a:blip r:embed=\"rIdP\"/></pic:blipFill><pic:spPr/></pic:pic></a:graphicData></a:graphic></wp:anchor>"
              "</w:drawing></w:r>";
        LaidDrawings laid("<w:p><w:r><w:t>First</w:t></w:r></w:p><w:p>" + drawing + "<w:r><w:t>Second</w:t></w:r></w:p><w:sectPr><w:pgSz w:w=\"12240\" w:h=\"15840\"/>"
                                                                           "<w:pgMar w:top=\"1440\" w:right=\"1440\" w:bottom=\"1440\" w:left=\"1440\"/></w:sectPr>");
        PaginatedPage const& page = laid.page();
        ASSERT_EQ(page.body.size(), 2u);
        Rect const second = page.body[1].bounds();
        Rect const picture = first_picture(page);
        EXPECT_NEAR(picture.min_x, c.x, 0.01f) << c.horizontal_base << " " << c.horizontal;
        EXPECT_NEAR(picture.min_y, c.y < 0 ? second.min_y - c.y : c.y, 0.01f) << c.vertical_base << " " << c.vertical;
        EXPECT_FLOAT_EQ(picture.width(), 90);
    }
}

TEST(FloatingDrawings, DrawingsPastThePageAreBroughtBackOntoIt)
{
    // Offsets of the largest 32-bit numbers either way, extents of a million inches, and an
    // extent past the 64-bit range: each drawing stands on the page, no larger than it.
    struct Case {
        char const* offset_h;
        char const* offset_v;
        char const* extent;
    };
    Case const cases[] = {
        { "2147483647", "2147483647", "914400" },
        { "-2147483648", "-2147483648", "914400" },
        { "0", "0", "914400000000" },
        { "99999999999999999999", "-99999999999999999999", "914400" },
        { "914400", "914400", "-914400" },
    };
    for (auto const& c : cases) {
        std::string const drawing = "<w:r><w:drawing><wp:anchor distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\" simplePos=\"0\" relativeHeight=\"2\" "
                                    "behindDoc=\"0\" locked=\"0\" layoutInCell=\"1\" allowOverlap=\"1\"><wp:simplePos x=\"0\" y=\"0\"/><wp:positionH relativeFrom=\"page\">"
                                    "<wp:posOffset>"
            + std::string(c.offset_h) + "</wp:posOffset></wp:positionH><wp:positionV relativeFrom=\"paragraph\"><wp:posOffset>" + c.offset_v
            + "</wp:posOffset></wp:positionV><wp:extent cx=\"" + c.extent + "\" cy=\"" + c.extent
            + "\"/><wp:wrapSquare wrapText=\"bothSides\"/><wp:docPr id=\"3\" name=\"p\"/><a:graphic><a:graphicData "
              "uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"><pic:pic><pic:nvPicPr><pic:cNvPr id=\"1\" name=\"p\"/><pic:cNvPicPr/>"
              "</pic:nvPicPr><pic:blipFill><a:blip r:embed=\"rIdP\"/></pic:blipFill><pic:spPr/></pic:pic></a:graphicData></a:graphic></wp:anchor>"
              "</w:drawing></w:r>";
        LaidDrawings laid(paragraph_with(drawing, 3) + "<w:p><w:r><w:t>After</w:t></w:r></w:p>");
        auto const& pages = laid.layout.package.paginated()->pages;
        ASSERT_FALSE(pages.empty()) << c.offset_h;
        PaginatedPage const& page = pages.front();
        Rect const picture = first_picture(page);
        EXPECT_GE(picture.min_x, page.page_rect.min_x - 0.01f) << c.offset_h << " " << c.extent;
        EXPECT_LE(picture.max_x, page.page_rect.max_x + 0.01f) << c.offset_h << " " << c.extent;
        EXPECT_GE(picture.min_y, page.page_rect.min_y - 0.01f) << c.offset_v << " " << c.extent;
        EXPECT_LE(picture.max_y, page.page_rect.max_y + 0.01f) << c.offset_v << " " << c.extent;
        // The text is laid out, on this page or the next.
        size_t lines = 0;
        for (auto const& each : pages)
            lines += line_boxes(each).size();
        EXPECT_GE(lines, 2u) << c.offset_h << " " << c.extent;
    }
}
