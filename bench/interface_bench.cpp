// The interface around the pages, headless: one frame of the menu bar, the status bar, the
// side panels, two panes of 20 tabs each and the paragraph dialog with its style picker open
// over a real document's styles, without painting any page.
#include "cursor/CursorFormatting.h"
#include "cursor/ModelValues.h"
#include "document/LoadDocx.h"
#include "platform/HeadlessToolkit.h"
#include "platform/InputQueue.h"
#include "platform/MemoryCredentialStore.h"
#include "quarvel/Application.h"
#include "quarvel/uis/bars/TabStrip.h"
#include "quarvel/uis/modals/Modal.h"
#include "quarvel/uis/modals/ParagraphDialog.h"

#include "BenchmarkMain.h"
#include "quarvel/ServiceDoubles.h"
#include "NoWindow.h"

#include <imgui.h>

namespace {

using namespace quarvel;

constexpr size_t tabs_per_pane = 20;

// Members are built in declaration order and destroyed in reverse, so the application goes before
// the toolkit, credentials and service doubles it was created with. The frame context is built
// from the window, input and fonts, so those must stay declared above it.
struct Chrome {
    quarvel::test::HeadlessToolkit toolkit;
    platform::MemoryCredentialStore credentials;
    test::ServiceDoubles doubles;
    NoWindow window;
    platform::InputQueue input;
    std::unique_ptr<app::Application> application;
    app::Frame context { window, input, toolkit.fonts };
    bool loaded { false };
    size_t styles { 0 };

    Chrome()
    {
        application = app::Application::create(app::StartupContext { .services = doubles.services(credentials), .print = [](std::string_view) {} }, {});
        std::string const path = "docx/poi/bug65649.docx";
        auto bytes = std::make_shared<std::string const>(read_corpus_file(path));
        auto opened = document::load_docx(path, bytes);
        // Leaves `loaded` false and draws no frame; the benchmark checks the flag before it
        // touches anything else.
        if (opened.is_error())
            return;
        auto& manager = application->document_manager;
        auto record = opened.release_value();
        record.statistics = document::DocumentStatistics { .pages = 12, .words = 4321 };
        // Must run before the record is moved into the manager below.
        application->editor.formatting = cursor::cursor_formatting(record.cursor, record.docx);
        auto focused = manager.add_loaded(std::move(record));
        for (size_t pane = 0; pane < 2; ++pane) {
            if (pane > 0)
                manager.panes.emplace_back();
            // The corpus document takes one of the first pane's places, so that round adds 19
            // blanks, "agreement 1" to "agreement 19", and the second adds 20, "agreement 20" to
            // "agreement 39".
            for (size_t i = pane == 0 ? 1 : 0; i < tabs_per_pane; ++i) {
                auto blank = document::OpenDocument::blank();
                blank.file_name = "agreement " + std::to_string(pane * tabs_per_pane + i) + ".docx";
                manager.add_loaded(std::move(blank));
            }
        }
        // Returns the focus to the corpus document after the blanks were added.
        manager.focus(focused);

        // The paragraph dialog over the caret's paragraph, its style list open.
        auto const& formatting = application->editor.formatting;
        docx::PPr paragraph;
        if (formatting.paragraph)
            paragraph = cursor::values::clone(*formatting.paragraph);
        styles = formatting.styles.size();
        // The styles are taken out of a clone, so the editor's own formatting keeps its list.
        auto dialog = app::ParagraphModal::open(paragraph, formatting.clone().styles);
        dialog.open_style_picker = true;
        application->furniture.modal = app::Modal(std::move(dialog));
        loaded = true;
        // Drawn before any timing: the picker's popup exists only once a frame has drawn it, and
        // ImGui's first-use window set-up stays out of the measurement.
        frame();
        frame();
    }

    // The picker's list is a popup of the toolkit: open while it is drawn.
    bool picker_open() const { return ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel); }

    // One whole frame: the application's update, then the two tab bars in the space it left, then
    // the dialog. The constructor and the timed loop share it, so the warm-up draws what is
    // measured.
    void frame()
    {
        toolkit.frame({ -1, -1 }, false, [&] {
            application->update(context);
            // The panes' tab bars side by side in the area the panels left.
            auto area = application->furniture.panels.remaining();
            // Read after the update, within the same frame. An area 1200 wide starting at 200
            // gives panes of 600 at 200 and 800.
            float const width = area.width() / 2;
            for (size_t pane = 0; pane < 2; ++pane) {
                // ImGui tells windows apart by name, so each pane needs its own, unchanged from
                // frame to frame.
                std::string const name = "pane " + std::to_string(pane);
                ImGui::SetNextWindowPos(ImVec2(area.left + width * float(pane), area.top));
                ImGui::SetNextWindowSize(ImVec2(width, area.height()));
                ImGui::Begin(name.c_str(), nullptr, ImGuiWindowFlags_NoDecoration);
                app::tab_bar_scroller_scope(application->tab_targets(), context, pane);
                ImGui::End();
            }
            // The dialog comes last in the frame.
            app::modal_step(application->modal_targets(), context);
        });
        // Nothing queued for this frame may be seen again by the next.
        input.clear();
    }
};

void BM_ChromeFrame(benchmark::State& state)
{
    Chrome chrome;
    if (!chrome.loaded) {
        state.SkipWithError("bug65649.docx did not open");
        return;
    }
    // Without the open picker the loop would time a cheaper frame under the same name.
    if (!chrome.application->furniture.modal || !chrome.picker_open()) {
        state.SkipWithError("the paragraph dialog's style picker did not open");
        return;
    }
    for (auto _ : state)
        chrome.frame();
    // Checked again because a picker closed midway would mix two kinds of frame in one average.
    if (!chrome.picker_open())
        state.SkipWithError("the style picker closed");
    state.counters["tabs"] = double(chrome.application->document_manager.documents().size());
    state.counters["styles"] = double(chrome.styles);
    // One item is one frame, so the reported rate reads as frames per second.
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ChromeFrame)->Unit(benchmark::kMicrosecond);

}

QUARVEL_BENCHMARK_MAIN();
