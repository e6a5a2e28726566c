// Reading .doc files into the model: a 141k-character document and the 180-page one.
#include "doc/DocReader.h"

#include "BenchmarkMain.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

std::vector<uint8_t> corpus_file(char const* name)
{
    std::filesystem::path corpus = QUARVEL_CORPUS_DEFAULT;
    std::ifstream in(corpus / name, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void BM_DocRead(benchmark::State& state, char const* name)
{
    std::vector<uint8_t> const bytes = corpus_file(name);
    if (bytes.empty()) {
        state.SkipWithError("cannot read the corpus file");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<uint8_t> copy = bytes;
        state.ResumeTiming();
        auto model = quarvel::doc::doc_read(std::move(copy));
        if (model.is_error()) {
            state.SkipWithError(model.error().chain().c_str());
            return;
        }
        benchmark::DoNotOptimize(model->body.size());
        state.PauseTiming();
        { auto discard = model.release_value(); }
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}
BENCHMARK_CAPTURE(BM_DocRead, parentinvguid, "doc/poi/parentinvguid.doc")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DocRead, bug65649, "doc/made/bug65649.doc")->Unit(benchmark::kMillisecond);

}

QUARVEL_BENCHMARK_MAIN();
