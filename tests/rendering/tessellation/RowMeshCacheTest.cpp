#include "rendering/RenderingFixtures.h"
#include "rendering/tessellation/RowMeshCache.h"
#include "rendering/tessellation/RowTessellator.h"

#include <gtest/gtest.h>

#include <limits>

using namespace quarvel::rendering;
using namespace quarvel::rendering::test;
using namespace std::chrono_literals;

namespace {

using Clock = RowMeshCache::Clock;

// Two lines of underlined text: glyph quads and strokes.
std::shared_ptr<LaidOutText const> laid_out(std::string text)
{
    static auto set = test_font_set();
    RunFormat underlined = format("mono", 10);
    underlined.underline = Stroke { 1, { 0, 0, 0, 255 } };
    auto job = single_section_job(std::move(text), underlined, std::numeric_limits<float>::infinity());
    return std::make_shared<LaidOutText const>(layout_text(*set, job, {}, Justification::Left));
}

std::vector<RowMesh> copied(std::span<RowMesh const> meshes)
{
    return { meshes.begin(), meshes.end() };
}

void expect_same(std::span<RowMesh const> a, std::span<RowMesh const> b)
{
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].mesh.vertices, b[i].mesh.vertices) << "row " << i;
        EXPECT_EQ(a[i].mesh.indices, b[i].mesh.indices) << "row " << i;
        EXPECT_EQ(a[i].mesh_bounds, b[i].mesh_bounds) << "row " << i;
        EXPECT_EQ(a[i].glyph_vertex_start, b[i].glyph_vertex_start) << "row " << i;
        EXPECT_EQ(a[i].glyph_vertex_end, b[i].glyph_vertex_end) << "row " << i;
    }
}

}

TEST(RowMeshCache, BuildsATextOnceAndGivesTheMeshesOfItsRows)
{
    RowMeshCache cache;
    auto text = laid_out("Aa bb\nccc");
    Clock::time_point const start {};
    auto first = copied(cache.meshes(text, start));
    ASSERT_EQ(first.size(), text->rows.size());
    EXPECT_FALSE(first[0].mesh.vertices.empty());
    expect_same(first, RowTessellator::tessellate(*text));
    // Painted again in later frames: kept, not built again.
    for (int frame = 1; frame < 10; ++frame) {
        auto again = cache.meshes(text, start + frame * 16ms);
        expect_same(again, first);
        cache.release(start + frame * 16ms);
    }
    EXPECT_EQ(cache.built(), 1u);
    EXPECT_EQ(cache.size(), 1u);
    EXPECT_GT(cache.bytes(), 0u);
}

TEST(RowMeshCache, ATextNotPaintedForItsIdleTimeIsReleasedAndBuiltTheSameAgain)
{
    RowMeshCache cache({ .byte_budget = size_t(1) << 30, .idle = 2s });
    auto shown = laid_out("shown every frame");
    auto left = laid_out("scrolled away");
    Clock::time_point const start {};
    auto const kept = copied(cache.meshes(left, start));
    cache.meshes(shown, start);
    // Frame by frame, many more than a frame count would allow, but within the time.
    for (int frame = 1; frame <= 110; ++frame) {
        auto now = start + frame * 16ms;
        cache.meshes(shown, now);
        cache.release(now);
    }
    EXPECT_EQ(cache.size(), 2u);
    cache.release(start + 1999ms);
    EXPECT_EQ(cache.size(), 2u);
    cache.release(start + 2s);
    EXPECT_EQ(cache.size(), 1u);
    // Shown again: a fresh mesh equal to the one kept before.
    auto rebuilt = cache.meshes(left, start + 3s);
    expect_same(rebuilt, kept);
    EXPECT_EQ(cache.built(), 3u);
}

TEST(RowMeshCache, PastItsBudgetTheLeastLatelyPaintedGoButNotWhatThisFrameShows)
{
    std::vector<std::shared_ptr<LaidOutText const>> texts;
    for (int i = 0; i < 6; ++i)
        texts.push_back(laid_out("line number " + std::to_string(i) + " of the page"));
    size_t one = 0;
    {
        RowMeshCache measure;
        measure.meshes(texts[0], {});
        one = measure.bytes();
    }
    // Room for about three texts.
    RowMeshCache cache({ .byte_budget = one * 3 + one / 2, .idle = 1h });
    Clock::time_point const start {};
    for (int i = 0; i < 6; ++i)
        cache.meshes(texts[size_t(i)], start + i * 1s);
    EXPECT_EQ(cache.size(), 3u);
    EXPECT_LE(cache.bytes(), one * 3 + one / 2);
    // The oldest went: painting the first again builds it, the last is kept.
    uint64_t built = cache.built();
    cache.meshes(texts[5], start + 10s);
    EXPECT_EQ(cache.built(), built);
    cache.meshes(texts[0], start + 10s);
    EXPECT_EQ(cache.built(), built + 1);
    // One frame that shows all six keeps all six, over budget; the next frame's release
    // brings it back within it.
    auto const frame = start + 20s;
    for (auto const& text : texts)
        cache.meshes(text, frame);
    EXPECT_EQ(cache.size(), 6u);
    cache.release(frame);
    EXPECT_EQ(cache.size(), 6u);
    cache.meshes(texts[2], frame + 16ms);
    cache.release(frame + 16ms);
    EXPECT_LE(cache.bytes(), one * 3 + one / 2);
    // The one painted last is among those kept.
    built = cache.built();
    cache.meshes(texts[2], frame + 32ms);
    EXPECT_EQ(cache.built(), built);
}

TEST(RowMeshCache, ATextNoLayoutHoldsIsReleasedAndAnotherAtItsAddressIsBuiltAfresh)
{
    RowMeshCache cache;
    Clock::time_point const start {};
    auto text = laid_out("before the edit");
    cache.meshes(text, start);
    text.reset();
    cache.release(start + 16ms);
    EXPECT_EQ(cache.size(), 0u);
    EXPECT_EQ(cache.bytes(), 0u);

    // A text made where a released one stood is told apart from it by its owner.
    auto first = std::make_unique<std::shared_ptr<LaidOutText const>>(laid_out("a"));
    LaidOutText const* address = first->get();
    cache.meshes(*first, start);
    auto other = laid_out("b b b b");
    std::shared_ptr<LaidOutText const> aliased(other, address);
    auto meshes = copied(cache.meshes(aliased, start + 1s));
    EXPECT_EQ(cache.built(), 3u);
    EXPECT_EQ(cache.size(), 1u);
    expect_same(meshes, RowTessellator::tessellate(*first->get()));
}
