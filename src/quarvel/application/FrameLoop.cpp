#include "quarvel/Application.h"
#include "quarvel/application/PasteProgress.h"
#include "quarvel/uis/bars/StatusBar.h"

#include "document/Guard.h"
#include "platform/Dialogs.h"
#include "platform/InputQueue.h"
#include "quarvel/application/DocumentFonts.h"
#include "quarvel/FrameHost.h"
#include "quarvel/application/Panes.h"
#include "quarvel/application/WindowPanels.h"
#include "quarvel/annotator/Annotations.h"
#include "quarvel/annotator/CaretHighlights.h"
#include "quarvel/annotator/DocumentPanel.h"
#include "quarvel/panels/StartScreen.h"
#include "quarvel/panels/ToolTabs.h"
#include "quarvel/uis/bars/FindBar.h"
#include "quarvel/uis/bars/MenuBar.h"
#include "quarvel/uis/modals/Modal.h"
#include "rendering/DormantPages.h"
#include "rendering/EditApplier.h"
#include "rendering/FirstPages.h"
#include "rendering/LayoutPackage.h"
#include "rendering/fonts/FontSet.h"
#include "stdx/Paths.h"
#include "stdx/StartupMarks.h"
#include "stdx/Utf8.h"

#include <chrono>
#include <cmath>
#include <imgui.h>
#include <imgui_internal.h>
#include <set>

namespace quarvel::app {

namespace {

// A document of fewer pages keeps what all of them show.
constexpr size_t dormant_from_pages = 64;
// Pages go to sleep for at most this long a frame (a million paragraphs take about a second),
// more than a paste's piece a frame lays out.
constexpr auto sleeping_a_frame = std::chrono::milliseconds(50);

// The pages of a long document away from the view, their rendered blocks gone, let go of the
// paragraphs they show (woken where a reader reads them, and where they are painted again)
// until `until`, which the frame's documents share; whether some are left for the next frame.
bool put_far_pages_to_sleep(document::OpenDocument& document, rendering::LayoutContext const& context, float pixels_per_point, std::chrono::steady_clock::time_point until)
{
    if (document.is_pdf || document.locked || !document.layout)
        return false;
    auto const* paginated = std::as_const(*document.layout).package.paginated();
    auto const pages = document.canvas.pages();
    auto const near = document.canvas.pages_near_view();
    if (!paginated || !near || pages.size() < dormant_from_pages || pages.size() != paginated->pages.size())
        return false;
    for (size_t index = 0; index < pages.size(); ++index) {
        if (index >= near->first && index < near->second)
            continue;
        auto const& page = paginated->pages[index];
        if (page.sleep_tried || !pages[index] || pages[index]->source() != &page || pages[index]->is_rendered())
            continue;
        if (std::chrono::steady_clock::now() >= until)
            return true;
        rendering::DormantPages::sleep(*document.layout, index, context, pixels_per_point);
    }
    return false;
}

// A key, typed text or a click in this frame.
bool user_acted(platform::InputQueue const& input)
{
    for (auto const& event : input.events()) {
        if (event.kind == platform::InputEventKind::Key || event.kind == platform::InputEventKind::Text)
            return true;
    }
    ImGuiIO const& io = ImGui::GetIO();
    return io.MouseClicked[0] || io.MouseClicked[1] || io.MouseClicked[2];
}

// Frames without a window (panel tests) run the panels only.
bool toolkit_popup_open()
{
    return ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel);
}

using FrameStepFunction = void (Application::*)(Frame&, FrameHost&);

constexpr FrameStepFunction frame_steps[] = {
#define FRAME_STEP(name, summary) &Application::frame_step_##name,
#include "quarvel/application/FrameSteps.def"
#undef FRAME_STEP
};

constexpr char const* frame_step_name_list[] = {
#define FRAME_STEP(name, summary) #name,
#include "quarvel/application/FrameSteps.def"
#undef FRAME_STEP
};

// When a search typed into `bar` may run, if it waits for the typing to pause. A shown bar
// runs it whether or not its field kept the keyboard (Enter leaves the field).
std::optional<double> search_deadline(SearchBar const& bar, bool shown, rendering::MonotonicTime now)
{
    if (!shown && !bar.has_focus)
        return std::nullopt;
    if (bar.search.results || stdx::count_code_points(bar.search.query) < FindBar::min_query_chars)
        return std::nullopt;
    double const waited = std::chrono::duration<double>(now - bar.last_edit).count();
    double const delay = std::chrono::duration<double>(FindBar::search_delay).count();
    return std::max(0.0, delay - waited);
}

}

