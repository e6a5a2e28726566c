// Opening, saving and copying a large package (12.6 MB document part, 2.6 MB styles) of the
// shared corpus.
#include "docx/parts/Docx.h"

#include "BenchmarkMain.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {

std::string const& large_package()
{
    static std::string const bytes = [] {
        std::ifstream in(std::filesystem::path(QUARVEL_CORPUS_DEFAULT) / "docx/poi/bug65649.docx", std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return std::move(out).str();
    }();
    return bytes;
}

void BM_Open(benchmark::State& state)
{
    auto bytes = std::make_shared<std::string const>(large_package());
    if (bytes->empty()) {
        state.SkipWithError("cannot read docx/poi/bug65649.docx in the corpus");
        return;
    }
    std::optional<quarvel::docx::Docx> docx = quarvel::docx::Docx::open(bytes).release_value();
    for (auto _ : state) {
        state.PauseTiming();
        docx.reset();
        state.ResumeTiming();
        auto opened = quarvel::docx::Docx::open(bytes);
        if (opened.is_error()) {
            state.SkipWithError(opened.error().chain().c_str());
            return;
        }
        docx = opened.release_value();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes->size()));
}
BENCHMARK(BM_Open)->Unit(benchmark::kMillisecond);

void BM_OpenSave(benchmark::State& state)
{
    auto bytes = std::make_shared<std::string const>(large_package());
    if (bytes->empty()) {
        state.SkipWithError("cannot read docx/poi/bug65649.docx in the corpus");
        return;
    }
    auto directory = std::filesystem::temp_directory_path() / ("quarvel-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(directory);
    auto target = directory / "saved.docx";
    std::optional<quarvel::docx::Docx> docx = quarvel::docx::Docx::open(bytes).release_value();
    for (auto _ : state) {
        state.PauseTiming();
        docx.reset();
        state.ResumeTiming();
        auto opened = quarvel::docx::Docx::open(bytes);
        if (opened.is_error()) {
            state.SkipWithError(opened.error().chain().c_str());
            return;
        }
        auto saved = opened->save(target);
        if (saved.is_error()) {
            state.SkipWithError(saved.error().chain().c_str());
            return;
        }
        docx = opened.release_value();
    }
    std::filesystem::remove_all(directory);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes->size()));
}
BENCHMARK(BM_OpenSave)->Unit(benchmark::kMillisecond);

// A copy of the whole opened model (undo keeps such copies): every part's records, with the
// archive shared. Dropping the copy is not timed.
void BM_CloneDocument(benchmark::State& state)
{
    auto bytes = std::make_shared<std::string const>(large_package());
    auto opened = quarvel::docx::Docx::open(bytes);
    if (bytes->empty() || opened.is_error()) {
        state.SkipWithError("cannot open docx/poi/bug65649.docx in the corpus");
        return;
    }
    std::optional<quarvel::docx::Docx> copy = opened->clone();
    for (auto _ : state) {
        state.PauseTiming();
        copy.reset();
        state.ResumeTiming();
        copy = opened->clone();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes->size()));
}
BENCHMARK(BM_CloneDocument)->Unit(benchmark::kMillisecond);

}

QUARVEL_BENCHMARK_MAIN()
