#include "LaidOutDocument.h"

#include "document/OpenDocument.h"
#include "quarvel/annotator/CaretHighlights.h"
#include "quarvel/annotator/DocumentCanvas.h"
#include "quarvel/annotator/DrawListPainter.h"
#include "pictures/Pictures.h"
#include "rendering/LayoutContext.h"
#include "rendering/LayoutPackage.h"
#include "rendering/tessellation/RowMeshCache.h"

#include <chrono>
#include <imgui.h>

namespace {

using namespace quarvel;

// The document view's painting of one frame while scrolling a long document by 100 points a
// frame, two pages in view: the canvas aligned, the visible pages' shapes built into a draw
// list, the caret and highlights, the lines' meshes from the painter's cache as the window
// keeps them. No GPU.
void BM_PaintScroll(benchmark::State& state)
{
    auto context = rendering::LayoutContext::with_builtin_fonts();
    auto laid_out = laid_out_corpus_document(state, "docx/poi/bug65649.docx", context);
    if (!laid_out)
        return;
    auto& record = *laid_out;
    auto const* paginated = record.layout->package.paginated();
    if (!paginated || paginated->pages.size() < 4) {
        state.SkipWithError("not laid out");
        return;
    }
    float page_height = paginated->pages[0].page_rect.height();
    float total = 0;
    for (auto const& page : paginated->pages)
        total += page.page_rect.height() + annotator::page_gap;

    ImGuiContext* toolkit = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = ImVec2(1280, 2 * page_height);
    io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
    unsigned char* pixels = nullptr;
    int width = 0;
    int height = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);

    annotator::Tessellator tessellator;
    tessellator.font_texture = 1;
    tessellator.font_texture_size = std::pair<uint32_t, uint32_t> { 2048, 2048 };
    rendering::RowMeshCache meshes;
    tessellator.row_meshes = &meshes;
    auto now = pictures::Clock::now();
    float scroll = 0;
    size_t vertices = 0;
    for (auto _ : state) {
        // A frame every 16 ms.
        now += std::chrono::milliseconds(16);
        tessellator.now = now;
        ImGui::NewFrame();
        ImDrawList* list = ImGui::GetBackgroundDrawList();
        {
            annotator::DrawListPainter painter(*list);
            annotator::CanvasRegion region;
            region.cursor = { 0, -scroll };
            region.clip = annotator::Rect { 0, 0, 1280, 2 * page_height };
            region.viewport_offset = { 0, scroll };
            annotator::place_and_paint_pages(record, tessellator, painter, region);
            annotator::CaretFrame caret;
            caret.visible = region.clip;
            annotator::caret_step(record, painter, caret);
            annotator::HighlightFrame highlights;
            highlights.selection = annotator::Color { 0, 92, 128, 255 };
            highlights.visible = region.clip;
            annotator::highlight_step(record, painter, highlights);
        }
        vertices += static_cast<size_t>(list->VtxBuffer.Size);
        ImGui::EndFrame();
        meshes.release(now);
        scroll += 100;
        if (scroll > total - 2 * page_height)
            scroll = 0;
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
    state.counters["vertices_per_frame"] = benchmark::Counter(double(vertices) / double(std::max<int64_t>(1, state.iterations())));
    state.counters["pages"] = double(paginated->pages.size());
    state.counters["lines_tessellated_per_frame"] = double(meshes.built()) / double(std::max<int64_t>(1, state.iterations()));
    ImGui::DestroyContext(toolkit);
}
BENCHMARK(BM_PaintScroll)->Unit(benchmark::kMicrosecond);

// Textures that cost nothing: the pictures are decoded once, before the timing.
class CountedTextures final : public annotator::TextureStore {
public:
    std::optional<annotator::TextureRef> upload(platform::RgbaImage const& image) override
    {
        ++uploads;
        return annotator::TextureRef { 100 + uploads, static_cast<uint32_t>(image.width), static_cast<uint32_t>(image.height) };
    }
    void release(annotator::TextureHandle) override { }
    uint32_t max_texture_side() const override { return 4096; }

