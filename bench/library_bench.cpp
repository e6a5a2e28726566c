// A library folder of 10,000 small generated documents opened as the program opens one: the
// watcher's scan, the files listed in the library tree, and the snapshot its panel draws. No
// document is loaded: each is described by the loader later and loaded when it is opened.
// The peak resident size of the whole program is reported beside the time.
#include "document/Library.h"
#include "document/Watcher.h"
#include "support/HostileFiles.h"
#include "support/TemporaryDirectory.h"

#include "BenchmarkMain.h"

#include <benchmark/benchmark.h>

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
        auto view = library.snapshot();
        listed = added.size();
        benchmark::DoNotOptimize(view.entries.data());
    }
    if (listed != folder_size)
        state.SkipWithError("the library did not list every file");
    state.counters["files"] = static_cast<double>(listed);
    state.counters["peak_rss_mb"] = peak_resident_megabytes();
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(listed));
}
BENCHMARK(BM_OpenLargeFolder)->Unit(benchmark::kMillisecond);

}

QUARVEL_BENCHMARK_MAIN()
