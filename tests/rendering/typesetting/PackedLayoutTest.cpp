// A page packed and unpacked comes back as it was, in about half its laid-out size; a page
// kept packed unpacks when read and lets the unpacked blocks go again.
#include "rendering/typesetting/PackedLayout.h"
#include "rendering/typesetting/RenderedPage.h"

#include <gtest/gtest.h>

#include <cmath>

namespace quarvel::rendering {
namespace {

LayoutGlyph packed_test_glyph(uint32_t code_point, float x, float y)
{
    LayoutGlyph glyph;
    glyph.code_point = code_point;
    glyph.rect = { x, y, x + 6.5f, y + 12.25f };
    glyph.color = 0xff000000;
    return glyph;
}

void expect_same_blocks(std::vector<LayoutBlock> const& a, std::vector<LayoutBlock> const& b)
{
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].kind, b[i].kind);
        EXPECT_EQ(a[i].is_split, b[i].is_split);
        EXPECT_EQ(a[i].repeated, b[i].repeated);
        EXPECT_EQ(a[i].rect, b[i].rect);
        EXPECT_EQ(a[i].block_id, b[i].block_id);
        EXPECT_TRUE(a[i].text_bottom == b[i].text_bottom || (std::isnan(a[i].text_bottom) && std::isnan(b[i].text_bottom)));
        EXPECT_EQ(a[i].section_index, b[i].section_index);
        EXPECT_EQ(a[i].comment_id, b[i].comment_id);
        EXPECT_EQ(a[i].glyphs, b[i].glyphs);
        EXPECT_EQ(a[i].source, b[i].source);
        expect_same_blocks(a[i].children, b[i].children);
    }
}

// A page as a PDF's text lays it out: paragraphs of lines of glyphs, with every field that a
// glyph or a block may carry set somewhere.
PageLayout packed_test_page()
{
    PageLayout page;
    page.page_rect = { 0, 100, 612, 892 };
    page.section_index = 3;
    page.section_first = true;
    for (int p = 0; p < 3; ++p) {
        LayoutBlock paragraph;
        paragraph.kind = LayoutBlockKind::Paragraph;
        paragraph.rect = { 72, 100.0f + 40 * p, 540, 130.0f + 40 * p };
        paragraph.block_id = docx::BlockId(1'000'000 + p);
        paragraph.section_index = uint32_t(p);
        paragraph.is_split = p == 1;
        for (int l = 0; l < 2; ++l) {
            LayoutBlock line;
            line.kind = LayoutBlockKind::Line;
            float const y = 100.0f + 40 * p + 14 * l;
            line.rect = { 72, y, 540, y + 14 };
            line.text_bottom = l == 0 ? y + 12 : std::numeric_limits<float>::quiet_NaN();
            for (int g = 0; g < 40; ++g)
                line.glyphs.push_back(packed_test_glyph(uint32_t(g % 3 == 0 ? 0x4E2D : 'a' + g % 26), 72 + 6.5f * g, y));
            // A glyph of another format and row, one of another kind, one that continues.
            line.glyphs[5].style = LayoutGlyph::style_bold | LayoutGlyph::style_italic;
            line.glyphs[5].underline = true;
            line.glyphs[6].rect.min_y -= 3;
            line.glyphs[7].kind = 3;
            line.glyphs[8].continues_character = true;
            line.glyphs[9].double_strikethrough = true;
            line.glyphs[9].vertical_align = 1;
            line.glyphs[10].code_point = 0x1F600;
            paragraph.children.push_back(std::move(line));
        }
        page.body.push_back(std::move(paragraph));
    }
    LayoutBlock comment;
    comment.kind = LayoutBlockKind::Comment;
    comment.comment_id = -42;
    comment.repeated = true;
    comment.rect = Rect::empty();
    LayoutBlock image;
    image.kind = LayoutBlockKind::Image;
    image.source = "word/media/image1.png";
    comment.children.push_back(std::move(image));
    page.body.push_back(std::move(comment));
    return page;
}

TEST(PackedLayout, APageComesBackAsItWasInAboutHalfItsSize)
{
    PageLayout const page = packed_test_page();
    auto packed = PackedLayout::pack(page);
    ASSERT_TRUE(packed);
    PageLayout const back = packed->unpack();
    EXPECT_EQ(back.page_rect, page.page_rect);
    EXPECT_EQ(back.header_rect, page.header_rect);
    EXPECT_EQ(back.footer_rect, page.footer_rect);
    EXPECT_EQ(back.section_index, page.section_index);
    EXPECT_EQ(back.section_first, page.section_first);
    expect_same_blocks(back.body, page.body);
    // 240 glyphs laid out take 28 bytes each, their blocks more; packed, all of it takes
    // less than 60 % of the glyphs alone.
    EXPECT_LT(packed->size(), 240u * sizeof(LayoutGlyph) * 6 / 10);

    // A page with a header stays as it is.
    PageLayout with_header = page;
    with_header.header.push_back(LayoutBlock {});
    EXPECT_FALSE(PackedLayout::pack(with_header));
}

TEST(PackedLayout, APageKeptPackedUnpacksWhenReadAndLetsItGo)
{
    RenderedPage const page(packed_test_page(), RenderedPage::Packed {});
    EXPECT_TRUE(page.is_releasable());
    EXPECT_FALSE(page.is_rendered());
    EXPECT_EQ(page.page_rect, (Rect { 0, 100, 612, 892 }));
    // Read for a walk alone, it stays packed.
    expect_same_blocks(page.text_layout()->body, packed_test_page().body);
    EXPECT_FALSE(page.is_rendered());
    auto const layout = page.layout();
    EXPECT_TRUE(page.is_rendered());
    expect_same_blocks(layout->body, packed_test_page().body);
    EXPECT_TRUE(page.release());
    EXPECT_FALSE(page.is_rendered());
    // What was read stays valid with its reader.
    EXPECT_EQ(layout->body.size(), 4u);

    RenderedPage const shown(packed_test_page(), RenderedPage::Packed { .rendered = true });
    EXPECT_TRUE(shown.is_rendered());
    EXPECT_TRUE(shown.release());
    // A page of a given layout keeps it.
    RenderedPage const given(packed_test_page());
    EXPECT_FALSE(given.is_releasable());
    EXPECT_FALSE(given.release());
}

}
}
