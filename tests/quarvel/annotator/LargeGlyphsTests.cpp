// Glyphs shown larger than the glyph atlas holds them are drawn at the size shown, each from a
// texture of its own in the text's colour, and not stretched from the atlas.
#include "AnnotatorFixture.h"

#include "quarvel/annotator/LargeGlyphs.h"
#include "quarvel/annotator/PagePainter.h"
#include "quarvel/annotator/TracePainter.h"
#include "rendering/framing/FramingFixture.h"
#include "rendering/tessellation/RowTessellator.h"
#include "rendering/text/SizedFace.h"

#include <gtest/gtest.h>

namespace quarvel::annotator {

namespace {

// The first line of the first page of a document of one paragraph, with its run properties.
rendering::test::PackageParts one_paragraph(std::string const& run_properties, std::string const& text)
{
    rendering::test::PackageParts parts;
    // A page 22 inches wide, that a line of huge text fits on.
    parts.body = rendering::test::run_paragraph(text, run_properties)
        + "<w:sectPr><w:pgSz w:w=\"31680\" w:h=\"31680\"/><w:pgMar w:top=\"1440\" w:right=\"1440\" w:bottom=\"1440\" w:left=\"1440\"/></w:sectPr>";
    return parts;
}

struct LaidGlyphs {
    rendering::LayoutContext context = rendering::LayoutContext::with_builtin_fonts();
    document::OpenDocument record;
    explicit LaidGlyphs(std::string const& run_properties, std::string const& text)
        : record(test::laid_out(rendering::test::open_package(one_paragraph(run_properties, text)), "fixture.docx", &context))
    {
    }
    // In a copy of the first page's nodes, at their places, kept with the fixture.
    rendering::ShapedLine const* first_line() const
    {
        auto const* paginated = record.layout->package.paginated();
        rendering::ShapedLine const* found = nullptr;
        if (paginated && !paginated->pages.empty()) {
            nodes = rendering::owned_nodes(paginated->pages.front().body);
            for (auto const& node : nodes)
                node.for_each_line([&](rendering::ShapedLine const& line) { found = found ? found : &line; });
        }
        return found;
    }
    mutable std::vector<rendering::LayoutNode> nodes;
};

size_t count_of(std::string const& text, std::string const& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

}

TEST(LargeGlyphs, GlyphsPastTheAtlasSizeAreDrawnAtTheirSizeInTheTextsColour)
{
    // 400 points at 1.25 pixels a point is 500 pixels an em: from the atlas. 800 points is 1000
    // pixels an em, past what the atlas holds: each glyph is drawn at its size.
    LaidGlyphs small("<w:sz w:val=\"800\"/>", "HI");
    LaidGlyphs large("<w:sz w:val=\"1600\"/><w:color w:val=\"C00000\"/>", "HI");
    auto const* small_line = small.first_line();
    auto const* large_line = large.first_line();
    ASSERT_TRUE(small_line && small_line->row_text);
    ASSERT_TRUE(large_line && large_line->row_text);
    EXPECT_FALSE(small_line->row_text->large_glyphs());
    ASSERT_TRUE(large_line->row_text->large_glyphs());
    EXPECT_EQ(large_line->row_text->large_glyphs()->size(), 2u);

    test::FakeTextures textures;
    LargeGlyphs glyphs(textures);
    rendering::MonotonicTime const start {};
    glyphs.begin_frame(start);
    Tessellator tessellator;
    tessellator.font_texture = 7;
    tessellator.font_texture_size = std::pair<uint32_t, uint32_t> { 4096, 4096 };
    tessellator.large_glyphs = &glyphs;
    TracePainter painter;
    paint_layout_node(tessellator, rendering::LayoutNode(large_line->clone()), painter);
    std::string const trace = painter.text();
    // Two images tinted red, and no glyph quad of the atlas for them.
    EXPECT_EQ(count_of(trace, "tint 192,0,0,255"), 2u) << trace;
    EXPECT_EQ(textures.uploads, 2u);
    // The last one, the I, as tall as its cap height at 1000 pixels an em: some 650 texels, not
    // the 576-pixel em of the atlas stretched.
    EXPECT_GT(textures.last_height, int(rendering::SizedFace::max_raster_pixels));
    size_t quads = 0;
    for (auto const& row : rendering::RowTessellator::tessellate(*large_line->row_text))
        quads += (row.glyph_vertex_end - row.glyph_vertex_start) / 4;
    EXPECT_EQ(quads, 0u);

    // Painted again a second later: the same textures, not drawn again. Shown in the last frame
    // they stay however long the window draws none; out of it, they go `default_idle` after they
    // were last painted, at the time the store gives, with no frame counted.
    auto const again = start + std::chrono::seconds(1);
    glyphs.begin_frame(again);
    paint_layout_node(tessellator, rendering::LayoutNode(large_line->clone()), painter);
    EXPECT_EQ(glyphs.draw_count(), 2u);
    EXPECT_FALSE(glyphs.next_release());
    glyphs.release_idle(again + std::chrono::hours(1));
    EXPECT_EQ(glyphs.size(), 2u);
    glyphs.begin_frame(again + std::chrono::seconds(2));
    EXPECT_EQ(glyphs.next_release(), again + LargeGlyphs::default_idle);
    glyphs.release_idle(again + LargeGlyphs::default_idle - std::chrono::milliseconds(1));
    EXPECT_EQ(glyphs.size(), 2u);
    glyphs.release_idle(again + LargeGlyphs::default_idle);
    EXPECT_EQ(glyphs.size(), 0u);
    EXPECT_EQ(textures.releases, 2u);
    EXPECT_FALSE(glyphs.next_release());

    // The text of ordinary size: quads of the atlas, no image.
    TracePainter small_painter;
    paint_layout_node(tessellator, rendering::LayoutNode(small_line->clone()), small_painter);
    EXPECT_EQ(count_of(small_painter.text(), "image"), 0u);
}

}
