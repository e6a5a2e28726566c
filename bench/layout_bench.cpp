// The layout stages of a large document (15,935 paragraphs, 13,367 cells): styled, numbered,
// framed, shaped and paginated, and the whole way from the model to the canvas's pages; and a
// small package whose thousand sections share one large header.
#include "docx/parts/Docx.h"
#include "rendering/CanvasSink.h"
#include "rendering/DocumentLayout.h"
#include "rendering/EmbeddedFonts.h"
#include "rendering/FirstPages.h"
#include "rendering/LayoutContext.h"
#include "rendering/NumberingPass.h"
#include "rendering/StylePass.h"
#include "rendering/PageCollector.h"
#include "rendering/fonts/BuiltinFonts.h"
#include "rendering/fonts/FontSet.h"
#include "rendering/framing/Framer.h"
#include "rendering/shaping/Shaper.h"
#include "rendering/shaping/ShapingThreads.h"
#include "rendering/shaping/TextCache.h"
#include "rendering/typesetting/LineFeed.h"
#include "rendering/typesetting/Paginator.h"
#include "support/HostileFiles.h"

#include "BenchmarkMain.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <span>

namespace {

using namespace quarvel;

// The large document, opened and styled, and a context whose loadable fonts are the built-in
// stand-ins.
struct LargeDocument {
    docx::Docx docx;
    rendering::Styled styled;
    rendering::LayoutContext context;
};

std::unique_ptr<LargeDocument> open_large_document(benchmark::State& state)
{
    auto opened = docx::Docx::open(read_corpus_file("docx/poi/bug65649.docx"));
    if (opened.is_error()) {
        state.SkipWithError("cannot open docx/poi/bug65649.docx in the corpus");
        return nullptr;
    }
    auto document = std::make_unique<LargeDocument>(LargeDocument { opened.release_value(), {}, {} });
    document->styled = rendering::StylePass::apply(document->docx);
    document->context = rendering::LayoutContext::with_builtin_fonts();
    return document;
}

// Lays the document out from its model to the canvas's pages at each iteration; the pages of
// the last.
size_t paginate_each_iteration(benchmark::State& state, docx::Docx& document)
{
    auto context = rendering::LayoutContext::with_builtin_fonts();
    size_t pages = 0;
    for (auto _ : state) {
        rendering::DocumentLayout layout;
        rendering::PageCollector canvas;
        rendering::LayoutPackage::update_until_paginated(context, layout, document, canvas, 8192);
        pages = canvas.pages.size();
        benchmark::DoNotOptimize(canvas.pages.data());
    }
    return pages;
}

size_t framed_blocks(rendering::FramedDocument const& framed)
{
    size_t blocks = 0;
    for (auto const& section : framed.sections)
        blocks += section.body.size();
    return blocks;
}

void count(std::span<rendering::FramedBlock const> blocks, std::map<std::string, size_t>& counts)
{
    for (auto const& block : blocks) {
        ++counts[std::string(rendering::framed_block_kind_name(block.kind))];
        if (auto const* children = block.child_blocks())
            count(*children, counts);
        if (auto const* paragraph = block.as_paragraph()) {
            counts["segments"] += paragraph->segments.size();
            for (size_t s = 0; s < paragraph->segments.size(); ++s) {
                counts["sections"] += paragraph->segments[s].sections.size();
                counts["bytes"] += paragraph->segments[s].text.size();
                count(paragraph->objects(s), counts);
            }
        }
    }
}

// From the styled stage through the numbered one to the framed one.
void BM_FrameDocument(benchmark::State& state)
{
    auto document = open_large_document(state);
    if (!document)
        return;
    auto& [docx, styled, context] = *document;
    size_t blocks = 0;
    // The stages a pass builds are released outside the timing: releasing belongs to the
    // invalidation that drops them, not to building them.
    rendering::ListLabels labels;
    rendering::FramedDocument framed;
    for (auto _ : state) {
        state.PauseTiming();
        labels = {};
        framed = {};
        state.ResumeTiming();
        labels = rendering::NumberingPass::labels(styled, context);
        rendering::Framer framer(labels, styled.document, context, false, 16);
        framed = framer.frame_document();
        blocks = framed_blocks(framed);
        benchmark::DoNotOptimize(framed.sections.data());
    }
    state.counters["blocks"] = static_cast<double>(blocks);
    if (std::getenv("QUARVEL_BENCH_COUNTS")) {
        std::map<std::string, size_t> counts;
        auto labels = rendering::NumberingPass::labels(styled, context);
        auto framed = rendering::Framer(labels, styled.document, context, false, 16).frame_document();
        for (auto const& section : framed.sections)
            count(section.body, counts);
        for (auto const& [name, value] : counts)
            state.counters[name] = static_cast<double>(value);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * docx.document.body.children.size()));
}
BENCHMARK(BM_FrameDocument)->Unit(benchmark::kMillisecond);

