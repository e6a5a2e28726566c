#include "quarvel/Application.h"

#include "platform/Dialogs.h"
#include "platform/InputQueue.h"
#include "quarvel/application/DocumentFonts.h"
#include "quarvel/application/FrameHost.h"
#include "quarvel/application/Panes.h"
#include "quarvel/application/WindowPanels.h"
#include "quarvel/panels/StartScreen.h"
#include "quarvel/panels/ToolTabs.h"
#include "quarvel/uis/bars/MenuBar.h"
#include "quarvel/uis/modals/Modal.h"
#include "rendering/LayoutPackage.h"
#include "rendering/fonts/FontSet.h"
#include "stdx/Guard.h"

#include <chrono>
#include <imgui.h>
#include <imgui_internal.h>
#include <set>

namespace quarvel::app {

namespace {

constexpr double focused_budget = 0.016;
constexpr double unfocused_budget = 0.5;

// The delay before the next frame: the budget less the frame's own time, never below zero,
// and none once a whole second has gone.
double next_frame_delay(rendering::MonotonicTime started, double budget)
{
    double spent = std::chrono::duration<double>(rendering::monotonic_now() - started).count();
    if (spent < 0)
        return budget;
    if (spent >= 1.0)
        return 0;
    return std::max(0.0, budget - spent);
}

// Frames without a window (panel tests) run the panels only.
bool toolkit_popup_open()
{
    return ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel);
}

}

void Application::update(Frame& frame)
{
    if (!frame.host) {
        handle_frame_input(frame);
        add_window_panels(*this, frame);
        if (!has_open_documents())
            start_screen(*this, frame);
        return;
    }
    FrameHost& host = *frame.host;

    // 1. Frame start.
    frame_started_at = rendering::monotonic_now();
    // 2. The interface keeps the display's own density; documents zoom on their own.
    pixels_per_point = host.native_pixels_per_point().value_or(1.0f);
    // 3. The document font set of this density.
    begin_document_fonts(layout_context, pixels_per_point, host.max_texture_side());

    // 4. The focused caret, and whether an edit waits for its layout.
    if (auto focused = document_manager.focused()) {
        auto document = focused->read();
        view.last_caret = document->cursor;
        view.reveal_caret = document->layout && document->layout->edit_summary.has_value();
    }

    // 5. What the folder watcher found, listed in the library.
    auto reports = watcher_state->take();
    for (auto const& path : reports.removed)
        document_manager.library.root.remove_document(path);
    list_library_files(std::move(reports.found));
    for (auto& error : reports.errors)
        errors.push_back(std::move(error));

    // 6. One file picked in the open dialog.
    {
        std::optional<PendingFile> next;
        bool more = false;
        {
            std::lock_guard lock(pending_files->mutex);
            if (!pending_files->files.empty()) {
                next = std::move(pending_files->files.front());
                pending_files->files.erase(pending_files->files.begin());
                more = !pending_files->files.empty();
            }
        }
        if (next)
            open_file_bytes(std::move(next->path), std::move(next->content), next->focus);
        if (more)
            host.request_repaint(0);
    }

    // 7. Dropped and queued files.
    for (auto& dropped : host.take_dropped_files())
        queue_path(std::move(dropped.path));
    for (auto const& file : std::exchange(files_to_open, {}))
        open_queued(file);

    // 8. A document asking for the focus.
    for (auto const& handle : document_manager.unique_documents()) {
        bool asked = false;
        {
            auto document = handle.write();
            asked = std::exchange(document->focus_requested, false);
        }
        if (!asked)
            continue;
        view.last_caret.reset();
        document_manager.focus(handle);
        editor.pending_run_properties.reset();
        (void)defined_terms.build_matcher();
        store_panes();
        break;
    }

    // 9. Background work.
    pump_background();

    // 10. Shortcuts, zoom gestures and the document's keyboard input.
    bool dialog_open = dialogs && dialogs->is_open();
    if (!dialog_open && !modal && closing.state() != ClosingQuestion::State::Asking) {
        // An open menu takes Escape and closes; the other keys wait for it to close.
        if (!toolkit_popup_open())
            handle_frame_input(frame);
        else if (frame.input.consume_key(platform::Modifiers::none(), platform::Key::Escape))
            ImGui::ClosePopupToLevel(0, true);
    }

    // 11. The window's panels.
    add_window_panels(*this, frame);

    // 12. Queued edits, each to its own document; one that failed says why.
    editor.drain();
    for (auto& failure : std::exchange(editor.failures, {}))
        errors.push_back(std::move(failure));

    // 13. The find bar's results wait for the edit's layout (the find bar comes later).

    // 14. Caret commands on the focused document.
    run_caret_commands();

    // 15. One loader answer, then the PDF pages wanted.
    take_loader_answer(host);
    request_pdf_pages();

    // 16. The layout of every shown document.
    update_layouts(host);

    // 17, 18. The start screen, or the panes.
    if (!has_open_documents())
        start_screen(*this, frame);
    else
        draw_panes(*this, frame);
    if (pictures)
        pictures->end_frame();

    // 19. Saving.
    save_requested_documents(host);

    // 20. The open dialog, then the platform's dialogs (the closing question among them).
    modal_step(*this, frame);
    if (dialogs)
        dialogs->draw();

    // 21. The keyboard goes back to the document canvas whenever no text field holds it:
    // the document's keys are read from the input queue unless a field takes text.

    // 22. New fonts discard the frame once; the atlas gets what changed.
    finish_document_fonts(*this, host);

    // 23. The next frame.
    if (editor.queued() > 0 || !caret_commands.empty()) {
        host.request_repaint(0);
        return;
    }
    host.request_repaint(next_frame_delay(frame_started_at, host.has_keyboard_focus() ? focused_budget : unfocused_budget));
}

void Application::update_layouts(FrameHost& host)
{
    std::set<std::string, std::less<>> open_paths;
    for (auto const& handle : document_manager.unique_documents()) {
        auto document = handle.write();
        if (document->path)
            open_paths.insert(*document->path);
        if (!document->active || document->is_pdf || document->locked || document->layout_failure)
            continue;
        if (!document->layout)
            document->layout.emplace();
        auto laid_out = stdx::guarded(stdx::GuardedWork::Layout, document->file_name, [&] {
            rendering::LayoutPackage::update(layout_context, *document->layout, document->docx, document->canvas, document->zoom, pixels_per_point);
        });
        if (laid_out.is_error()) {
            // What the layout built goes; the other documents are laid out as before.
            document->layout.reset();
            document->canvas.forget();
            document->layout_failure = laid_out.error().chain();
            errors.push_back(*document->layout_failure);
        }
    }
    // Textures of documents that closed go with them.
    page_textures.retain(host, open_paths);
}

void Application::store_panes()
{
    std::vector<std::vector<std::optional<std::string>>> panes;
    for (auto const& pane : document_manager.panes) {
        auto& paths = panes.emplace_back();
        for (auto const& tab : pane.tabs)
            paths.push_back(tab.read()->path);
    }
    settings.save_panels(storage, panes);
}

}
