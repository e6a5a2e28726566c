// Opening the 117-page GeoTopo PDF (about 110k glyphs): parsing, the page pass with text
// layout, and the canvas. Rendering every page of it at 1024 pixels wide, warm and cold.
// Opening a generated PDF of 100,000 pages as the loader does (the first pages' text within its
// time, the others' after), and a page that paints 10,000,000 glyphs.
#include "pdf/MuPdfBackend.h"
#include "pdf/PdfOpen.h"

#include "BenchmarkMain.h"
#include "pdf/HostilePdfs.h"

#include <benchmark/benchmark.h>

#include <optional>
#include <sys/resource.h>

namespace {

using namespace quarvel::pdf;

char const* const geotopo = "pdf/py-pdf/GeoTopo-komprimiert.pdf";

// Opens the bytes once per iteration; gives the glyphs of the last open's canvas, or nothing
// (the run skipped) when it does not open.
std::optional<size_t> open_each_iteration(benchmark::State& state, char const* name, std::string const& bytes)
{
    size_t glyphs = 0;
    for (auto _ : state) {
        Ocr ocr = Ocr::create();
        auto document = pdf_open(ocr, name, bytes);
        if (document.is_error() || !document->canvas) {
            state.SkipWithError("the file does not open");
            return std::nullopt;
        }
        glyphs = 0;
        for (auto const& item : document->canvas->items())
            glyphs += item.glyphs.size();
        benchmark::DoNotOptimize(document);
    }
    return glyphs;
}

void BM_OpenPdf(benchmark::State& state)
{
    std::string const bytes = read_corpus_file(geotopo);
    if (bytes.empty()) {
        state.SkipWithError("cannot read the corpus file");
        return;
    }
    auto const opened = open_each_iteration(state, "geotopo.pdf", bytes);
    if (!opened)
        return;
    size_t const glyphs = *opened;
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


// The largest resident size of the process so far, in megabytes.
double peak_resident_megabytes()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// The loader's open of 100,000 pages: parsed, the first pages' text laid out in 50 ms, a slot
// and an empty layout for every other page; then the text of all the others, as the loader
// lays it out after the open.
void BM_OpenManyPages(benchmark::State& state)
{
    auto const content = std::make_shared<std::string const>(quarvel::test::many_pages_pdf(100'000));
    uint64_t pages = 0;
    uint64_t laid_out = 0;
    for (auto _ : state) {
        MuPdfBackend backend;
        auto opened = backend.open("many.pdf", content, std::nullopt, std::chrono::milliseconds(50));
        if (opened.is_error()) {
            state.SkipWithError("the file does not open");
            return;
        }
        pages = opened->pages.size();
        laid_out = opened->data.pages_with_text;
        benchmark::DoNotOptimize(opened);
    }
    state.counters["pages"] = double(pages);
    state.counters["pages_at_open"] = double(laid_out);
    state.counters["peak_rss_mb"] = peak_resident_megabytes();
}
BENCHMARK(BM_OpenManyPages)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ManyPagesWholeText(benchmark::State& state)
{
    auto const content = std::make_shared<std::string const>(quarvel::test::many_pages_pdf(100'000));
    for (auto _ : state) {
        MuPdfBackend backend;
        auto opened = backend.open("many.pdf", content, std::nullopt, std::chrono::milliseconds(50));
        uint64_t next = opened.is_error() ? 0 : opened->data.pages_with_text;
        while (auto texts = backend.lay_out_pages("many.pdf", next, std::chrono::milliseconds(20)))
            next += texts->pages.size();
        if (next != 100'000) {
            state.SkipWithError("pages are missing");
            return;
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 100'000);
    state.counters["peak_rss_mb"] = peak_resident_megabytes();
}
BENCHMARK(BM_ManyPagesWholeText)->Unit(benchmark::kMillisecond)->Iterations(1);

// A 2 KB page that paints 10,000,000 glyphs: the collection stops at the glyph cap, and the
// text reads the 100 letters it paints over one another once.
void BM_GlyphBombPage(benchmark::State& state)
{
    std::string const bytes = quarvel::test::glyph_bomb_pdf(10);
    auto const opened = open_each_iteration(state, "bomb.pdf", bytes);
    if (!opened)
        return;
    size_t const glyphs = *opened;
    state.counters["bytes"] = double(bytes.size());
    state.counters["glyphs_read"] = double(glyphs);
    state.counters["peak_rss_mb"] = peak_resident_megabytes();
}
BENCHMARK(BM_GlyphBombPage)->Unit(benchmark::kMillisecond);

}

QUARVEL_BENCHMARK_MAIN();
