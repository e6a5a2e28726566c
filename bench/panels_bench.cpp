// Frames of the side panels without a window or GPU: the snapshot the panel takes and the
// toolkit's draw lists it builds.
#include "document/LoadDocx.h"
#include "platform/HeadlessToolkit.h"
#include "platform/InputQueue.h"
#include "platform/MemoryCredentialStore.h"
#include "quarvel/Application.h"
#include "quarvel/panels/LibraryPanel.h"
#include "quarvel/panels/SearcherPanel.h"

#include "BenchmarkMain.h"
#include "quarvel/ServiceDoubles.h"
#include "NoWindow.h"

namespace {

using namespace quarvel;

// The application without documents of its own, its library a folder tree that exists only in
// memory: 500 folders (25 top folders of 20 each) of 20 documents, 20 of them loaded.
struct LibrarySession {
    quarvel::test::HeadlessToolkit toolkit { 1280, 900 };
    platform::MemoryCredentialStore credentials;
    test::ServiceDoubles doubles;
    std::unique_ptr<app::Application> application;

    LibrarySession()
    {
        application = app::Application::create(app::StartupContext { .services = doubles.services(credentials), .print = [](std::string_view) {} }, {});
        auto& root = application->document_manager.library.root;
        std::string const base = "/bench/library";
        root = document::DirectoryNode(base);
        size_t loaded = 0;
        for (int top = 0; top < 25; ++top) {
            for (int folder = 0; folder < 20; ++folder) {
                std::string const directory = base + "/matter " + std::to_string(top) + "/folder " + std::to_string(folder);
                for (int file = 0; file < 20; ++file) {
                    std::string path = directory + "/Agreement draft " + std::to_string(file) + ".docx";
                    // Spread over the tree: one loaded document in every 25th folder.
                    if (file == 0 && folder % 5 == 0 && top % 5 == 0 && loaded < 20) {
                        auto record = document::OpenDocument::blank();
                        record.file_name = "Agreement draft 0.docx";
                        record.path = std::move(path);
                        application->document_manager.add_loaded(std::move(record));
                        ++loaded;
                    } else {
                        root.insert_path(std::move(path));
                    }
                }
            }
        }
    }

    void frame()
    {
        toolkit.frame({ -1, -1 }, false, [&] {
            ImGui::SetNextWindowPos(ImVec2(0, 0));
            ImGui::SetNextWindowSize(ImVec2(320, 900));
            ImGui::Begin("##library_bench", nullptr, ImGuiWindowFlags_NoDecoration);
            app::LibraryPanel::show(application->panel_targets(), toolkit.fonts);
            ImGui::End();
        });
    }
};

void BM_LibraryFrame(benchmark::State& state)
{
    LibrarySession session;
    session.frame();
    session.frame();
    for (auto _ : state)
        session.frame();
    state.SetItemsProcessed(state.iterations() * 10'000);
}
BENCHMARK(BM_LibraryFrame)->Unit(benchmark::kMicrosecond);

// The Searcher after a search for "ст" over a long Russian report (about 2,300 hits): one
// frame of the hit list in a window of the side panel's default size, the results cached as
// between keystrokes.
void BM_SearcherFrame(benchmark::State& state)
{
    quarvel::test::HeadlessToolkit toolkit;
    platform::MemoryCredentialStore credentials;
    test::ServiceDoubles doubles;
    NoWindow window;
    platform::InputQueue input;
    app::Frame context { window, input, toolkit.fonts };
    auto application = app::Application::create(app::StartupContext { .services = doubles.services(credentials), .print = [](std::string_view) {} }, {});

    std::string const path = "docx/poi/bug65649.docx";
    auto bytes = std::make_shared<std::string const>(read_corpus_file(path));
    auto loaded = document::load_docx(path, bytes);
    if (loaded.is_error()) {
        state.SkipWithError("the report could not be read");
        return;
    }
    application->document_manager.add_loaded(loaded.release_value());
    auto& search = application->search_panel.search;
    search.query = "ст";
    app::SearcherPanel::compute_results(application->document_manager, search);
    size_t hits = 0;
    for (auto const& result : *search.results)
        hits += result.matches.size();

    size_t rows = 0;
    auto frame = [&] {
        toolkit.frame({ -1, -1 }, false, [&] {
            ImGui::SetNextWindowPos(ImVec2(42, 44));
            ImGui::SetNextWindowSize(ImVec2(320, 656));
            ImGui::Begin("##searcher_bench", nullptr, ImGuiWindowFlags_NoDecoration);
            rows = app::SearcherPanel::show_results(application->panel_targets(), context);
            ImGui::End();
        });
    };
    // The first frame sizes the window.
    frame();
    for (auto _ : state)
        frame();
    state.counters["hits"] = double(hits);
    state.counters["rows_drawn"] = double(rows);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SearcherFrame)->Unit(benchmark::kMicrosecond);

}

QUARVEL_BENCHMARK_MAIN();
