// Pages painted from the meshes the painter keeps for its lines show exactly what pages
// painted from meshes built on the spot show, whether the meshes are kept from a frame
// before or built again after their release.
#include "AnnotatorFixture.h"

#include "quarvel/annotator/DocumentCanvas.h"
#include "rendering/fonts/FontSet.h"
#include "rendering/fonts/FontSetSlot.h"
#include "rendering/tessellation/RowMeshCache.h"
#include "rendering/typesetting/PaginatedPage.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace quarvel::annotator {

namespace {

using namespace std::chrono_literals;
using Clock = rendering::RowMeshCache::Clock;

// Every vertex and index of the text meshes painted, with where they were painted.
class MeshRecorder final : public Painter {
public:
    Rect clip_rect() const override { return Rect { -1e9f, -1e9f, 1e9f, 1e9f }; }
    void push_clip(Rect) override { }
    void pop_clip() override { }
    void fill_rect(Rect, Color) override { }
    void outline_rect(Rect, float, Color) override { }
    void line(Vec2, Vec2, float, Color) override { }
    void image(Rect, TextureHandle, Color) override { }
    void label(Rect, std::string_view, Color) override { }
    void text_mesh(std::span<rendering::RowMesh const> rows, Vec2 offset, Vec2 uv_scale, TextureHandle texture) override
    {
        char buffer[160];
        std::snprintf(buffer, sizeof buffer, "mesh %llu at %a,%a uv %a,%a\n", static_cast<unsigned long long>(texture), double(offset.x), double(offset.y),
            double(uv_scale.x), double(uv_scale.y));
        out += buffer;
        for (auto const& row : rows) {
            for (auto const& v : row.mesh.vertices) {
                std::snprintf(buffer, sizeof buffer, " %a,%a %u,%u %02x%02x%02x%02x", double(v.position.x), double(v.position.y), v.uv.x, v.uv.y, v.color.r,
                    v.color.g, v.color.b, v.color.a);
                out += buffer;
            }
            out += "\n";
            for (auto index : row.mesh.indices)
                out += " " + std::to_string(index);
            out += "\n";
            ++meshes;
        }
    }

    std::string out;
    size_t meshes { 0 };
};

std::string paint_all(document::OpenDocument const& record, Tessellator& tessellator)
{
    MeshRecorder painter;
    float y = 0;
    for (auto const& page : record.layout->package.paginated()->pages) {
        tessellator.origin = { 10, y };
        paint_page(tessellator, page, translated(page.page_rect, tessellator.origin), painter);
        y += page.page_rect.height() + 20;
    }
    EXPECT_GT(painter.meshes, 3u);
    return painter.out;
}

}

TEST(RowMeshCache, PagesPaintedFromKeptOrRebuiltMeshesEqualThoseBuiltOnTheSpot)
{
    // Underlines, strike-through, highlights, sizes, super- and subscripts.
    for (bool const shedding : { false, true })
    for (char const* name : { "pandoc/inline_formatting.docx", "pandoc/tables.docx" }) {
        auto model = cursor::test::open_corpus_document(name);
        ASSERT_TRUE(model.has_value()) << name;
        auto context = rendering::LayoutContext::with_builtin_fonts();
        rendering::FontSet::prepare_frame(context, 1.0f, 2048);
        for (auto& [key, slot] : context.font_sets)
            slot->shed_glyphs = shedding;
        auto record = test::laid_out(std::move(*model), name, &context);
        // Lines that shed their glyphs are laid out again for the frame that builds their
        // meshes, which are kept under the line's own row text.
        size_t shed = 0;
        for (auto const& page : record.layout->package.paginated()->pages) {
            for (auto const& node : page.body)
                node.for_each_line([&](rendering::ShapedLine const& line) { shed += line.row_text && line.row_text->glyphs_shed ? 1 : 0; });
        }
        EXPECT_EQ(shed > 0, shedding) << name;
        Tessellator tessellator;
        tessellator.font_texture = 1;
        tessellator.font_texture_size = std::pair<uint32_t, uint32_t> { 2048, 2048 };
        tessellator.pixels_per_point = 1;
        std::string const on_the_spot = paint_all(record, tessellator);

        rendering::RowMeshCache cache({ .byte_budget = size_t(64) << 20, .idle = 1s });
        tessellator.row_meshes = &cache;
        Clock::time_point const start {};
        tessellator.now = start;
        EXPECT_EQ(paint_all(record, tessellator), on_the_spot) << name;
        uint64_t const built = cache.built();
        EXPECT_GT(built, 0u);
        // The next frame paints from the meshes kept.
        tessellator.now = start + 16ms;
        cache.release(start + 16ms);
        EXPECT_EQ(paint_all(record, tessellator), on_the_spot) << name;
        EXPECT_EQ(cache.built(), built) << name;
        // Released by time, then built again.
        cache.release(start + 2s);
        EXPECT_EQ(cache.size(), 0u);
        tessellator.now = start + 3s;
        EXPECT_EQ(paint_all(record, tessellator), on_the_spot) << name;
        EXPECT_EQ(cache.built(), 2 * built) << name;
    }
}

}