std::span<char const* const> Application::frame_step_names()
{
    return frame_step_name_list;
}

void Application::update(Frame& frame)
{
    if (!frame.host) {
        take_frame_keys(frame);
        add_window_panels(*this, frame);
        if (!has_open_documents())
            start_screen(furniture.panels, frame.logo);
        return;
    }
    for (auto step : frame_steps)
        (this->*step)(frame, *frame.host);
    // A focus asked for after the focus step is taken at the next frame's start, which comes now.
    if (commands.has<command::FocusDocument>())
        frame.host->request_repaint(0);
}

void Application::frame_step_start_frame(Frame& frame, FrameHost& host)
{
    frame_state.started_at = rendering::monotonic_now();
    // Answering a dialog, such as the one that tells of a failure, is no next action.
    messages.begin_frame(user_acted(frame.input) && !dialogs.is_open());
    // The interface keeps the display's own density; documents zoom on their own.
    frame_state.pixels_per_point = host.native_pixels_per_point().value_or(1.0f);
    // The mode a document is laid out and its fonts drawn in changes only here, for both at once.
    if (layout_context.dark_mode != display_mode()) {
        layout_context.dark_mode = display_mode();
        document_manager.reset_all_layouts();
    }
    begin_document_fonts(layout_context, frame_state.pixels_per_point, host.max_texture_side());
}

void Application::frame_step_note_focused_caret(Frame&, FrameHost&)
{
    if (auto focused = document_manager.focused()) {
        auto document = focused->read();
        view.last_caret = document->cursor;
        view.reveal_caret = document->layout && document->layout->edit_summary.has_value();
    }
}

void Application::frame_step_take_watcher_finds(Frame&, FrameHost& host)
{
    // The rest of a long listing is filed in the frames that follow.
    if (take_watcher_reports() && m_backlog_next < m_listing_backlog.size())
        host.request_repaint(0);
    (void)outside_changes.check(*this, frame_state.started_at);
}

namespace {

// What a rendered page's blocks and items take, about, for the memory given back.
constexpr size_t rendered_page_bytes = size_t(256) << 10;

// What a whole-document walk (the counts, the defined terms' uses) rendered and let go, about:
// the heap keeps it resident until it is given back.
size_t walked_bytes(document::OpenDocument const& document)
{
    return document.canvas.pages().size() * rendered_page_bytes;
}

}

bool Application::run_timed_checks(rendering::MonotonicTime now)
{
    // Pictures not shown for a while let their textures go, frames or none, and those of a
    // closed document at once; what they held goes back to the system once nothing more goes.
    size_t released = 0;
    if (textures.pictures && textures.pictures->next_release() && *textures.pictures->next_release() <= now)
        released = size_t(textures.pictures->release_idle(now));
    (void)closed_documents.freed(released, now);
    if (textures.large_glyphs && textures.large_glyphs->next_release() && *textures.large_glyphs->next_release() <= now)
        textures.large_glyphs->release_idle(now);
    bool const shown_changed = refresh_document_findings(now);
    // The watcher's finds wake the window themselves.
    return outside_changes.check(*this, now) || shown_changed;
}

bool Application::refresh_document_findings(rendering::MonotonicTime now)
{
    bool shown_changed = false;
    auto const open = document_manager.unique_documents();
    if (auto scan = background.defined_terms.next_scan(); scan && *scan <= now)
        shown_changed = annotator::update_defined_terms(background.defined_terms, open, [&](document::DocumentHandle const& handle) { return editor.content_arriving(handle); });
    for (auto const& handle : open) {
        if (!document_manager.is_shown(handle))
            continue;
        if (annotator::refresh_annotations(background.defined_terms, handle, now).changed)
            shown_changed = true;
        auto document = handle.write();
        auto const refreshed = annotator::refresh_statistics(*document, now);
        if (refreshed.counted) {
            shown_changed = shown_changed || refreshed.changed;
            (void)closed_documents.freed(walked_bytes(*document), now);
        }
    }
    return shown_changed;
}

