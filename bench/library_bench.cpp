// A library folder of 10,000 small generated documents, and a .zip library of 100,000, opened as
// the program opens them: the watcher's scan (of the folder, or of the archive's central
// directory), the files listed in the library tree, and the view its panel draws. No document
// is loaded or inflated: each is described by the loader later and loaded when it is opened.
// The peak resident size of the whole program is reported beside the time, and for the archive
// what each later frame and watcher turn still costs.
#include "quarvel/DocumentManager.h"
#include "quarvel/panels/LibraryOutline.h"
#include "document/Library.h"
#include "document/Watcher.h"
#include "docx/parts/ArchiveWriter.h"
#include "support/HostileFiles.h"
#include "support/TemporaryDirectory.h"

#include "BenchmarkMain.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <sys/resource.h>

namespace {

using namespace quarvel;

constexpr size_t folder_size = 10000;

std::filesystem::path const& large_folder()
{
    static quarvel::test::TemporaryDirectory const folder("quarvel-large-folder");
    static std::filesystem::path const matter = [] {
        quarvel::test::write_small_packages(folder.path() / "matter", folder_size);
        return folder.path() / "matter";
    }();
    return matter;
}

double peak_resident_megabytes()
{
    rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_OpenLargeFolder(benchmark::State& state)
{
    std::string const folder = large_folder().string();
    size_t listed = 0;
    for (auto _ : state) {
        auto shared = std::make_shared<document::WatcherState>();
        document::Watcher watcher(shared);
        shared->set_location(document::WatchLocation::folder(folder));
        watcher.turn();
        document::Library library;
        library.root = document::DirectoryNode(folder);
        std::vector<document::LibraryFile> added;
        library.root.insert_paths(std::move(shared->take().found), added);
        // The panel's rows.
        app::LibraryOutline outline;
        (void)outline.refresh(library.root);
        listed = added.size();
        benchmark::DoNotOptimize(outline.row_count());
    }
    if (listed != folder_size)
        state.SkipWithError("the library did not list every file");
    state.counters["files"] = static_cast<double>(listed);
    state.counters["peak_rss_mb"] = peak_resident_megabytes();
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(listed));
}
BENCHMARK(BM_OpenLargeFolder)->Unit(benchmark::kMillisecond);

constexpr size_t archive_size = 100000;
constexpr size_t archive_folder_size = 100;

// 100,000 small documents in 1,000 folders of a matter archive, stored as they are.
std::shared_ptr<std::string const> const& large_archive()
{
    static auto const bytes = [] {
        auto writer = docx::ArchiveWriter::create().release_value();
        std::string const package = quarvel::test::small_package("Contract between the parties.");
        for (size_t i = 0; i < archive_size; ++i) {
            char name[64];
            std::snprintf(name, sizeof name, "matter-%04zu/contract-%06zu.docx", i / archive_folder_size + 1, i + 1);
            (void)writer.add(name, package, docx::ArchiveWriter::Compression::Stored);
        }
        return std::make_shared<std::string const>(writer.finish().release_value());
    }();
    return bytes;
}

template<typename Work>
double microseconds_of(Work const& work)
{
    auto const start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
}

void BM_OpenLargeZipLibrary(benchmark::State& state)
{
    auto const& bytes = large_archive();
    size_t listed = 0;
    double frame_view = 0;
    double frame_documents = 0;
    double idle_turn = 0;
    for (auto _ : state) {
        auto shared = std::make_shared<document::WatcherState>();
        document::Watcher watcher(shared);
        shared->set_location(document::WatchLocation::zip("Matters", bytes));
        watcher.turn();
        app::DocumentManager manager;
        manager.library.root.name = "Matters";
        manager.library.root.path = "Matters";
        std::vector<document::LibraryFile> added;
        manager.library.root.insert_paths(std::move(shared->take().found), added);
        // The first frame after: the panel's view, and the documents open (the library's loaded
        // ones gathered once).
        app::LibraryOutline outline;
        (void)outline.refresh(manager.library.root);
        benchmark::DoNotOptimize(manager.unique_documents().size());
        listed = added.size();
        benchmark::DoNotOptimize(outline.row_count());

        state.PauseTiming();
        // What each later frame asks of the library, and a later watcher turn.
        frame_view = microseconds_of([&] { benchmark::DoNotOptimize(outline.refresh(manager.library.root)); });
        frame_documents = microseconds_of([&] { benchmark::DoNotOptimize(manager.unique_documents().size()); });
        idle_turn = microseconds_of([&] { benchmark::DoNotOptimize(watcher.turn()); });
        state.ResumeTiming();
    }
    if (listed != archive_size)
        state.SkipWithError("the library did not list every entry");
    state.counters["entries"] = static_cast<double>(listed);
    state.counters["archive_mb"] = static_cast<double>(bytes->size()) / (1 << 20);
    state.counters["frame_view_us"] = frame_view;
    state.counters["frame_documents_us"] = frame_documents;
    state.counters["idle_turn_us"] = idle_turn;
    state.counters["peak_rss_mb"] = peak_resident_megabytes();
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(listed));
}
BENCHMARK(BM_OpenLargeZipLibrary)->Unit(benchmark::kMillisecond);

}

QUARVEL_BENCHMARK_MAIN()
