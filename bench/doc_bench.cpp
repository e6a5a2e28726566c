// Reading .doc files into the model: a 141k-character document and the 180-page one.
// Converting them into packages, and saving those: the largest corpus .doc (1.6 MB, mostly
// pictures) and the 180-page one.
#include "doc/DocReader.h"
#include "doc/DocToDocx.h"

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
    std::string bytes = read_corpus_file(name);
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// Runs `step` on a fresh copy of a corpus file's bytes each iteration; the copy, and the
// freeing of what it returns, are not timed.
template<typename Step>
void time_reading(benchmark::State& state, char const* name, Step&& step)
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
        auto result = step(std::move(copy));
        if (result.is_error()) {
            state.SkipWithError(result.error().chain().c_str());
            return;
        }
        benchmark::DoNotOptimize(result.value());
        state.PauseTiming();
        { auto discard = result.release_value(); }
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}

void BM_DocRead(benchmark::State& state, char const* name)
{
    time_reading(state, name, [](std::vector<uint8_t> bytes) { return quarvel::doc::doc_read(std::move(bytes)); });
}
BENCHMARK_CAPTURE(BM_DocRead, parentinvguid, "doc/poi/parentinvguid.doc")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DocRead, bug65649, "doc/made/bug65649.doc")->Unit(benchmark::kMillisecond);

// The inputs the fuzzer found faults with (tests/doc/data/fuzz), each read or refused.
void BM_DocReadFuzzFindings(benchmark::State& state)
{
    std::vector<std::vector<uint8_t>> files;
    for (auto const& entry : std::filesystem::directory_iterator(std::filesystem::path(QUARVEL_SOURCE_DIR) / "tests/doc/data/fuzz")) {
        std::ifstream in(entry.path(), std::ios::binary);
        files.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    if (files.empty()) {
        state.SkipWithError("no fuzz findings in tests/doc/data/fuzz");
        return;
    }
    for (auto _ : state) {
        for (auto const& file : files) {
            auto model = quarvel::doc::doc_read(file);
            benchmark::DoNotOptimize(model.is_error());
        }
    }
    state.counters["files"] = static_cast<double>(files.size());
}
BENCHMARK(BM_DocReadFuzzFindings)->Unit(benchmark::kMillisecond);

// Read and converted.
void BM_DocConvert(benchmark::State& state, char const* name)
{
    time_reading(state, name, [](std::vector<uint8_t> bytes) { return quarvel::doc::open_doc(std::move(bytes)); });
}
BENCHMARK_CAPTURE(BM_DocConvert, school_concert_form, "doc/poi/ca.kwsymphony.www_education_School_Concert_Seat_Booking_Form_2011-12.doc")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DocConvert, bug65649, "doc/made/bug65649.doc")->Unit(benchmark::kMillisecond);

// A converted package saved to bytes (as a new .docx).
void BM_DocConvertSave(benchmark::State& state, char const* name)
{
    auto package = quarvel::doc::open_doc(corpus_file(name));
    if (package.is_error()) {
        state.SkipWithError(package.error().chain().c_str());
        return;
    }
    size_t saved = 0;
    for (auto _ : state) {
        auto bytes = package->save_to_bytes(quarvel::docx::Docx::SaveMode::SaveAs);
        if (bytes.is_error()) {
            state.SkipWithError(bytes.error().chain().c_str());
            return;
        }
        saved = bytes->size();
        benchmark::DoNotOptimize(saved);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(saved));
}
BENCHMARK_CAPTURE(BM_DocConvertSave, school_concert_form, "doc/poi/ca.kwsymphony.www_education_School_Concert_Seat_Booking_Form_2011-12.doc")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DocConvertSave, bug65649, "doc/made/bug65649.doc")->Unit(benchmark::kMillisecond);

}

QUARVEL_BENCHMARK_MAIN();