std::optional<double> Application::seconds_to_next_check(rendering::MonotonicTime now) const
{
    std::optional<double> next;
    if (has_open_documents()) {
        double const files = outside_changes.seconds_to_next_check(now);
        next = std::min(next.value_or(files), files);
    }
    auto take = [&](std::optional<rendering::MonotonicTime> due) {
        if (!due)
            return;
        double const seconds = std::max(0.0, std::chrono::duration<double>(*due - now).count());
        next = std::min(next.value_or(seconds), seconds);
    };
    take(textures.pictures ? textures.pictures->next_release() : std::nullopt);
    take(textures.large_glyphs ? textures.large_glyphs->next_release() : std::nullopt);
    // What refresh_document_findings takes when due.
    take(background.defined_terms.next_scan());
    take(closed_documents.next_give_back());
    for (auto const& handle : document_manager.unique_documents()) {
        if (!document_manager.is_shown(handle))
            continue;
        auto document = handle.read();
        take(annotator::annotations_due(*document));
        take(annotator::statistics_due(*document));
    }
    return next;
}

void Application::frame_step_open_picked_file(Frame&, FrameHost& host)
{
    std::optional<PendingFile> next;
    bool more = false;
    {
        std::lock_guard lock(loader.pending_files->mutex);
        if (!loader.pending_files->files.empty()) {
            next = std::move(loader.pending_files->files.front());
            loader.pending_files->files.erase(loader.pending_files->files.begin());
            more = !loader.pending_files->files.empty();
        }
    }
    if (next)
        open_file_bytes(std::move(next->path), std::move(next->content), next->focus, next->stamp);
    if (more)
        host.request_repaint(0);
}

void Application::frame_step_open_dropped_and_queued_files(Frame&, FrameHost& host)
{
    for (auto& dropped : host.take_dropped_files())
        queue_path(std::move(dropped.path));
    for (auto const& file : std::exchange(loader.files_to_open, {}))
        open_queued(file);
}

void Application::frame_step_focus_asking_document(Frame&, FrameHost&)
{
    // The last asked for wins; a document closed since it asked is passed over.
    auto asked = commands.take<command::FocusDocument>();
    auto const open = document_manager.unique_documents();
    for (auto it = asked.rbegin(); it != asked.rend(); ++it) {
        auto const handle = it->document.lock();
        if (handle.is_null() || std::find(open.begin(), open.end(), handle) == open.end())
            continue;
        focus_document(handle);
        break;
    }
}

void Application::focus_document(document::DocumentHandle const& handle)
{
    view.last_caret.reset();
    // The document that takes the focus takes the keyboard with it.
    view.canvas_keyboard_released = false;
    document_manager.focus(handle);
    editor.drop_pending();
    (void)background.defined_terms.build_matcher();
    store_panes();
}

void Application::frame_step_run_background_work(Frame&, FrameHost&)
{
    pump_background();
}

void Application::frame_step_handle_keys(Frame& frame, FrameHost&)
{
    if (dialogs.is_open() || furniture.modal || unsaved_work.closing.state() == ClosingQuestion::State::Asking)
        return;
    // A menu of the bar, open or not, has the keyboard.
    if (furniture.menu_keys.holds_keyboard()) {
        furniture.menu_keys.take_keys(frame.input);
        return;
    }
    if (!toolkit_popup_open()) {
        take_frame_keys(frame);
        return;
    }
    // Another open pop-up (a context menu) has the keyboard (the router gave it the keys) and
    // closes on Escape; what came after the Escape is for the next owner.
    if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false)) {
        ImGui::ClosePopupToLevel(0, true);
        return;
    }
    while (auto const* event = frame.input.next()) {
        bool const escape = event->kind == platform::InputEventKind::Key && event->press.key == platform::Key::Escape && event->press.modifiers == platform::Modifiers::none();
        frame.input.take();
        if (escape) {
            ImGui::ClosePopupToLevel(0, true);
            frame.input.hand_back_rest();
            break;
        }
    }
}

