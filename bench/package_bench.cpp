// Opening, saving and copying a large package (12.6 MB document part, 2.6 MB styles) of the
// shared corpus.
#include "docx/parts/Archive.h"
#include "docx/parts/Docx.h"

#include "BenchmarkMain.h"
#include "LongAgreement.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <optional>
#include <unistd.h>

namespace {

// Reads the file on the first call and keeps it for the rest of the process, so every later call
// returns the same string without touching the disk. Callers take an empty string as a failed
// read.
std::string const& large_package()
{
    static std::string const bytes = read_corpus_file("docx/poi/bug65649.docx");
    return bytes;
}

void BM_Open(benchmark::State& state)
{
    // The cached text is copied once, before timing starts; each open in the loop is then handed
    // the same shared buffer.
    auto bytes = std::make_shared<std::string const>(large_package());
    if (bytes->empty()) {
        state.SkipWithError("cannot read docx/poi/bug65649.docx in the corpus");
        return;
    }
    // Holding the model outside the loop lets its destruction fall in the paused stretch. Filling
    // it here gives the first iteration a model to drop, as the later ones have.
    std::optional<quarvel::docx::Docx> docx = quarvel::docx::Docx::open(bytes).release_value();
    for (auto _ : state) {
        state.PauseTiming();
        // Must run while the timer is paused: otherwise the assignment at the end of the loop
        // would tear down the previous model inside the measured time.
        docx.reset();
        state.ResumeTiming();
        auto opened = quarvel::docx::Docx::open(bytes);
        if (opened.is_error()) {
            state.SkipWithError(opened.error().chain().c_str());
            return;
        }
        docx = opened.release_value();
    }
    // The rate counts the bytes of the package as stored, not its inflated parts: 10 iterations
    // over a 3,000,000-byte package would count as 30,000,000 bytes.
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
    // The process id in the name keeps two benchmark processes running at once from writing to the
    // same file.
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
        // Each iteration saves a freshly opened model to the same path, so from the second one on
        // the target already exists.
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

// Saving the opened large package to a file, its XML parts deflated. Bytes per second count
// the inflated bytes of the saved entries; "saved_bytes" is the size of the file.
void BM_SaveCompressed(benchmark::State& state)
{
    auto bytes = std::make_shared<std::string const>(large_package());
    if (bytes->empty()) {
        state.SkipWithError("cannot read docx/poi/bug65649.docx in the corpus");
        return;
    }
    auto directory = std::filesystem::temp_directory_path() / ("quarvel-bench-save-" + std::to_string(::getpid()));
    std::filesystem::create_directories(directory);
    auto target = directory / "saved.docx";
    // Opened once, outside the loop, so the time covers saving alone; the same model is saved
    // again in each iteration.
    auto docx = quarvel::docx::Docx::open(bytes);
    if (docx.is_error()) {
        state.SkipWithError(docx.error().chain().c_str());
        return;
    }
    for (auto _ : state) {
        auto saved = docx->save(target);
        if (saved.is_error()) {
            state.SkipWithError(saved.error().chain().c_str());
            return;
        }
    }
    // Sized from the finished file so that one read fills it. This is the output of the last
    // iteration, read back after timing has ended.
    auto saved_bytes = std::make_shared<std::string const>(std::filesystem::file_size(target), '\0');
    {
        std::ifstream in(target, std::ios::binary);
        in.read(const_cast<char*>(saved_bytes->data()), static_cast<std::streamsize>(saved_bytes->size()));
    }
    uint64_t inflated = 0;
    // Reopening the saved package gives the entry sizes to add up. If that fails, the sum stays 0
    // and so does the reported rate.
    if (auto archive = quarvel::docx::Archive::open(saved_bytes); !archive.is_error()) {
        for (auto const& entry : archive->entries())
            inflated += entry.size;
    }
    std::filesystem::remove_all(directory);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(inflated));
    state.counters["saved_bytes"] = benchmark::Counter(static_cast<double>(saved_bytes->size()));
    state.counters["source_bytes"] = benchmark::Counter(static_cast<double>(bytes->size()));
}
BENCHMARK(BM_SaveCompressed)->Unit(benchmark::kMillisecond);

// The 1,000-page agreement saved to bytes, as its recovery copy is: "document_xml" is the size
// of its document part, "peak_rise" how far the first save took the resident memory past what
// it was before (free memory handed back and the peak reset first).
void BM_SaveLongAgreement(benchmark::State& state)
{
    auto source = read_corpus_file(long_agreement_source);
    auto opened = quarvel::docx::Docx::open(std::move(source));
    if (opened.is_error()) {
        state.SkipWithError("cannot open the design partner agreement in the corpus");
        return;
    }
    // The body is enlarged before the memory baseline is taken, so the growth of the model itself
    // is not part of "peak_rise".
    repeat_body(*opened, thousand_page_agreement_copies);
    // Finds the line that starts with the field, colon included, and converts its kB figure to
    // bytes: "VmRSS: 2048 kB" gives 2097152. strtod skips the blanks before the number and stops
    // at the unit. Without a matching line the result is 0.
    auto status_field = [](std::string_view field) {
        std::ifstream status("/proc/self/status");
        std::string line;
        while (std::getline(status, line)) {
            if (line.starts_with(field))
                return std::strtod(line.c_str() + field.size(), nullptr) * 1024;
        }
        return 0.0;
    };
    malloc_trim(0);
    // Writing 5 resets the kernel's peak resident size to the current one. The temporary stream
    // closes at the end of this statement, so the reset is done before the baseline is read.
    std::ofstream("/proc/self/clear_refs") << "5";
    double const before = status_field("VmRSS:");
    std::optional<double> after;
    size_t saved_bytes = 0;
    for (auto _ : state) {
        auto saved = opened->save_to_bytes(quarvel::docx::Docx::SaveMode::SaveAs);
        if (saved.is_error()) {
            state.SkipWithError(saved.error().chain().c_str());
            return;
        }
        saved_bytes = saved->size();
        // Read after the first save only, since the peak never falls by itself and later saves
        // could push it higher.
        if (!after)
            after = status_field("VmHWM:");
        benchmark::DoNotOptimize(saved_bytes);
    }
    // The loop's results are gone by now, so one more save, untimed, supplies the bytes whose
    // document part is measured.
    auto saved = opened->save_to_bytes(quarvel::docx::Docx::SaveMode::SaveAs);
    auto archive = quarvel::docx::Archive::open(std::make_shared<std::string const>(saved.release_value()));
    double document_xml = 0;
    if (!archive.is_error()) {
        if (auto const* entry = archive->find("word/document.xml"))
            document_xml = static_cast<double>(entry->size);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(document_xml));
    state.counters["document_xml"] = benchmark::Counter(document_xml);
    state.counters["saved_bytes"] = benchmark::Counter(static_cast<double>(saved_bytes));
    // If no save completed, the baseline stands in for the peak and the rise is 0.
    state.counters["peak_rise"] = benchmark::Counter(after.value_or(before) - before);
}
BENCHMARK(BM_SaveLongAgreement)->Unit(benchmark::kMillisecond);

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
    // Gives the first paused reset a full copy to drop, so that each timed assignment starts from
    // an empty optional.
    std::optional<quarvel::docx::Docx> copy = opened->clone();
    for (auto _ : state) {
        state.PauseTiming();
        copy.reset();
        state.ResumeTiming();
        copy = opened->clone();
    }
    // The rate is based on the stored package size, as in BM_Open, and not on the memory a clone
    // takes.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes->size()));
}
BENCHMARK(BM_CloneDocument)->Unit(benchmark::kMillisecond);

}

QUARVEL_BENCHMARK_MAIN()
