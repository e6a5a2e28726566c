/*
 * Checks how place_and_paint_pages stacks a document's pages, paints those in view and moves the
 * hit-test canvas along with them. Each test lays out a document, some then swap in hand-made
 * pages, and the lines a TracePainter recorded are compared with expected text. The expected
 * heights follow one sum: the page heights, 20 for each page and a base of 20. The region's cursor
 * is where the first page starts, so a test scrolls by changing it.
 */
#include "AnnotatorFixture.h"

#include "quarvel/annotator/DocumentCanvas.h"
#include "quarvel/annotator/TracePainter.h"

#include <gtest/gtest.h>

namespace quarvel::annotator {

using cursor::test::make_document;
using test::laid_out;
using test::paragraphs_xml;

namespace {

// Replaces the paginated pages by empty pages of the given sizes.
void set_page_sizes(document::OpenDocument& record, std::vector<Vec2> sizes)
{
    auto& package = record.layout->package;
    // The old pages are taken out before new ones are set. A failed assertion returns from this
    // helper only; the calling test goes on.
    ASSERT_TRUE(package.take_paginated().has_value());
    std::vector<rendering::PaginatedPage> pages;
    for (auto size : sizes) {
        rendering::PaginatedPage page;
        page.page_rect = Rect { 0, 0, size.x, size.y };
        // Margins of 50 at the sides and 60 above and below. A page 100 wide therefore gets a
        // content area of no width, from 50 to 50, which the debug outline test expects.
        page.content_rect = Rect { 50, 60, size.x - 50, size.y - 60 };
        pages.push_back(std::move(page));
    }
    package.set_paginated(std::move(pages));
}

CanvasRegion region_at(Vec2 cursor, Rect clip)
{
    CanvasRegion region;
    region.cursor = cursor;
    region.clip = clip;
    // The offset is the cursor negated: a cursor of (40, -70) gives (-40, 70). Tests set only the
    // cursor, and the two cannot drift apart.
    region.viewport_offset = { -cursor.x, -cursor.y };
    return region;
}

std::string sheets(TracePainter const& painter)
{
    std::string out;
    for (auto const& line : painter.lines()) {
        // Keeps the painting order, which the expected strings rely on, and drops text and the
        // plain "line" entries.
        if (line.starts_with("fill") || line.starts_with("outline"))
            out += line + "\n";
    }
    return out;
}

}

TEST(DocumentCanvas, ContentSizeAndPagePlaces)
{
    auto record = laid_out(make_document(paragraphs_xml(3)));
    set_page_sizes(record, { { 595, 842 }, { 595, 842 }, { 420, 595 } });
    Tessellator tessellator;
    tessellator.font_texture_size = std::pair<uint32_t, uint32_t> { 1024, 1024 };
    // Only the second page is in view: the first is skipped but moves the origin on.
    TracePainter painter;
    // With the origin at y = 5 the first page ends at 847, above the clip's top of 900, and the
    // third starts at 1729, below its bottom of 1500.
    auto placement = place_and_paint_pages(record, tessellator, painter, region_at({ 10, 5 }, Rect { 0, 900, 800, 1500 }));
    EXPECT_TRUE(placement.placed);
    // 842 + 842 + 595 is 2279, three times 20 makes 2339, and the base 20 gives 2359. The width is
    // that of the widest page.
    EXPECT_EQ(placement.min_size.y, 2359.0f);
    EXPECT_EQ(placement.min_size.x, 595.0f);
    // The second page starts at 5 + 842 + 20 = 867 and ends 842 further down, at 1709.
    EXPECT_EQ(sheets(painter), "fill 10.00,867.00 605.00,1709.00 255,255,255,255\n"
                               "outline 10.00,867.00 605.00,1709.00 width 1.00 160,160,160,255\n");
    // The origin moves past all three pages, painted or not, but without the base height: 2279 +
    // 60.
    EXPECT_EQ(tessellator.origin.y, 5.0f + 2339.0f);
    EXPECT_FALSE(record.needs_redraw);
}

TEST(DocumentCanvas, NoPagesGiveTheBaseHeightAndNothingPainted)
{
    auto record = laid_out(make_document(paragraphs_xml(1)));
    set_page_sizes(record, {});
    Tessellator tessellator;
    TracePainter painter;
    auto placement = place_and_paint_pages(record, tessellator, painter, region_at({ 0, 0 }, Rect { 0, 0, 800, 600 }));
    EXPECT_EQ(placement.min_size, (Vec2 { 0, 20 }));
    EXPECT_TRUE(painter.lines().empty());
}

TEST(DocumentCanvas, DebugOutlines)
{
    auto record = laid_out(make_document(paragraphs_xml(1)));
    set_page_sizes(record, { { 100, 200 } });
    Tessellator tessellator;
    tessellator.debug_outlines = true;
    TracePainter painter;
    place_and_paint_pages(record, tessellator, painter, region_at({ 0, 0 }, Rect { 0, 0, 800, 600 }));
    // The content outline comes before the page's border, and the red one last, around the whole
    // content: 200 + 20 + 20 = 240 high.
    EXPECT_EQ(sheets(painter), "fill 0.00,0.00 100.00,200.00 255,255,255,255\n"
                               "outline 50.00,60.00 50.00,140.00 width 1.00 240,230,140,255\n"
                               "outline 0.00,0.00 100.00,200.00 width 1.00 160,160,160,255\n"
                               "outline 0.00,0.00 100.00,240.00 width 1.00 255,0,0,255\n");
    tessellator.debug_outlines = false;
    tessellator.dark_mode = true;
    // The painter collects across calls; without this the second comparison would also see the
    // sheets of the first pass.
    painter.clear();
    place_and_paint_pages(record, tessellator, painter, region_at({ 0, 0 }, Rect { 0, 0, 800, 600 }));
    // Dark mode changes the sheet's fill but not its border.
    EXPECT_EQ(sheets(painter), "fill 0.00,0.00 100.00,200.00 26,26,26,255\n"
                               "outline 0.00,0.00 100.00,200.00 width 1.00 160,160,160,255\n");
}

// Scrolling moves the hit-test geometry with the painted pages by exactly the scroll amount; an
// unchanged position moves nothing.
TEST(DocumentCanvas, ScrollingMovesTheCanvasByTheScrollAmount)
{
    auto record = laid_out(make_document(paragraphs_xml(60)));
    // Guards the access to the second page below; 60 paragraphs are there to fill more than one.
    ASSERT_GE(record.canvas.pages().size(), 2u);
    Tessellator tessellator;
    tessellator.font_texture_size = std::pair<uint32_t, uint32_t> { 1024, 1024 };
    TracePainter painter;
    Rect clip { 0, 0, 900, 700 };
    place_and_paint_pages(record, tessellator, painter, region_at({ 40, 30 }, clip));
    auto caret = cursor::test::body_at({ 5 }, 3);
    auto before = record.canvas.caret_rect(caret);
    ASSERT_TRUE(before.has_value());
    Rect second_page = record.canvas.to_view(record.canvas.pages()[1]->page_rect);
    EXPECT_EQ(record.canvas.to_view(record.canvas.pages()[0]->page_rect).min_y, 30.0f);
    // A point just right of the caret at half its height, taken as the reference for the same
    // point after scrolling.
    auto hit = record.canvas.pointer_at_point(before->min_x + 1, (before->min_y + before->max_y) / 2);

    // The cursor goes from 30 to -70, so everything has to move up by 100 and not sideways.
    place_and_paint_pages(record, tessellator, painter, region_at({ 40, -70 }, clip));
    auto after = record.canvas.caret_rect(caret);
    ASSERT_TRUE(after.has_value());
    EXPECT_EQ(after->min_y, before->min_y - 100);
    EXPECT_EQ(after->min_x, before->min_x);
    EXPECT_EQ(record.canvas.to_view(record.canvas.pages()[1]->page_rect).min_y, second_page.min_y - 100);
    // The point moved with the page, so it must still name the same place in the document.
    EXPECT_EQ(record.canvas.pointer_at_point(after->min_x + 1, (after->min_y + after->max_y) / 2), hit);

    Vec2 offset = record.canvas.view_offset();
    // The same region again: an offset that added up from call to call, instead of following the
    // region, would show here.
    place_and_paint_pages(record, tessellator, painter, region_at({ 40, -70 }, clip));
    EXPECT_EQ(record.canvas.view_offset(), offset);
}

// The painted sheets and the canvas pages lie on one another.
TEST(DocumentCanvas, CanvasPagesLieOnThePaintedSheets)
{
    auto record = laid_out(make_document(paragraphs_xml(60)));
    Tessellator tessellator;
    tessellator.font_texture_size = std::pair<uint32_t, uint32_t> { 1024, 1024 };
    TracePainter painter;
    // The start lies 300 above the clip, so the first sheet is cut by its top edge; the clip is
    // tall to take in the pages after it.
    place_and_paint_pages(record, tessellator, painter, region_at({ 12, -300 }, Rect { 0, 0, 2000, 4000 }));
    std::string expected;
    char line[128];
    for (auto const& page : record.canvas.pages()) {
        Rect rect = record.canvas.to_view(page->page_rect);
        // A page wholly above the clip's top at 0 is not painted, so none is expected for it.
        if (rect.max_y < 0)
            continue;
        // Compared as text, so the two decimals must match the painter's own format.
        std::snprintf(line, sizeof line, "fill %.2f,%.2f %.2f,%.2f 255,255,255,255\n", double(rect.min_x), double(rect.min_y), double(rect.max_x), double(rect.max_y));
        expected += line;
    }
    std::string painted;
    for (auto const& l : painter.lines()) {
        // White fills alone count as sheets; fills in other colours may belong to the page's
        // content.
        if (l.starts_with("fill") && l.ends_with("255,255,255,255"))
            painted += l + "\n";
    }
    EXPECT_EQ(painted, expected);
}

TEST(DocumentCanvas, SeparatorRuleOnlyForAreasWithNodes)
{
    auto record = laid_out(make_document(paragraphs_xml(1)));
    auto& package = record.layout->package;
    auto paginated = package.take_paginated();
    ASSERT_TRUE(paginated.has_value());
    rendering::PaginatedPage page;
    page.page_rect = Rect { 0, 0, 300, 400 };
    // Marked as a separator but holding no nodes, so it must leave no rule.
    rendering::ShapedNote empty_separator;
    empty_separator.separator = true;
    page.footnotes.push_back(std::move(empty_separator));
    rendering::ShapedNote separator;
    separator.separator = true;
    rendering::ShapedImage rule;
    // The rule is drawn along the middle of this rectangle, at y = (300 + 302) / 2 = 301, from x =
    // 10 to 110.
    rule.rect = Rect { 10, 300, 110, 302 };
    separator.nodes.push_back(rendering::LayoutNode(std::move(rule)));
    page.footnotes.push_back(std::move(separator));
    std::vector<rendering::PaginatedPage> pages;
    pages.push_back(std::move(page));
    package.set_paginated(std::move(pages));
    Tessellator tessellator;
    TracePainter painter;
    place_and_paint_pages(record, tessellator, painter, region_at({ 0, 0 }, Rect { 0, 0, 800, 600 }));
    size_t rules = 0;
    for (auto const& line : painter.lines()) {
        // Matches the start of the entry, so the page's "outline" is not counted.
        if (line.starts_with("line"))
            ++rules;
    }
    EXPECT_EQ(rules, 1u);
    EXPECT_NE(painter.text().find("line 10.00,301.00 110.00,301.00 width 1.00 227,61,148,255"), std::string::npos) << painter.text();
}

TEST(DocumentCanvas, CorpusPageGolden)
{
    auto model = cursor::test::open_corpus_document("pandoc/inline_formatting.docx");
    ASSERT_TRUE(model.has_value());
    auto context = rendering::LayoutContext::with_builtin_fonts();
    auto record = laid_out(std::move(*model), "inline_formatting.docx", &context);
    Tessellator tessellator;
    tessellator.font_texture = 1;
    tessellator.font_texture_size = std::pair<uint32_t, uint32_t> { 2048, 2048 };
    TracePainter painter;
    auto placement = place_and_paint_pages(record, tessellator, painter, region_at({ 20, 0 }, Rect { 0, 0, 1000, 900 }));
    ASSERT_TRUE(placement.placed);
    char size[64];
    std::snprintf(size, sizeof size, "content %.2f x %.2f\n", double(placement.min_size.x), double(placement.min_size.y));
    // The content size goes in front of the trace, so the golden text also changes when only the
    // measured size does.
    test::expect_golden("inline_formatting_page1", size + painter.text());
}

}