void Application::take_frame_keys(Frame& frame)
{
    if (furniture.menu_keys.holds_keyboard()) {
        furniture.menu_keys.take_keys(frame.input);
        return;
    }
    handle_frame_input(frame);
    // Stopped at a key that gives the menu bar the keyboard: the rest is the bar's, unless a
    // dialog a key opened holds it.
    if (!dialogs.is_open() && !furniture.modal && unsaved_work.closing.state() != ClosingQuestion::State::Asking)
        (void)furniture.menu_keys.take_entry_keys(frame.input);
}

void Application::frame_step_draw_window_panels(Frame& frame, FrameHost&)
{
    add_window_panels(*this, frame);
}

void Application::frame_step_apply_queued_edits(Frame&, FrameHost&)
{
    // The keys' steps in the order they came, then what the menus and panels queued.
    run_document_steps();
    // A paste whose clipboard content came goes in with them.
    settle_paste(*this);
    // Each to its own document; one that failed says why.
    editor.drain();
    for (auto& failure : std::exchange(editor.failures, {}))
        messages.errors.push_back(std::move(failure));
}

void Application::frame_step_clear_stale_find_results(Frame&, FrameHost&)
{
    // The find bar searches again when it is drawn; the Searcher when its query runs again.
    (void)find_bar.search.drop_stale_results();
    (void)search_panel.search.drop_stale_results();
}

void Application::frame_step_take_loader_answer(Frame&, FrameHost& host)
{
    // The window shows first: a document the loader read while it opened is taken, and laid
    // out, from the next frame on, which comes at once.
    if (!std::exchange(m_first_frame_done, true)) {
        host.request_repaint(0);
        return;
    }
    take_loader_answer(host);
    request_pdf_pages();
}

void Application::frame_step_lay_out_documents(Frame&, FrameHost& host)
{
    update_layouts(host);
}

void Application::frame_step_draw_documents(Frame& frame, FrameHost& host)
{
    // The places the frame's edits asked to show (the header an edit went into).
    document_views.take_scroll_targets(editor);
    // The defined terms' uses are found as the documents are drawn, in a walk of every page.
    std::vector<std::pair<document::DocumentHandle, std::optional<rendering::MonotonicTime>>> uses_found;
    for (auto const& handle : document_manager.unique_documents()) {
        auto const& annotations = handle.read()->annotations;
        uses_found.emplace_back(handle, annotations ? std::optional(annotations->stamp) : std::nullopt);
    }
    // Textures freed as the views are drawn (sheets making room, pages painted again) count
    // with those that go after.
    uint64_t const textures_freed_before = textures.budget->freed;
    if (!has_open_documents())
        start_screen(furniture.panels, frame.logo);
    else
        draw_panes(*this, frame);
    for (auto const& [handle, before] : uses_found) {
        auto document = handle.read();
        if (document->annotations && document->annotations->stamp != before)
            (void)closed_documents.freed(walked_bytes(*document), frame_state.started_at);
    }
    auto picture_bytes = [&] { return textures.pictures ? size_t(textures.pictures->held_bytes()) : size_t(0); };
    size_t const meshes_held = view.row_meshes->bytes();
    size_t const pictures_held = picture_bytes();
    release_page_textures(host);
    if (textures.pictures)
        textures.pictures->end_frame(frame_state.started_at);
    if (textures.large_glyphs)
        textures.large_glyphs->release_idle(frame_state.started_at);
    view.row_meshes->release(frame_state.started_at);
    // What paging left behind goes back to the system as the view moves on, or once the
    // painting stops.
    size_t const meshes_kept = view.row_meshes->bytes();
    size_t const pictures_kept = picture_bytes();
    size_t const textures_freed = size_t(textures.budget->freed - textures_freed_before);
    (void)closed_documents.freed(textures_freed + (meshes_held > meshes_kept ? meshes_held - meshes_kept : 0)
            + (pictures_held > pictures_kept ? pictures_held - pictures_kept : 0), frame_state.started_at);
    if (auto due = closed_documents.next_give_back())
        host.request_repaint(std::max(0.0, std::chrono::duration<double>(*due - frame_state.started_at).count()));
}

void Application::frame_step_save_documents(Frame&, FrameHost& host)
{
    save_asked_documents(host);
}

