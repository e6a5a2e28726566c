// The style pass over a large document (15,935 paragraphs, 2.6 MB of styles).
#include "docx/parts/Docx.h"
#include "docx/style/StylePass.h"

#include "BenchmarkMain.h"

#include <benchmark/benchmark.h>


namespace {

std::optional<quarvel::docx::Docx> open_large_package()
{
    auto opened = quarvel::docx::Docx::open(read_corpus_file("docx/poi/bug65649.docx"));
    if (opened.is_error())
        return std::nullopt;
    return opened.release_value();
}

void BM_StylePass(benchmark::State& state)
{
    auto docx = open_large_package();
    if (!docx) {
        state.SkipWithError("cannot open docx/poi/bug65649.docx in the corpus");
        return;
    }
    // The copy the pass works on is made, and the styled one dropped, outside the timing.
    quarvel::docx::ElementList body;
    for (auto _ : state) {
        state.PauseTiming();
        body = docx->document.body.children.clone();
        state.ResumeTiming();
        quarvel::docx::StylePass(*docx).apply(body);
        benchmark::DoNotOptimize(body.data());
    }
    state.counters["blocks"] = static_cast<double>(body.size());
}
BENCHMARK(BM_StylePass)->Unit(benchmark::kMillisecond);

}

QUARVEL_BENCHMARK_MAIN()
