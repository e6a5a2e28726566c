// Opening the 117-page GeoTopo PDF (about 110k glyphs): parsing, the page pass with text
// layout, and the canvas. Rendering every page of it at 1024 pixels wide, warm and cold.
#include "pdf/PdfOpen.h"

#include "BenchmarkMain.h"

#include <benchmark/benchmark.h>

namespace {

using namespace quarvel::pdf;

char const* const geotopo = "pdf/py-pdf/GeoTopo-komprimiert.pdf";

void BM_OpenPdf(benchmark::State& state)
{
    std::string const bytes = read_corpus_file(geotopo);
    if (bytes.empty()) {
        state.SkipWithError("cannot read the corpus file");
        return;
    }
    size_t glyphs = 0;
    for (auto _ : state) {
        Ocr ocr = Ocr::create();
        auto document = pdf_open(ocr, "geotopo.pdf", bytes);
        if (document.is_error() || !document->canvas) {
            state.SkipWithError("the file does not open");
            return;
        }
        glyphs = 0;
        for (auto const& item : document->canvas->items())
            glyphs += item.glyphs.size();
        benchmark::DoNotOptimize(document);
    }
    state.counters["glyphs"] = double(glyphs);
    state.SetBytesProcessed(int64_t(state.iterations() * bytes.size()));
}
BENCHMARK(BM_OpenPdf)->Unit(benchmark::kMillisecond);

// Every page once per iteration, from the one registered document: the library's resource
// store is warm after the first pass, as it is while a user scrolls.
void BM_RenderPages(benchmark::State& state)
{
    std::string const bytes = read_corpus_file(geotopo);
    auto parsed = ParsedPdf::parse(bytes, "");
    if (!std::holds_alternative<ParsedPdf>(parsed)) {
        state.SkipWithError("the file does not parse");
        return;
    }
    ParsedPdf& document = std::get<ParsedPdf>(parsed);
    uint64_t const pages = document.page_count();
    for (auto _ : state) {
        for (uint64_t page = 0; page < pages; ++page) {
            auto image = document.render(page);
            if (image.is_error()) {
                state.SkipWithError("a page does not render");
                return;
            }
            benchmark::DoNotOptimize(image);
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations() * pages));
}
BENCHMARK(BM_RenderPages)->Unit(benchmark::kMillisecond)->MinTime(2);

// The same from a freshly parsed document each pass.
void BM_RenderPagesCold(benchmark::State& state)
{
    std::string const bytes = read_corpus_file(geotopo);
    uint64_t pages = 0;
    for (auto _ : state) {
        auto parsed = ParsedPdf::parse(bytes, "");
        if (!std::holds_alternative<ParsedPdf>(parsed)) {
            state.SkipWithError("the file does not parse");
            return;
        }
        ParsedPdf& document = std::get<ParsedPdf>(parsed);
        pages = document.page_count();
        for (uint64_t page = 0; page < pages; ++page)
            benchmark::DoNotOptimize(document.render(page));
    }
    state.SetItemsProcessed(int64_t(state.iterations() * pages));
}
BENCHMARK(BM_RenderPagesCold)->Unit(benchmark::kMillisecond);

}

QUARVEL_BENCHMARK_MAIN();