void Application::frame_step_keep_recovery_copies(Frame&, FrameHost&)
{
    keep_recovery_copies();
}

void Application::frame_step_draw_dialogs(Frame& frame, FrameHost&)
{
    modal_step(modal_targets(), frame);
    dialogs.draw();
}

void Application::frame_step_hand_over_keyboard(Frame& frame, FrameHost&)
{
    route_keyboard(frame);
}

void Application::frame_step_finish_fonts(Frame&, FrameHost& host)
{
    finish_document_fonts(*this, host);
}

void Application::frame_step_settle_messages(Frame&, FrameHost&)
{
    messages.settle();
}

// Each timed component says when it next needs a frame; with none, the window sleeps until
// input or a worker's answer wakes it.
void Application::frame_step_schedule_next_frame(Frame&, FrameHost& host)
{
    if (editor.queued() > 0 || !document_steps.empty()) {
        host.request_repaint(0);
        return;
    }
    // A mode switched in this frame is taken at the next one's start; a dialog asked, or one
    // that waited behind the one just answered, comes on screen unasked; a save a dialog's
    // answer asked for (Save in the close question) runs in the next frame.
    if (layout_context.dark_mode != display_mode() || dialogs.needs_frame() || commands.has<command::SaveDocument>()) {
        host.request_repaint(0);
        return;
    }
    auto const now = rendering::monotonic_now();
    // A layout that is not finished goes on in the next frame.
    for (auto const& handle : document_manager.unique_documents()) {
        bool const shown = document_manager.is_shown(handle);
        auto document = handle.read();
        if (shown && !document->is_pdf && !document->locked && document->layout && !document->laid_out()) {
            host.request_repaint(0);
            return;
        }
    }
    std::pair<SearchBar const*, bool> const bars[] = { { &find_bar, find_bar.open }, { &search_panel, search_panel.open || tools.active_tool == ToolPanel::Searcher } };
    for (auto const& [bar, shown] : bars) {
        if (auto deadline = search_deadline(*bar, shown, now))
            host.request_repaint(*deadline);
    }
    // The caret blinks while the window has the keyboard and a document the focus.
    double const blinking = std::chrono::duration<double>(now - view.caret_epoch).count();
    if (host.has_keyboard_focus() && document_manager.focused() && blinking >= 0 && blinking < annotator::caret_blink_seconds)
        host.request_repaint(std::max(0.0, (std::floor(blinking * 2) + 1) / 2 - blinking));
    // The assistant's run wakes the window with each event; while its panel shows, the spinner
    // turns. A paste that waits for the clipboard shows its progress meanwhile.
    if (background.assistant.running() && tools.assistant_visible)
        host.request_repaint(0.05);
    if (editor.waiting_paste())
        host.request_repaint(0.05);
    // A paste going in puts its next piece in with the next frame; while its HTML is read, the
    // frame looks again soon, as for a clipboard read.
    if (auto const& applying = editor.applying_paste())
        host.request_repaint(applying->converting() ? 0.05 : 0);
    // An animation on screen shows its next frame when it is due; one scrolled away wakes nothing.
    if (auto frame = textures.pictures ? textures.pictures->next_frame() : std::nullopt)
        host.request_repaint(std::max(0.0, std::chrono::duration<double>(*frame - now).count()));
    // The watcher's finds, the files of open documents, and the defined terms, their uses and
    // the counts once the typing stopped are looked at between frames (run_timed_checks): a
    // frame follows only when they found something to show.
}

