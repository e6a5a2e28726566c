#include "rendering/typesetting/NodeBuilders.h"
#include "rendering/typesetting/PageRenderer.h"

#include <gtest/gtest.h>

using namespace quarvel::rendering;
using namespace quarvel::rendering::test;

namespace {

PaginatedPage page_of(float height)
{
    PaginatedPage page;
    page.page_rect = Rect { 0, 0, 595, height };
    page.content_rect = Rect { 72, 72, 523, height - 72 };
    return page;
}

}

TEST(PageRenderer, PagesStackWithATwentyUnitGap)
{
    std::vector<PaginatedPage> pages;
    pages.push_back(page_of(842));
    pages.push_back(page_of(842));
    pages.push_back(page_of(500));
    pages[1].section_index = 2;
    std::array<float, 2> extent { 0, 0 };
    auto rendered = PageRenderer::render_pages(pages, extent);
    ASSERT_EQ(rendered.size(), 3u);
    EXPECT_EQ(rendered[0].page_rect, (Rect { 0, 0, 595, 842 }));
    EXPECT_EQ(rendered[1].page_rect, (Rect { 0, 862, 595, 1704 }));
    EXPECT_EQ(rendered[1].section_index, 2u);
    EXPECT_EQ(rendered[2].page_rect.min_y, 1724);
    EXPECT_EQ(extent[1], 2224);
    // Pages without header or footer keep the empty rectangle.
    EXPECT_EQ(rendered[0].header_rect, Rect::empty());
    EXPECT_EQ(rendered[0].footer_rect, Rect::empty());
}

TEST(PageRenderer, BlocksAndGlyphsAreMovedToThePagesPlace)
{
    std::vector<PaginatedPage> pages;
    pages.push_back(page_of(100));
    pages.push_back(page_of(842));
    ShapedParagraph paragraph = paragraph_of({ 12 }, 72, 523);
    paragraph.block_id = 41;
    paragraph.set_section_index(1);
    paragraph.is_split = true;
    auto line_text = std::make_shared<LaidOutText>(*rows_text({ 12 }, { "ab" }));
    auto job = std::make_shared<TextLayoutJob>(*line_text->job);
    RunFormat changed = job->sections[0].format;
    changed.color = quarvel::stdx::Color { 1, 2, 3, 255 };
    changed.bold = true;
    changed.underline = Stroke { 1, {} };
    job->sections[0].format = changed;
    line_text->job = job;
    line_text->rows[0].glyphs[1].kind = 7;
    paragraph.items[0].as_line()->row_text = line_text;
    paragraph.items.push_back(LayoutNode(ShapedLine {}));
    paragraph.items.push_back(LayoutNode::empty());
    LayoutNode node(std::move(paragraph));
    node.arrange();
    node.translate_y(80);
    pages[1].body.push_back(std::move(node));
    std::array<float, 2> extent { 0, 0 };
    auto rendered = PageRenderer::render_pages(pages, extent);

    auto const& body = rendered[1].body;
    ASSERT_EQ(body.size(), 1u);
    EXPECT_EQ(body[0].kind, LayoutBlockKind::Paragraph);
    EXPECT_EQ(body[0].block_id, 41u);
    EXPECT_EQ(body[0].section_index, 1u);
    EXPECT_TRUE(body[0].is_split);
    EXPECT_EQ(body[0].rect, (Rect { 72, 200, 523, 212 }));
    // A line without text renders nothing; an empty node renders an empty block.
    ASSERT_EQ(body[0].children.size(), 2u);
    auto const& line = body[0].children[0];
    EXPECT_EQ(line.kind, LayoutBlockKind::Line);
    EXPECT_EQ(line.rect, (Rect { 72, 200, 92, 212 }));
    ASSERT_EQ(line.glyphs.size(), 2u);
    EXPECT_EQ(line.glyphs[0].code_point, uint32_t('a'));
    EXPECT_EQ(line.glyphs[0].rect, (Rect { 72, 200, 82, 212 }));
    EXPECT_EQ(line.glyphs[1].rect, (Rect { 82, 200, 92, 212 }));
    EXPECT_EQ(line.glyphs[0].kind, 0u);
    EXPECT_EQ(line.glyphs[1].kind, 0u);
    EXPECT_EQ(line.glyphs[0].color, 0xff030201u);
    EXPECT_EQ(line.glyphs[0].style, LayoutGlyph::style_bold);
    EXPECT_TRUE(line.glyphs[0].underline);
    EXPECT_FALSE(line.glyphs[0].strikethrough);
    EXPECT_EQ(body[0].children[1].kind, LayoutBlockKind::Empty);
}