    uint64_t uploads { 0 };
};

size_t pictures_on(rendering::LayoutNode const& node)
{
    if (node.as_image())
        return 1;
    size_t count = 0;
    if (auto const* line = node.as_line()) {
        for (auto const& object : line->objects())
            count += pictures_on(object);
    } else if (auto const* paragraph = node.as_paragraph()) {
        for (auto const& item : paragraph->items)
            count += pictures_on(item);
    } else if (auto const* container = node.as_container()) {
        for (auto const& child : container->children)
            count += pictures_on(child);
    }
    return count;
}

// One page of a document painted headless into a draw list: its page that holds the most
// pictures (its sheet, header, body with tables and pictures, notes, footer), the pictures
// decoded before the timing. With `state.range(0)` 0 the lines' meshes are built for every
// paint (a page painted the first time), with 1 they come from the painter's cache.
void paint_page_of(benchmark::State& state, char const* document)
{
    auto context = rendering::LayoutContext::with_builtin_fonts();
    auto laid_out = laid_out_corpus_document(state, document, context);
    if (!laid_out)
        return;
    auto const* paginated = laid_out->layout->package.paginated();
    if (!paginated || paginated->pages.empty()) {
        state.SkipWithError("not laid out");
        return;
    }
    size_t chosen = 0;
    size_t most = 0;
    for (size_t p = 0; p < paginated->pages.size(); ++p) {
        size_t count = 0;
        for (auto const& node : paginated->pages[p].body)
            count += pictures_on(node);
        if (count > most) {
            most = count;
            chosen = p;
        }
    }
    auto const& page = paginated->pages[chosen];

    ImGuiContext* toolkit = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = ImVec2(page.page_rect.width(), page.page_rect.height());
    io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
    unsigned char* pixels = nullptr;
    int width = 0;
    int height = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);

    CountedTextures textures;
    pictures::Pictures pictures(textures);
    annotator::Tessellator tessellator;
    tessellator.font_texture = 1;
    tessellator.font_texture_size = std::pair<uint32_t, uint32_t> { 2048, 2048 };
    tessellator.pictures = &pictures;
    // As the frame gives it, once a frame.
    tessellator.now = pictures::Clock::now();
    rendering::RowMeshCache meshes;
    if (state.range(0) == 1)
        tessellator.row_meshes = &meshes;
    auto paint = [&] {
        ImGui::NewFrame();
        ImDrawList* list = ImGui::GetBackgroundDrawList();
        {
            annotator::DrawListPainter painter(*list);
            annotator::paint_page(tessellator, page, page.page_rect, painter);
        }
        auto const vertices = static_cast<size_t>(list->VtxBuffer.Size);
        ImGui::EndFrame();
        return vertices;
    };
    // The pictures decoded (on their worker) and uploaded before the timing.
    paint();
    pictures.settle();
    paint();
    size_t vertices = 0;
    for (auto _ : state)
        vertices = paint();
    state.counters["page"] = double(chosen + 1);
    state.counters["pictures"] = double(most);
    state.counters["textures"] = double(textures.uploads);
    state.counters["vertices"] = double(vertices);
    ImGui::DestroyContext(toolkit);
}
// A page of a long agreement (bug65649, which holds no pictures).
void BM_PaintPage(benchmark::State& state)
{
    paint_page_of(state, "docx/poi/bug65649.docx");
}
BENCHMARK(BM_PaintPage)->ArgName("cached")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// A page of pictures of every kind: PNG, JPEG, WMF and EMF.
void BM_PaintPagePictures(benchmark::State& state)
{
    paint_page_of(state, "docx/poi/VariousPictures.docx");
}
BENCHMARK(BM_PaintPagePictures)->ArgName("cached")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}

QUARVEL_BENCHMARK_MAIN();
