// The editing canvas and note insertion on a large document (docx/poi/bug65649.docx): the canvas
// built from its pages (synthetic ones, 80 characters a line and 91 lines a page: 180 pages,
// 271,806 glyphs, until the layout paginates), cursors located on it, and a footnote inserted in
// the middle of its body (count, raise, insert).
#include "cursor/Canvas.h"
#include "cursor/ops/Notes.h"
#include "cursor/References.h"
#include "docx/parts/Docx.h"
#include "docx/parts/NoteInsertion.h"
#include "docx/elements/run/R.h"

#include "BenchmarkMain.h"
#include "cursor/SyntheticPages.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <random>

namespace {

using namespace quarvel;
using namespace quarvel::cursor;

std::unique_ptr<docx::Docx> open_large_document(benchmark::State& state)
{
    auto opened = docx::Docx::open(read_corpus_file("docx/poi/bug65649.docx"));
    if (opened.is_error()) {
        state.SkipWithError("cannot open docx/poi/bug65649.docx in the corpus");
        return nullptr;
    }
    return std::make_unique<docx::Docx>(opened.release_value());
}

std::vector<SharedPage> const& large_pages(benchmark::State& state)
{
    static std::vector<SharedPage> const pages = [&] {
        auto document = open_large_document(state);
        return document ? quarvel::cursor::test::synthetic_pages(*document, 80, 91) : std::vector<SharedPage> {};
    }();
    return pages;
}

void BM_CanvasBuild(benchmark::State& state)
{
    auto const& pages = large_pages(state);
    if (pages.empty())
        return;
    size_t glyphs = 0;
    double count_s = 0;
    for (auto _ : state) {
        Canvas canvas;
        auto const t0 = std::chrono::steady_clock::now();
        canvas.set_pages(pages, rendering::monotonic_now());
        canvas.rebuild_items();
        count_s += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        glyphs = 0;
        for (auto const& item : canvas.items())
            glyphs += item.glyphs.size();
        benchmark::DoNotOptimize(glyphs);
    }
    state.counters["pages"] = static_cast<double>(pages.size());
    state.counters["glyphs"] = static_cast<double>(glyphs);
    state.counters["count_ms"] = 1000 * count_s / static_cast<double>(state.iterations());
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * glyphs));
}
BENCHMARK(BM_CanvasBuild)->Unit(benchmark::kMillisecond);

void BM_CanvasLocate(benchmark::State& state)
{
    auto const& pages = large_pages(state);
    if (pages.empty())
        return;
    Canvas canvas;
    canvas.set_pages(pages, rendering::monotonic_now());
    canvas.rebuild_items();
    // Cursors of glyphs all over the document, in random order.
    std::vector<Cursor> cursors;
    std::mt19937 random(65649);
    auto items = canvas.items();
    for (size_t i = 0; i < 4096; ++i) {
        auto const& item = items[random() % items.size()];
        cursors.push_back(item.glyph_cursor(item.glyphs.empty() ? 0 : random() % item.glyphs.size()));
    }
    size_t next = 0;
    for (auto _ : state) {
        auto location = canvas.locate(cursors[next++ & 4095]);
        benchmark::DoNotOptimize(location);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CanvasLocate);

void BM_InsertFootnote(benchmark::State& state)
{
    auto document = open_large_document(state);
    if (!document)
        return;
    auto& body = document->document.body.children;
    size_t middle = body.size() / 2;
    while (middle < body.size() && !body[middle].is(docx::Kind::P))
        ++middle;
    Cursor caret;
    caret.path.offsets[0] = static_cast<uint32_t>(middle);
    for (auto _ : state) {
        Cursor note = insert_footnote(*document, caret);
        state.PauseTiming();
        // Taken out again as a deletion would, so that every round inserts into the same
        // document.
        auto& children = *document->document.body.children[middle].children_mut();
        for (size_t i = 0; i < children.size(); ++i) {
            auto* run = children[i].as<docx::R>();
            if (run && run->children.size() == 1 && run->children[0].is(docx::Kind::FootnoteReference)) {
                docx::Element removed = std::move(children[i]);
                children.erase(children.begin() + static_cast<std::ptrdiff_t>(i));
                remove_note(*document, removed);
                break;
            }
        }
        benchmark::DoNotOptimize(note);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_InsertFootnote)->Unit(benchmark::kMillisecond);

}

QUARVEL_BENCHMARK_MAIN()