// The numbered stage alone: the list labels of the styled body.
void BM_NumberDocument(benchmark::State& state)
{
    auto document = open_large_document(state);
    if (!document)
        return;
    size_t labels = 0;
    for (auto _ : state)
        labels = rendering::NumberingPass::labels(document->styled, document->context).size();
    state.counters["labels"] = static_cast<double>(labels);
}
BENCHMARK(BM_NumberDocument)->Unit(benchmark::kMillisecond);

// The styled stage: the copy of the document and the style pass over all its stories.
void BM_StyleDocument(benchmark::State& state)
{
    auto document = open_large_document(state);
    if (!document)
        return;
    auto const& docx = document->docx;
    for (auto _ : state) {
        rendering::Styled styled = rendering::StylePass::apply(docx);
        benchmark::DoNotOptimize(styled.document.document.body.children.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * docx.document.body.children.size()));
}
BENCHMARK(BM_StyleDocument)->Unit(benchmark::kMillisecond);

// The framed document shaped, once its glyphs are in the atlas.
struct FramedLargeDocument {
    std::unique_ptr<LargeDocument> document;
    rendering::FramedDocument framed;
    std::shared_ptr<rendering::FontSetSlot> slot;
    size_t characters { 0 };
};

std::optional<FramedLargeDocument> frame_large_document(benchmark::State& state)
{
    auto document = open_large_document(state);
    if (!document)
        return std::nullopt;
    auto labels = rendering::NumberingPass::labels(document->styled, document->context);
    auto framed = rendering::Framer(labels, document->styled.document, document->context, false, 16).frame_document();
    rendering::FontSet::prepare_frame(document->context, 1.0f, 8192);
    auto slot = document->context.font_set(rendering::font_set_key(1.0f));
    size_t characters = 0;
    for (auto const& section : framed.sections) {
        for (auto const& block : section.body) {
            block.for_each_paragraph([&](rendering::FramedParagraph const& paragraph) {
                for (auto const& segment : paragraph.segments)
                    characters += segment.text.size();
            });
        }
    }
    return FramedLargeDocument { std::move(document), std::move(framed), std::move(slot), characters };
}

std::vector<rendering::ShapedSection> shape_sections(FramedLargeDocument& large)
{
    rendering::Shaper shaper(*large.slot, 1.0f, false, rendering::shaping_threads(large.document->context.shaping_threads));
    return shaper.shape_sections(large.framed.sections);
}

// The first shaping rasterises every glyph into the atlas.
std::vector<rendering::ShapedSection> warm_up(FramedLargeDocument& large)
{
    return shape_sections(large);
}

// One measured pass (a function of its own, so that a profiler can pick it out).
[[gnu::noinline]] std::vector<rendering::ShapedSection> shape(FramedLargeDocument& large)
{
    return shape_sections(large);
}

enum class TextCache : uint8_t {
    Emptied,
    Warm,
};

// From the framed to the shaped stage with the glyphs already in the atlas; with an empty text
// cache every paragraph is laid out, with a warm one (the next frame's) only looked up.
void shape_document(benchmark::State& state, TextCache cache)
{
    auto large = frame_large_document(state);
    if (!large)
        return;
    auto sections = warm_up(*large);
    size_t const text_entries = large->slot->text_cache.size();
    size_t lines = 0;
    size_t glyphs = 0;
    for (auto& section : sections) {
        for (auto& node : section.body) {
            node.for_each_line([&](rendering::ShapedLine const& line) {
                ++lines;
                if (line.row_text)
                    glyphs += rendering::TextCache::row_glyphs(line.row_text)->rows.front().glyphs.size();
            });
        }
    }
    for (auto _ : state) {
        state.PauseTiming();
        sections = std::vector<rendering::ShapedSection>();
        if (cache == TextCache::Emptied)
            large->slot->text_cache.clear();
        state.ResumeTiming();
        sections = shape(*large);
        benchmark::DoNotOptimize(sections.data());
    }
    state.counters["texts"] = static_cast<double>(text_entries);
    state.counters["lines"] = static_cast<double>(lines);
    state.counters["glyphs"] = static_cast<double>(glyphs);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * large->characters));
}

