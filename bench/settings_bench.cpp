// The settings file: building its text, reading it strictly, and the atomic write.
#include "platform/MemoryCredentialStore.h"
#include "quarvel/storage/SettingsFile.h"
#include "quarvel/storage/StorageReader.h"
#include "quarvel/storage/StorageWriter.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <unistd.h>

using namespace quarvel::app;

namespace {

// A well-used record: full recent lists and a few panes.
Storage busy_record()
{
    Storage storage;
    storage.install_id = "0123456789abcdef";
    for (int index = 0; index < 15; ++index) {
        storage.folders.push_back("/home/ann/Matters/Client " + std::to_string(index) + "/Matter");
        storage.files.push_back("/home/ann/Matters/Client " + std::to_string(index) + "/Matter/Agreement draft.docx");
    }
    storage.panels = { { storage.files[0], storage.files[1], storage.files[2] }, { storage.files[3] } };
    storage.language = "de";
    storage.active_folder = storage.folders[0];
    return storage;
}

void BM_WriteText(benchmark::State& state)
{
    auto storage = busy_record();
    for (auto _ : state)
        benchmark::DoNotOptimize(StorageWriter::to_json(storage));
}
BENCHMARK(BM_WriteText);

void BM_ReadText(benchmark::State& state)
{
    auto text = StorageWriter::to_json(busy_record());
    for (auto _ : state)
        benchmark::DoNotOptimize(StorageReader::from_json(text));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ReadText);

// The whole write: directory check, secrets (unchanged: no store call), temporary file,
// fsync, rename and directory sync.
void BM_AtomicWrite(benchmark::State& state)
{
    auto directory = std::filesystem::temp_directory_path() / ("settings-bench-" + std::to_string(getpid()));
    quarvel::platform::MemoryCredentialStore credentials;
    SettingsFile file(directory.string(), credentials);
    auto storage = busy_record();
    for (auto _ : state)
        file.write(storage);
    std::filesystem::remove_all(directory);
}
BENCHMARK(BM_AtomicWrite)->Unit(benchmark::kMicrosecond);

}

BENCHMARK_MAIN();