void Application::update_layouts(FrameHost& host)
{
    std::set<std::string, std::less<>> open_paths;
    std::set<void const*> open_documents;
    for (auto const& handle : document_manager.unique_documents()) {
        bool const shown = document_manager.is_shown(handle);
        auto document = handle.write();
        open_documents.insert(&*document);
        if (document->path)
            open_paths.insert(*document->path);
        if (!shown || document->is_pdf || document->locked || document->layout_failure)
            continue;
        document->prepared_layout();
        // The whole document is laid out from nothing, also after its first pages were shown,
        // or an edit takes thousands of blocks out (an undo of a large paste): either leaves
        // memory free to give back once laid out.
        auto const& waiting = document->layout->edit_summary;
        bool const whole = document->layout->package.stage() == rendering::LayoutStage::Empty
            || document->first_pages == document::OpenDocument::FirstPages::Shown
            || (waiting && waiting->removed.size() >= rendering::EditApplier::removed_worth_releasing);
        bool const fonts_before = layout_context.fonts_changed;
        auto laid_out = document::guarded(document::GuardedWork::Layout, document->file_name, [&] {
            if (lay_out_first_pages(*document))
                host.request_repaint(0);
            else
                rendering::LayoutPackage::update(layout_context, *document->layout, document->docx, document->canvas, document->zoom, frame_state.pixels_per_point);
        });
        // Text this update shaped after it loaded a font (an edit's patch) may have fallen back
        // for want of it: the document is shaped again with the font. The other documents keep
        // their layout.
        if (!fonts_before && layout_context.fonts_changed && document->layout) {
            document->layout->package.invalidate_shaped();
            document->layout->package.invalidate_paginated();
            document->annotations.reset();
        }
        if (document->canvas.has_pages())
            stdx::startup_mark("pages laid out");
        (void)closed_documents.layout_step(handle, whole, document->laid_out());
        if (laid_out.is_error()) {
            // What the layout built goes; the other documents are laid out as before.
            document->layout.reset();
            document->canvas.forget();
            document->layout_failure = laid_out.error().chain();
            messages.errors.push_back(*document->layout_failure);
        }
    }
    // The counts follow the layout in the frame it ends. The status bar was drawn before the
    // layout in this frame: a count that changed shows in the next one, which comes at once.
    auto const now = rendering::monotonic_now();
    auto const sleeping_until = std::chrono::steady_clock::now() + sleeping_a_frame;
    for (auto const& handle : document_manager.unique_documents()) {
        auto document = handle.write();
        // Rendered pages nothing read for a while, away from the view, go.
        uint64_t const released = document->canvas.released_pages();
        if (auto due = document->canvas.release_unused(now, cursor::Canvas::pages_worth_a_frame))
            host.request_repaint(std::max(0.0, std::chrono::duration<double>(*due - now).count()));
        if (put_far_pages_to_sleep(*document, layout_context, frame_state.pixels_per_point, sleeping_until))
            host.request_repaint(0);
        size_t const passed = size_t(document->canvas.released_pages() - released);
        closed_documents.passed(passed);
        (void)closed_documents.freed(passed * rendered_page_bytes, now);
        if (!document_manager.is_shown(handle))
            continue;
        auto refreshed = annotator::refresh_statistics(*document, now);
        if (refreshed.counted) {
            if (refreshed.changed)
                host.request_repaint(0);
            (void)closed_documents.freed(walked_bytes(*document), now);
        }
        // A count that waits for the typing to stop is taken between frames when due.
    }
    // Textures of documents that closed go with them.
    textures.page_textures.retain(host, open_paths);
    textures.page_sheets.retain(host, [&](void const* document) { return open_documents.contains(document); });
    // A closed document's memory goes back to the system in the first frame after nothing
    // holds it.
    (void)closed_documents.follow(document_manager.unique_documents());
}

// After the views are drawn: what they needed is the budget; textures out of view go when
// due, and the window wakes for the next that is.
void Application::release_page_textures(FrameHost& host)
{
    textures.budget->end_frame();
    auto const now = rendering::monotonic_now();
    forget_page_pictures(textures.page_textures.release_unshown(host, now));
    textures.page_sheets.release_unshown(host, now);
    for (auto release : { textures.page_textures.next_release(), textures.page_sheets.next_release() }) {
        if (release)
            host.request_repaint(std::max(0.0, std::chrono::duration<double>(*release - now).count()));
    }
}

bool Application::lay_out_first_pages(document::OpenDocument& document)
{
    using State = document::OpenDocument::FirstPages;
    switch (document.first_pages) {
    case State::Done:
        return false;
    case State::Shown:
        // The whole document from now on, in a layout of its own.
        document.layout.reset();
        document.prepared_layout();
        document.first_pages = State::Done;
        return false;
    case State::Waiting:
        if (document.layout->package.stage() != rendering::LayoutStage::Empty) {
            document.first_pages = State::Done;
            return false;
        }
        break;
    case State::Building:
        break;
    }
    switch (rendering::FirstPages::update(layout_context, *document.layout, document.docx, document.canvas, document.zoom, frame_state.pixels_per_point)) {
    case rendering::FirstPages::Outcome::Shown:
        document.first_pages = State::Shown;
        return true;
    case rendering::FirstPages::Outcome::Pending:
        document.first_pages = State::Building;
        return true;
    case rendering::FirstPages::Outcome::NotUsed:
        break;
    }
    document.layout.reset();
    document.prepared_layout();
    document.first_pages = State::Done;
    return false;
}

