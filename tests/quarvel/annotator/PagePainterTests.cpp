/*
 * Checks what the page painters emit for small hand-built layout nodes, and how large meshes reach
 * an ImGui draw list. The helpers build a node from the inside out: rows of glyphs become a
 * laid-out text, then a line, then a paragraph. paint_layout_node paints the node through a
 * Tessellator onto a TracePainter, whose text is compared with a golden dump or with literal
 * lines. The DrawListPainter cases skip layout: they pass ready meshes to a real draw list and
 * count its vertices, indices and commands.
 */
#include "AnnotatorFixture.h"

#include "platform/HeadlessToolkit.h"
#include "quarvel/annotator/DrawListPainter.h"
#include "quarvel/annotator/PagePainter.h"
#include "quarvel/annotator/TracePainter.h"
#include "rendering/tessellation/RowMesh.h"
#include "rendering/text/LaidOutText.h"

#include <gtest/gtest.h>

#include <imgui.h>

namespace quarvel::annotator {

using rendering::LayoutNode;

namespace {

// A row of `glyphs` glyphs whose quads are 10 wide and 20 high, from (0, 0).
rendering::TextRow row_of(size_t glyphs)
{
    rendering::TextRow row;
    for (size_t g = 0; g < glyphs; ++g) {
        rendering::TextGlyph glyph;
        glyph.chr = 'a';
        glyph.x = float(g) * 10;
        glyph.advance = 10;
        // Every glyph names image 1, and text_of supplies a single atlas rectangle for it, so the
        // two have to change together.
        glyph.image = 1;
        row.glyphs.push_back(glyph);
    }
    // With no glyphs the rectangle has zero width but is still 20 high, which is how the empty-row
    // case gets its row.
    row.rect = Rect { 0, 0, float(glyphs) * 10, 20 };
    return row;
}

// The same quads made by hand.
rendering::RowMesh mesh_of(size_t quads)
{
    rendering::RowMesh mesh;
    for (size_t g = 0; g < quads; ++g) {
        float x = float(g) * 10;
        // The texture corners are in texels, the same 8,16 to 18,36 as the atlas rectangle in
        // text_of. text_mesh is given the scale for them separately. Each quad adds four vertices
        // and six indices, which the draw list cases count on.
        mesh.mesh.add_quad({ x, 0 }, { x + 10, 20 }, { 8, 16 }, { 18, 36 }, { 0, 0, 0, 255 });
    }
    return mesh;
}

// Wraps rows in the least a text needs to be painted: a job with one opaque black section, and
// tables with one section entry and one atlas rectangle to match. Rows that used a second section
// or image would need entries added here.
std::shared_ptr<rendering::LaidOutText> text_of(std::vector<rendering::TextRow> rows)
{
    auto text = std::make_shared<rendering::LaidOutText>();
    text->rows = std::move(rows);
    auto job = std::make_shared<rendering::TextLayoutJob>();
    rendering::RunFormat format;
    format.color = { 0, 0, 0, 255 };
    job->sections.push_back(rendering::TextSection { format, 0, 0, 0 });
    text->job = std::move(job);
    auto tables = std::make_shared<rendering::GlyphTables>();
    tables->sections = { rendering::SectionMetrics { 20, 0 } };
    tables->images = { rendering::AtlasRect { 0, 0, 10, 20, 8, 16, 18, 36 } };
    text->tables = std::move(tables);
    return text;
}

LayoutNode line_at(float x, float y, std::vector<rendering::TextRow> rows)
{
    auto text = text_of(std::move(rows));
    rendering::ShapedLine line;
    line.row_text = std::move(text);
    line.x = x;
    line.y = y;
    return LayoutNode(std::move(line));
}

LayoutNode paragraph_of(std::vector<LayoutNode> items, float before, float after)
{
    rendering::ShapedParagraph paragraph;
    paragraph.items = std::move(items);
    paragraph.space_before = before;
    paragraph.set_space_after(after);
    paragraph.set_x0(0);
    paragraph.set_x1(100);
    return LayoutNode(std::move(paragraph));
}

Tessellator tessellator_at(float x, float y)
{
    Tessellator tessellator;
    tessellator.font_texture = 7;
    // Width and height differ, so texture coordinates scaled by the wrong axis would show in the
    // golden dump.
    tessellator.font_texture_size = std::pair<uint32_t, uint32_t> { 256, 512 };
    // Two pixels to the point puts the pixel grid at half points, the grid the first case expects
    // offsets to snap to.
    tessellator.pixels_per_point = 2;
    tessellator.origin = { x, y };
    return tessellator;
}

// paint gets the tessellator by mutable reference so that a case can change its settings before
// painting. The name is written into the golden dump, so renaming a case changes the expected
// text.
struct PainterCase {
    char const* name;
    std::function<void(Tessellator&, Painter&)> paint;
};

}

// Each case painted on a trace, all of them in one golden dump.
TEST(PagePainter, EdgeCases)
{
    std::vector<PainterCase> const cases {
        { "text run inside the view: one mesh, offset snapped to half points", [](Tessellator& t, Painter& p) {
             // Neither 10.3 nor 20.2 is a multiple of 0.5, so an offset left unsnapped would
             // change the dump.
             paint_layout_node(t, line_at(10.3f, 20.2f, { row_of(3) }), p);
         } },
        { "text run outside the view: nothing", [](Tessellator& t, Painter& p) {
             // With the origin at y 50 the line stands at 5050, far below the view's bottom at
             // 400.
             paint_layout_node(t, line_at(0, 5000, { row_of(3) }), p);
         } },
        { "text run partly inside: the whole mesh", [](Tessellator& t, Painter& p) {
             // The origin's 50 plus 340 puts the row from 390 to 410, across the view's bottom at
             // 400. All four glyphs must still be in the mesh, as the row is not cut to the view.
             paint_layout_node(t, line_at(0, 340, { row_of(4) }), p);
         } },
        { "an empty row adds nothing", [](Tessellator& t, Painter& p) {
             std::vector<rendering::TextRow> rows;
             rows.push_back(row_of(1));
             // The empty row stands between two filled ones, so the case also shows that the row
             // after it is still painted.
             rows.push_back(row_of(0));
             rows.push_back(row_of(2));
             paint_layout_node(t, line_at(0, 0, std::move(rows)), p);
         } },
        { "no atlas size: text skipped", [](Tessellator& t, Painter& p) {
             t.font_texture_size.reset();
             paint_layout_node(t, line_at(0, 0, { row_of(2) }), p);
         } },
        { "block with a fill and only a bottom border: the fill under the line", [](Tessellator& t, Painter& p) {
             rendering::ShapedContainer block;
             block.x0 = 0;
             block.x1 = 50;
             // Nothing is put inside the block, so its height has to come from min_height.
             block.min_height = 30;
             block.border_bottom = rendering::FramedBorder { 2, { 0, 0, 0, 255 } };
             block.fill = Color { 10, 20, 30, 255 };
             paint_layout_node(t, LayoutNode(std::move(block)), p);
         } },
        { "black and grey borders in dark mode", [](Tessellator& t, Painter& p) {
             t.dark_mode = true;
             rendering::ShapedContainer block;
             block.x0 = 0;
             block.x1 = 50;
             block.min_height = 30;
             block.border_top = rendering::FramedBorder { 1, { 0, 0, 0, 255 } };
             block.border_left = rendering::FramedBorder { 1, { 64, 64, 64, 255 } };
             paint_layout_node(t, LayoutNode(std::move(block)), p);
         } },
        { "comment balloon, light", [](Tessellator& t, Painter& p) {
             rendering::ShapedComment comment;
             comment.blocks.push_back(line_at(5, 5, { row_of(2) }));
             paint_layout_node(t, LayoutNode(std::move(comment)), p);
         } },
        { "comment balloon, dark", [](Tessellator& t, Painter& p) {
             t.dark_mode = true;
             rendering::ShapedComment comment;
             comment.blocks.push_back(line_at(5, 5, { row_of(2) }));
             paint_layout_node(t, LayoutNode(std::move(comment)), p);
         } },
        { "comment whose range never ends: nothing", [](Tessellator& t, Painter& p) {
             rendering::ShapedComment comment;
             // Only the start of the range is set. The block added below would be painted if the
             // missing end were ignored.
             comment.range_start = 3;
             comment.blocks.push_back(line_at(5, 5, { row_of(2) }));
             paint_layout_node(t, LayoutNode(std::move(comment)), p);
         } },
        { "paragraph with shading: round its lines, not its spacing", [](Tessellator& t, Painter& p) {
             auto node = paragraph_of({}, 6, 12);
             std::vector<LayoutNode> items;
             items.push_back(line_at(0, 10, { row_of(2) }));
             // The spacings of 6 and 12 differ, so shading that wrongly took in either one would
             // show which edge had moved.
             node = paragraph_of(std::move(items), 6, 12);
             node.as_paragraph()->decorate(Color { 255, 255, 0, 255 }, nullptr);
             paint_layout_node(t, node, p);
         } },
        { "paragraph with debug outlines", [](Tessellator& t, Painter& p) {
             t.debug_outlines = true;
             std::vector<LayoutNode> items;
             items.push_back(line_at(0, 10, { row_of(2) }));
             paint_layout_node(t, paragraph_of(std::move(items), 6, 12), p);
         } },
        { "picture without textures: placeholder", [](Tessellator& t, Painter& p) {
             rendering::ShapedImage image;
             image.source = "bytes://image1";
             image.bytes = std::make_shared<std::string const>("not a picture");
             image.rect = Rect { 10.2f, 10.2f, 60.3f, 40.3f };
             paint_layout_node(t, LayoutNode(std::move(image)), p);
         } },
        { "empty node", [](Tessellator& t, Painter& p) { paint_layout_node(t, LayoutNode::empty(), p); } },
    };
    std::string dump;
    for (auto const& c : cases) {
        // A fresh tessellator and painter for each case: the cases switch on dark mode or debug
        // outlines or drop the atlas size, and none of that may reach the next one.
        Tessellator tessellator = tessellator_at(100, 50);
        TracePainter painter(Rect { 0, 0, 800, 400 });
        c.paint(tessellator, painter);
        dump += std::string("# ") + c.name + "\n" + painter.text();
        // Written only when the count is not zero, so a case that starts skipping text gains a
        // line and no longer matches the golden file.
        if (tessellator.text_skipped)
            dump += "text skipped " + std::to_string(tessellator.text_skipped) + "\n";
    }
    test::expect_golden("page_painting_edge_cases", dump);
}

TEST(PagePainter, DebugOutlinesOffPaintNoDebugColours)
{
    Tessellator tessellator = tessellator_at(0, 0);
    TracePainter painter;
    std::vector<LayoutNode> items;
    items.push_back(line_at(0, 10, { row_of(2) }));
    paint_layout_node(tessellator, paragraph_of(std::move(items), 6, 12), painter);
    for (auto const& line : painter.lines())
        EXPECT_TRUE(line.starts_with("mesh")) << line;
}

TEST(PagePainter, LineRectanglesSplitWhereAGlyphIsLower)
{
    // The end of one line and the start of the next; then two glyphs of one line whose tops
    // differ, the later one lower.
    std::vector<Rect> two_lines { { 80, 0, 90, 20 }, { 90, 0, 100, 20 }, { 0, 24, 10, 44 }, { 10, 24, 20, 44 } };
    // The second rectangle has the same top as the first and joins it, giving 80 to 100. The third
    // has its top at 24, below 0, and so starts a new line.
    EXPECT_EQ(line_rects(two_lines), (std::vector<Rect> { { 80, 0, 100, 20 }, { 0, 24, 20, 44 } }));
    // A top of 12 under a top of 10 is enough to split, even though the two rectangles overlap in
    // height.
    std::vector<Rect> sizes { { 0, 10, 10, 20 }, { 10, 12, 20, 20 } };
    EXPECT_EQ(line_rects(sizes).size(), 2u);
    // The reverse order does not split: the later top of 10 is above 12, so the rectangle grows
    // upwards to 10 and stays one.
    std::vector<Rect> higher_later { { 0, 12, 10, 20 }, { 10, 10, 20, 20 } };
    EXPECT_EQ(line_rects(higher_later), (std::vector<Rect> { { 0, 10, 20, 20 } }));
    // A first line at or above the top of the view keeps its highlight.
    std::vector<Rect> above { { 0, -8, 10, 12 }, { 10, -8, 20, 12 }, { 0, 16, 10, 36 } };
    EXPECT_EQ(line_rects(above), (std::vector<Rect> { { 0, -8, 20, 12 }, { 0, 16, 10, 36 } }));
}

TEST(PagePainter, HighlightsWithoutColourPaintNothing)
{
    TracePainter painter;
    std::vector<Rect> rects { { 0, 10, 10, 20 } };
    paint_rect_highlights(painter, rects, std::nullopt, std::nullopt);
    EXPECT_TRUE(painter.lines().empty());
    paint_rect_highlights(painter, rects, std::nullopt, Color { 1, 2, 3, 255 });
    // The underline runs the rectangle's full width, one point above its bottom edge: 20 - 1 = 19.
    EXPECT_EQ(painter.text(), "line 0.00,19.00 10.00,19.00 width 1.00 1,2,3,255\n");
    cursor::Canvas canvas;
    // Without this the underline painted above would still be in the trace and the last check
    // would fail.
    painter.clear();
    paint_range_highlight(painter, canvas, {}, {}, std::nullopt);
    EXPECT_TRUE(painter.lines().empty());
}

// The toolkit's indices are 16 bits: a mesh of more than 65,535 vertices goes in pieces, each
// drawn from a vertex offset, and every index stays inside its piece.
TEST(DrawListPainter, LargeMeshesGoInPieces)
{
    quarvel::test::HeadlessToolkit toolkit;
    // Has to be set before the frame begins, because ImGui decides at the start of a frame whether
    // its draw lists may use vertex offsets.
    ImGui::GetIO().BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
    toolkit.begin_frame();
    ImDrawList* list = ImGui::GetForegroundDrawList();
    // Counts below are taken relative to this, so anything already in the list does not matter.
    size_t const before = static_cast<size_t>(list->VtxBuffer.Size);
    {
        DrawListPainter painter(*list);
        // 20,000 quads in one row: 80,000 vertices.
        std::vector<rendering::RowMesh> rows;
        rows.push_back(mesh_of(20000));
        rows.push_back(mesh_of(0));
        rows.push_back(mesh_of(3));
        painter.text_mesh(rows, { 0, 0 }, { 1.0f / 256, 1.0f / 256 }, 7);
    }
    // A quad cut between two pieces repeats its shared vertices in the second.
    size_t const added = static_cast<size_t>(list->VtxBuffer.Size) - before;
    EXPECT_GE(added, 80000u + 12u);
    // 80,012 vertices fit in two pieces of up to 65,536, so there is one cut, and it can repeat at
    // most the four vertices of one quad.
    EXPECT_LE(added, 80000u + 12u + 4u);
    size_t commands_on_texture = 0;
    size_t elements = 0;
    for (auto const& command : list->CmdBuffer) {
        if (command.TextureId != reinterpret_cast<ImTextureID>(uintptr_t(7)))
            continue;
        ++commands_on_texture;
        elements += command.ElemCount;
        for (unsigned i = 0; i < command.ElemCount; ++i) {
            unsigned index = list->IdxBuffer[static_cast<int>(command.IdxOffset + i)];
            // Indices are relative to the command's vertex offset, so the sum is the real place in
            // the buffer. ASSERT stops at the first bad index instead of reporting thousands.
            ASSERT_LT(command.VtxOffset + index, static_cast<unsigned>(list->VtxBuffer.Size));
        }
    }
    EXPECT_GE(commands_on_texture, 2u);
    // Six indices for each of the 20,003 quads, 120,018 in all: repeated vertices may raise the
    // vertex count, but no triangle may be lost or drawn twice.
    EXPECT_EQ(elements, 20003u * 6u);
    toolkit.end_frame();
}

// A renderer without vertex offsets cannot draw past 65,535 vertices in one list: a shape
// that would pass the limit is left out rather than drawn with wrapped indices.
TEST(DrawListPainter, WithoutVertexOffsetsLargeShapesAreLeftOut)
{
    quarvel::test::HeadlessToolkit toolkit;
    toolkit.begin_frame();
    ImDrawList* list = ImGui::GetForegroundDrawList();
    // The flag was not set for this toolkit. If the list allowed offsets anyway, the large mesh
    // would be drawn in pieces and the count below would mean nothing.
    ASSERT_FALSE(list->Flags & ImDrawListFlags_AllowVtxOffset);
    size_t const before = static_cast<size_t>(list->VtxBuffer.Size);
    {
        DrawListPainter painter(*list);
        std::vector<rendering::RowMesh> rows;
        rows.push_back(mesh_of(20000));
        painter.text_mesh(rows, { 0, 0 }, { 1, 1 }, 7);
        std::vector<rendering::RowMesh> small;
        small.push_back(mesh_of(2));
        // Painted after the large mesh on the same painter, to show that leaving one shape out
        // does not stop the next.
        painter.text_mesh(small, { 0, 0 }, { 1, 1 }, 7);
    }
    // Two quads of four vertices: the small mesh is there in full and the large one left nothing
    // behind, not even a part that would have fitted.
    EXPECT_EQ(static_cast<size_t>(list->VtxBuffer.Size) - before, 8u);
    toolkit.end_frame();
}

}