void BM_ShapeDocument(benchmark::State& state)
{
    shape_document(state, TextCache::Emptied);
}
BENCHMARK(BM_ShapeDocument)->Unit(benchmark::kMillisecond);

void BM_ShapeDocumentWarmCache(benchmark::State& state)
{
    shape_document(state, TextCache::Warm);
}
BENCHMARK(BM_ShapeDocumentWarmCache)->Unit(benchmark::kMillisecond);

// One update of a fresh layout: every stage, the page-number fields and the canvas's pages.
// A newly registered font waits for the next frame's font set, as in the application.
void lay_out(LargeDocument& document, rendering::DocumentLayout& layout, rendering::PageCollector& canvas)
{
    rendering::LayoutPackage::update_until_paginated(document.context, layout, document.docx, canvas, 8192);
}

// From the opened model to paginated pages and the canvas's page records, with the font set and
// glyph atlas warm and the text cache emptied.
void BM_LayoutFromModel(benchmark::State& state)
{
    auto document = open_large_document(state);
    if (!document)
        return;
    auto layout = std::make_unique<rendering::DocumentLayout>();
    rendering::PageCollector canvas;
    lay_out(*document, *layout, canvas);
    if (layout->package.stage() != rendering::LayoutStage::Paginated) {
        state.SkipWithError("the document was not paginated");
        return;
    }
    auto slot = document->context.font_set(rendering::font_set_key(1.0f));
    size_t pages = 0;
    for (auto _ : state) {
        state.PauseTiming();
        layout = std::make_unique<rendering::DocumentLayout>();
        canvas.pages.clear();
        slot->text_cache.clear();
        state.ResumeTiming();
        lay_out(*document, *layout, canvas);
        pages = canvas.pages.size();
        benchmark::DoNotOptimize(canvas.pages.data());
    }
    state.counters["pages"] = static_cast<double>(pages);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * document->docx.document.body.children.size()));
}
BENCHMARK(BM_LayoutFromModel)->Unit(benchmark::kMillisecond);

// What opening shows first: the pages of the body's first blocks, laid out ahead of the whole
// (as BM_LayoutFromModel, warm fonts, the text cache emptied).
void BM_FirstPages(benchmark::State& state)
{
    auto document = open_large_document(state);
    if (!document)
        return;
    // The whole laid out once warms the font set and the glyph atlas.
    auto layout = std::make_unique<rendering::DocumentLayout>();
    rendering::PageCollector canvas;
    lay_out(*document, *layout, canvas);
    auto slot = document->context.font_set(rendering::font_set_key(1.0f));
    if (!slot) {
        state.SkipWithError("no font set");
        return;
    }
    size_t pages = 0;
    for (auto _ : state) {
        // The layout of before goes away outside the timing.
        state.PauseTiming();
        layout = std::make_unique<rendering::DocumentLayout>();
        canvas.pages.clear();
        slot->text_cache.clear();
        rendering::FontSet::prepare_frame(document->context, 1.0f, 8192);
        state.ResumeTiming();
        auto const outcome = rendering::FirstPages::update(document->context, *layout, document->docx, canvas, 1.0f, 1.0f);
        if (outcome != rendering::FirstPages::Outcome::Shown) {
            state.SkipWithError("the first pages were not laid out ahead");
            return;
        }
        pages = canvas.pages.size();
        benchmark::DoNotOptimize(canvas.pages.data());
    }
    state.counters["pages"] = static_cast<double>(pages);
    state.counters["blocks"] = static_cast<double>(rendering::FirstPages::leading_blocks(document->docx));
}
BENCHMARK(BM_FirstPages)->Unit(benchmark::kMillisecond);