bool Application::take_watcher_reports()
{
    if (list_from_backlog())
        return true;
    auto reports = loader.watcher_state->take();
    if (reports.removed.empty() && reports.found.empty() && reports.errors.empty())
        return false;
    auto const tabs = document_manager.documents();
    auto tab_of = [&](std::string_view path) -> std::optional<document::DocumentHandle> {
        for (auto const& tab : tabs) {
            std::optional<std::string> const& own = tab.read()->path;
            if (own && stdx::paths_equal(*own, path))
                return tab;
        }
        return std::nullopt;
    };
    for (auto const& path : reports.removed) {
        // A library document whose unsaved edits would go with its entry is shown in a tab.
        if (auto held = document_manager.find_by_path(path); held && !tab_of(path) && held->read()->has_unsaved_changes())
            document_manager.open_or_focus(*held);
        document_manager.library.root.remove_document(path);
    }
    // Listed in the library, not opened: a document loads when the user opens it. They stay
    // where they came, moved up over those taken otherwise: a million of them are not copied.
    auto& listed = reports.found;
    size_t kept = 0;
    for (auto& found : listed) {
        // A file back under the name of a document open in a tab is that document, not another.
        if (auto tab = tab_of(found.path)) {
            document_manager.refile_in_library(*tab);
            continue;
        }
        if (found.focus) {
            open_file_bytes(std::move(found.path), std::move(found.content), true);
            continue;
        }
        if (&listed[kept] != &found)
            listed[kept] = std::move(found);
        ++kept;
    }
    listed.erase(listed.begin() + static_cast<std::ptrdiff_t>(kept), listed.end());
    m_listing_backlog = std::move(listed);
    m_backlog_next = 0;
    (void)list_from_backlog();
    for (auto& error : reports.errors)
        messages.errors.push_back(std::move(error));
    return true;
}

bool Application::list_from_backlog()
{
    // About what a frame files in a few milliseconds.
    constexpr size_t files_per_frame = 10'000;
    if (m_backlog_next >= m_listing_backlog.size()) {
        m_listing_backlog.clear();
        m_backlog_next = 0;
        return false;
    }
    auto const from = m_listing_backlog.begin() + static_cast<std::ptrdiff_t>(m_backlog_next);
    size_t const count = std::min(files_per_frame, m_listing_backlog.size() - m_backlog_next);
    std::vector<document::PendingFile> part(std::make_move_iterator(from), std::make_move_iterator(from + static_cast<std::ptrdiff_t>(count)));
    m_backlog_next += count;
    if (m_backlog_next >= m_listing_backlog.size()) {
        m_listing_backlog.clear();
        m_backlog_next = 0;
    }
    list_library_files(std::move(part));
    return true;
}

void Application::watch(document::WatchLocation location)
{
    m_listing_backlog.clear();
    m_backlog_next = 0;
    loader.watcher_state->set_location(std::move(location));
}

void Application::notify(std::string text)
{
    messages.notify(std::move(text));
}

void Application::action_succeeded()
{
    messages.action_succeeded();
}

std::string Application::status_message() const
{
    if (auto progress = paste_progress_text(editor, rendering::monotonic_now()))
        return *progress;
    return messages.shown();
}

void Application::store_panes()
{
    std::vector<std::vector<std::optional<std::string>>> panes;
    for (auto const& pane : document_manager.panes) {
        auto& paths = panes.emplace_back();
        for (auto const& tab : pane.tabs) {
            // An entry of a .zip library has no file to reopen or to list as recent.
            std::optional<std::string> path = tab.read()->path;
            if (path && document_manager.library.lies_in_archive(*path))
                path.reset();
            paths.push_back(std::move(path));
        }
    }
    settings.save_panels(storage, panes);
}

}
