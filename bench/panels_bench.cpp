// The side panels' frames without a window or GPU: the toolkit's draw lists are built for the
// panel alone, at the tool panel's default size.
#include "document/LoadDocx.h"
#include "platform/HeadlessToolkit.h"
#include "platform/InputQueue.h"
#include "platform/MemoryCredentialStore.h"
#include "platform/WindowCommands.h"
#include "quarvel/Application.h"
#include "quarvel/panels/SearcherPanel.h"

#include "BenchmarkMain.h"

namespace {

using namespace quarvel;

class NoWindow final : public platform::WindowCommands {
public:
    void request_close() override { }
    void minimize() override { }
    void maximize() override { }
    void restore() override { }
    bool is_maximized() const override { return false; }
    void begin_drag_move() override { }
};

// The application without settings, a window or a loader.
struct PanelSession {
    test::HeadlessToolkit toolkit;
    platform::MemoryCredentialStore credentials;
    NoWindow window;
    platform::InputQueue input;
    std::unique_ptr<app::Application> application;
    app::Frame context { window, input, toolkit.fonts };

    PanelSession()
    {
        application = app::Application::create(app::StartupContext { .credentials = credentials, .print = [](std::string_view) {} }, {});
    }

    // One frame of the toolkit with `draw` in a window the size of the side tool panel.
    template<typename Draw>
    void panel_frame(Draw const& draw)
    {
        toolkit.frame({ -1, -1 }, false, [&] {
            ImGui::SetNextWindowPos(ImVec2(42, 44));
            ImGui::SetNextWindowSize(ImVec2(320, 656));
            ImGui::Begin("##bench_tool_panel", nullptr, ImGuiWindowFlags_NoDecoration);
            draw();
            ImGui::End();
        });
    }
};

// The Searcher after a search for "ст" over a long Russian report (about 2,300 hits): one
// frame of the hit list, the results cached as between keystrokes.
void BM_SearcherFrame(benchmark::State& state)
{
    PanelSession session;
    std::string const path = "docx/poi/bug65649.docx";
    auto bytes = std::make_shared<std::string const>(read_corpus_file(path));
    auto loaded = document::load_docx(path, bytes);
    if (loaded.is_error()) {
        state.SkipWithError("the report could not be read");
        return;
    }
    session.application->document_manager.add_loaded(loaded.release_value());
    auto& search = session.application->search_panel.search;
    search.query = "ст";
    app::SearcherPanel::compute_results(session.application->document_manager, search);
    size_t hits = 0;
    for (auto const& result : *search.results)
        hits += result.matches.size();
    // The first frame sizes the window.
    size_t rows = 0;
    session.panel_frame([&] { rows = app::SearcherPanel::show_results(*session.application, session.context); });
    for (auto _ : state)
        session.panel_frame([&] { rows = app::SearcherPanel::show_results(*session.application, session.context); });
    state.counters["hits"] = double(hits);
    state.counters["rows_drawn"] = double(rows);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SearcherFrame)->Unit(benchmark::kMillisecond);

}

QUARVEL_BENCHMARK_MAIN();