TEST(PageRenderer, HeadersFootersNotesCommentsContainersAndImages)
{
    std::vector<PaginatedPage> pages;
    pages.push_back(page_of(842));
    PaginatedPage& page = pages[0];
    page.header.emplace();
    page.header->push_back(paragraph_node({ 10 }, 72, 523));
    page.header->front().translate_y(36);
    page.footer.emplace();

    ShapedComment open_range;
    open_range.range_start = 3;
    open_range.blocks.push_back(paragraph_node({ 10 }, 72, 523));
    page.body.push_back(LayoutNode(std::move(open_range)));
    ShapedComment closed_range;
    closed_range.range_start = 3;
    closed_range.range_end = 9;
    closed_range.comment_id = 4;
    closed_range.blocks.push_back(paragraph_node({ 10 }, 72, 523));
    page.body.push_back(LayoutNode(std::move(closed_range)));
    page.body.back().arrange();
    ShapedContainer table = container_of(72, 523, {});
    table.block_id = 5;
    table.is_split = true;
    table.children.push_back(LayoutNode(ShapedImage { "bytes://picture", nullptr, Rect { 72, 0, 172, 50 } }));
    page.body.push_back(LayoutNode(std::move(table)));
    page.footnotes.push_back(note_of(0, { 10 }));
    page.footnotes.back().separator = true;
    page.footnotes.push_back(note_of(7, { 10 }));
    page.footnotes.back().nodes[0].translate_y(700);

    std::array<float, 2> extent { 0, 0 };
    auto rendered = PageRenderer::render_pages(pages, extent);
    auto const& layout = rendered[0];
    EXPECT_EQ(layout.header_rect, (Rect { 72, 36, 523, 46 }));
    ASSERT_EQ(layout.header.size(), 1u);
    // A footer without nodes has the zero rectangle.
    EXPECT_EQ(layout.footer_rect, zero_rect);
    // The comment with an open range renders nothing.
    ASSERT_EQ(layout.body.size(), 2u);
    EXPECT_EQ(layout.body[0].kind, LayoutBlockKind::Comment);
    EXPECT_EQ(layout.body[0].rect, (Rect { 72, 4, 523, 14 }));
    EXPECT_EQ(layout.body[0].comment_id, 4);
    ASSERT_EQ(layout.body[0].children.size(), 1u);
    EXPECT_EQ(layout.body[1].kind, LayoutBlockKind::Container);
    EXPECT_EQ(layout.body[1].block_id, 5u);
    EXPECT_TRUE(layout.body[1].is_split);
    ASSERT_EQ(layout.body[1].children.size(), 1u);
    EXPECT_EQ(layout.body[1].children[0].kind, LayoutBlockKind::Image);
    EXPECT_EQ(layout.body[1].children[0].source, "bytes://picture");
    // A separator's area names no note.
    ASSERT_EQ(layout.footnotes.size(), 2u);
    EXPECT_EQ(layout.footnotes[0].note_id, std::nullopt);
    EXPECT_EQ(layout.footnotes[1].note_id, 7);
    EXPECT_EQ(layout.footnotes[1].rect, (Rect { 0, 700, 100, 710 }));
}