// From the shaped stage to pages (headers and footers shaped per page).
void BM_Paginate(benchmark::State& state)
{
    auto document = open_large_document(state);
    if (!document)
        return;
    rendering::DocumentLayout layout;
    rendering::PageCollector canvas;
    lay_out(*document, layout, canvas);
    auto const* shaped = layout.package.shaped();
    auto slot = document->context.font_set(rendering::font_set_key(1.0f));
    if (!shaped || !slot) {
        state.SkipWithError("the document was not shaped");
        return;
    }
    std::vector<rendering::PaginatedPage> pages;
    for (auto _ : state) {
        state.PauseTiming();
        pages.clear();
        state.ResumeTiming();
        pages = rendering::Paginator::paginate(*shaped, *slot, 1.0f, false);
        benchmark::DoNotOptimize(pages.data());
    }
    state.counters["pages"] = static_cast<double>(pages.size());
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * pages.size()));
}
BENCHMARK(BM_Paginate)->Unit(benchmark::kMillisecond);

// A 13 KB package whose sections share one header of 1 MB (15,000 paragraphs), from the model
// to the canvas's pages: the header is laid out once for all sections of one page geometry.
void BM_LayoutSharedHeader(benchmark::State& state)
{
    size_t const sections = static_cast<size_t>(state.range(0));
    std::string const package = quarvel::test::shared_header_package(sections, 15000);
    auto opened = docx::Docx::open(package);
    if (opened.is_error()) {
        state.SkipWithError(opened.error().chain().c_str());
        return;
    }
    docx::Docx document = opened.release_value();
    size_t const pages = paginate_each_iteration(state, document);
    rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    state.counters["package_kb"] = static_cast<double>(package.size()) / 1024.0;
    state.counters["pages"] = static_cast<double>(pages);
    state.counters["peak_rss_mb"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}
BENCHMARK(BM_LayoutSharedHeader)->Arg(10)->Arg(40)->Arg(1000)->Unit(benchmark::kMillisecond);

// A package of one paragraph of `state.range(0)` megabytes of one character without spaces
// (escaped ampersands: every row breaks between characters), from the model to the canvas's
// pages: splitting the paragraph over its pages moves each line a few times in all, so the
// time per megabyte stays the same as it grows.
void BM_LayoutLongParagraph(benchmark::State& state)
{
    size_t const bytes = static_cast<size_t>(state.range(0)) << 20;
    std::string text;
    text.reserve(bytes * 5);
    for (size_t i = 0; i < bytes; ++i)
        text += "&amp;";
    std::string const package = quarvel::test::small_package(text);
    text = {};
    auto opened = docx::Docx::open(package);
    if (opened.is_error()) {
        state.SkipWithError(opened.error().chain().c_str());
        return;
    }
    docx::Docx document = opened.release_value();
    uint64_t const moved_before = rendering::paragraph_items_moved();
    size_t const pages = paginate_each_iteration(state, document);
    rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    state.counters["pages"] = static_cast<double>(pages);
    // Lines moved between lists while the paragraph is split over its pages, per megabyte.
    state.counters["items_moved_per_mb"] = static_cast<double>(rendering::paragraph_items_moved() - moved_before) / static_cast<double>(state.iterations()) / static_cast<double>(state.range(0));
    state.counters["peak_rss_mb"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}
BENCHMARK(BM_LayoutLongParagraph)->ArgName("megabytes")->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);

// The fonts of a document whose 2,004 face references (501 entries of four faces) name one font
// file of 31 MB: read as opening reads them, the file inflated, de-obfuscated, checked and
// hashed once.
void BM_EmbeddedFontsManyFaces(benchmark::State& state)
{
    auto const font = rendering::builtin_font_data(rendering::BuiltinFontFile::LiberationSansRegular);
    std::string const package = quarvel::test::embedded_fonts_package(std::string_view(reinterpret_cast<char const*>(font.data()), font.size()), 31u << 20, 1, 2004);
    auto opened = docx::Docx::open(package);
    if (opened.is_error()) {
        state.SkipWithError(opened.error().chain().c_str());
        return;
    }
    size_t faces = 0;
    uint64_t bytes = 0;
    for (auto _ : state) {
        auto fonts = rendering::EmbeddedFonts::read(*opened);
        faces = fonts ? fonts->faces.size() : 0;
        bytes = fonts ? fonts->bytes : 0;
        benchmark::DoNotOptimize(fonts.get());
    }
    state.counters["faces"] = static_cast<double>(faces);
    state.counters["font_mb"] = static_cast<double>(bytes) / (1 << 20);
}
BENCHMARK(BM_EmbeddedFontsManyFaces)->Unit(benchmark::kMillisecond);

}

QUARVEL_BENCHMARK_MAIN()
