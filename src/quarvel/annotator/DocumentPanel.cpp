#include "quarvel/annotator/DocumentPanel.h"

#include "quarvel/DocumentManager.h"
#include "document/Statistics.h"
#include "platform/ItemRects.h"
#include "platform/ToolkitColor.h"
#include "quarvel/annotator/Annotations.h"
#include "quarvel/annotator/DocumentCanvas.h"
#include "quarvel/annotator/DrawListPainter.h"
#include "quarvel/annotator/LockedOverlay.h"
#include "quarvel/annotator/PdfCanvas.h"
#include "quarvel/annotator/TermUnderlines.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <chrono>
#include <string>

namespace quarvel::annotator {

namespace {

constexpr float documents_bar_height = 34;
constexpr Color documents_bar_fill { 24, 24, 24, 255 };

Rect rect_of(ImVec2 min, ImVec2 max)
{
    return Rect { min.x, min.y, max.x, max.y };
}

Color selection_color()
{
    ImVec4 c = ImGui::GetStyle().Colors[ImGuiCol_TextSelectedBg];
    auto channel = [](float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    uint8_t a = channel(c.w);
    return Color { stdx::premultiply_channel(channel(c.x), a), stdx::premultiply_channel(channel(c.y), a), stdx::premultiply_channel(channel(c.z), a), a };
}

// The least documents bar: one tab per document of the pane, the shown one highlighted, a
// mark on those with unsaved changes; a click asks for its document to be focused.
void documents_bar(app::DocumentManager const& manager, app::Pane const& pane, size_t pane_index, DocumentPanelOutcome& outcome)
{
    std::string id = "documents_bar-" + std::to_string(pane_index);
    ImGui::PushStyleColor(ImGuiCol_ChildBg, platform::toolkit_color(documents_bar_fill));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_ChildRounding, 0);
    ImGui::PushStyleVar(ImGuiStyleVar_ChildBorderSize, 0);
    ImGui::BeginChild(id.c_str(), ImVec2(0, documents_bar_height), false, ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse);
    ImGui::SetCursorPos(ImVec2(6, 6));
    for (size_t i = 0; i < pane.tabs.size(); ++i) {
        auto const& handle = pane.tabs[i];
        std::string label;
        bool const shown = manager.is_shown(handle);
        {
            auto record = handle.read();
            label = record->file_name;
            if (record->has_unsaved_changes())
                label += " *";
        }
        label += "##tab" + std::to_string(i);
        if (i > 0)
            ImGui::SameLine();
        if (shown)
            ImGui::PushStyleColor(ImGuiCol_Button, ImGui::GetStyle().Colors[ImGuiCol_ButtonActive]);
        if (ImGui::Button(label.c_str()))
            outcome.focus = handle;
        platform::ItemRects::record_last_item(label.substr(0, label.find("##tab")));
        if (shown)
            ImGui::PopStyleColor();
    }
    ImGui::EndChild();
    ImGui::PopStyleVar(3);
    ImGui::PopStyleColor();
}

PointerFrame pointer_frame(Rect clip, float zoom, bool modal_open, bool debug_overlay)
{
    ImGuiIO const& io = ImGui::GetIO();
    PointerFrame frame;
    frame.debug_overlay = debug_overlay;
    frame.clip = clip;
    frame.zoom = zoom;
    frame.modal_open = modal_open;
    frame.popup_open = ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel);
    for (int b = 0; b < 5; ++b) {
        if (io.MouseDown[b])
            frame.any_button_down = true;
        if (ImGui::IsMouseClicked(b)) {
            frame.pressed = true;
            frame.press_origin = Vec2 { io.MouseClickedPos[b].x, io.MouseClickedPos[b].y };
        }
    }
    frame.primary_pressed = ImGui::IsMouseClicked(0);
    if (frame.primary_pressed)
        frame.primary_press_count = static_cast<uint32_t>(io.MouseClickedCount[0]);
    frame.primary_down = io.MouseDown[0];
    if (frame.primary_down && !frame.press_origin)
        frame.press_origin = Vec2 { io.MouseClickedPos[0].x, io.MouseClickedPos[0].y };
    if (ImGui::IsMousePosValid()) {
        frame.latest = Vec2 { io.MousePos.x, io.MousePos.y };
        frame.interaction = frame.latest;
    }
    if (ImGui::IsMouseReleased(0))
        frame.primary_click_count = io.MouseClickedLastCount[0];
    frame.shift = io.KeyShift;
    frame.alt = io.KeyAlt;
    frame.command = io.KeyCtrl || io.KeySuper;
    return frame;
}

void apply_pointer_outcome(PointerOutcome const& pointer, Rect clip)
{
    switch (pointer.shape) {
    case PointerShape::Text:
        ImGui::SetMouseCursor(ImGuiMouseCursor_TextInput);
        break;
    case PointerShape::ResizeColumn:
        ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeEW);
        break;
    case PointerShape::ResizeRow:
        ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeNS);
        break;
    case PointerShape::Default:
        break;
    }
    auto* list = ImGui::GetWindowDrawList();
    auto const guide = platform::toolkit_color(Color { 160, 160, 160, 255 });
    if (pointer.guide_x)
        list->AddLine(ImVec2(*pointer.guide_x, clip.min_y), ImVec2(*pointer.guide_x, clip.max_y), guide, 1);
    if (pointer.guide_y)
        list->AddLine(ImVec2(clip.min_x, *pointer.guide_y), ImVec2(clip.max_x, *pointer.guide_y), guide, 1);
    if (pointer.debug_outline) {
        DrawListPainter painter(*list);
        painter.outline_rect(*pointer.debug_outline, 1, Color { 0, 0, 255, 255 });
    }
}

// Whether the pages are placed whole at the zoom asked: a PDF's column at once, the others'
// pages once laid out.
bool placed_at_zoom(document::OpenDocument const& document)
{
    if (document.is_pdf)
        return document.pdf_data.column_at(document.zoom);
    return document.laid_out() && document.canvas.has_pages() && document.first_pages != document::OpenDocument::FirstPages::Shown;
}

// Where a page lies on the screen: a PDF's where its column puts it, placed on the canvas or not.
std::optional<Rect> page_on_view(document::OpenDocument const& document, size_t page)
{
    if (document.is_pdf) {
        if (page >= document.pdf_data.column_pages())
            return std::nullopt;
        return document.canvas.to_view(document.pdf_data.column_rect(page));
    }
    auto const pages = document.canvas.pages();
    if (page >= pages.size())
        return std::nullopt;
    return document.canvas.to_view(pages[page]->page_rect);
}

// Once the pages are laid out whole at the zoom asked, the place of the page that was under
// the zoom's point goes back under it: scaling the scroll alone would leave the gaps between
// pages unscaled, and near the end would be cut to the length of the pages before the zoom.
// The scroll moves with the next frame, within the content this frame ends with (`content`:
// pages narrower than the view stay centred). What the pages will move by then; the caller
// moves the canvas by as much once this frame's drawing is done, so that a zoom asked before
// the next frame finds its point where the pages will be.
std::optional<Vec2> keep_zoom_anchor(document::OpenDocument& document, app::DocumentView& view, Vec2 content)
{
    if (!document.zoom_anchor || !placed_at_zoom(document))
        return std::nullopt;
    auto const anchor = *std::exchange(document.zoom_anchor, std::nullopt);
    auto const found = page_on_view(document, anchor.page);
    if (!found || anchor.change_count != document.change_count())
        return std::nullopt;
    Rect const page = *found;
    float const x = std::max(0.0f, ImGui::GetScrollX() + page.min_x + anchor.page_x * page.width() - anchor.x);
    float const y = std::max(0.0f, ImGui::GetScrollY() + page.min_y + anchor.page_y * page.height() - anchor.y);
    ImRect const& inner = ImGui::GetCurrentWindow()->InnerRect;
    auto const taken = [](float wanted, float length, float shown) { return std::min(wanted, std::max(0.0f, length - shown)); };
    Vec2 const moved { ImGui::GetScrollX() - taken(x, content.x, inner.GetWidth()), ImGui::GetScrollY() - taken(y, content.y, inner.GetHeight()) };
    ImGui::SetScrollX(x);
    ImGui::SetScrollY(y);
    view.scroll_offset[0] = x;
    view.scroll_offset[1] = y;
    return moved;
}

// The scroll area's content: pages, caret, highlights, then the pointer with the lock released.
void document_canvas(app::DocumentManager const& manager, app::DocumentViews& views, document::DocumentHandle const& handle, bool focused, document::DocumentHandle::WriteGuard guard, app::DocumentView& view, DocumentViewState& state, DocumentPanelFrame const& frame, DocumentPanelOutcome& outcome, std::optional<Rect> find_bar)
{
    auto& document = *guard;
    CanvasRegion region;
    ImVec2 cursor = ImGui::GetCursorScreenPos();
    region.cursor = { cursor.x, cursor.y };
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    region.clip = rect_of(window->InnerClipRect.Min, window->InnerClipRect.Max);
    region.viewport_offset = { ImGui::GetScrollX(), ImGui::GetScrollY() };

    DrawListPainter painter(*ImGui::GetWindowDrawList());
    auto& tessellator = state.tessellator;
    tessellator.dark_mode = frame.dark_mode;
    tessellator.debug_outlines = frame.debug_outlines;
    tessellator.pixels_per_point = ImGui::GetIO().DisplayFramebufferScale.x > 0 ? ImGui::GetIO().DisplayFramebufferScale.x : 1;
    view.scroll_offset[0] = region.viewport_offset.x;
    view.scroll_offset[1] = region.viewport_offset.y;
    CanvasPlacement placement = place_and_paint_pages(document, tessellator, painter, region);
    std::optional<Vec2> anchored;
    if (placement.placed) {
        // The content's size as the toolkit measures it: from its start to the pages' end.
        ImVec2 const start = window->DC.CursorStartPos;
        anchored = keep_zoom_anchor(document, view, Vec2 { cursor.x - start.x + placement.min_size.x, cursor.y - start.y + placement.min_size.y });
    }
    if (auto scroll_by = std::exchange(view.pending_scroll, std::nullopt))
        ImGui::SetScrollY(ImGui::GetScrollY() - *scroll_by);
    ImGui::SetCursorScreenPos(cursor);
    if (document.locked) {
        if (show_locked_overlay(document, focused))
            outcome.unlock = handle;
    } else
        ImGui::Dummy(ImVec2(placement.min_size.x, placement.min_size.y));

    Rect pages = pages_area(document);
    Rect visible = pages.is_empty() ? pages : intersection(pages, region.clip);
    float zoom = document.zoom;
    if (focused && !pages.is_empty()) {
        ImGuiID id = ImGui::GetID("document_canvas_focus");
        ImGui::ItemAdd(ImRect(ImVec2(visible.min_x, visible.min_y), ImVec2(visible.max_x, visible.max_y)), id, nullptr, ImGuiItemFlags_NoNav);
        state.canvas_id = id;
        CaretFrame caret;
        caret.canvas_may_type = !ImGui::GetIO().WantTextInput;
        caret.window_focused = frame.window_focused;
        caret.pixels_per_point = tessellator.pixels_per_point;
        caret.seconds_since_epoch = std::chrono::duration<double>(frame.now - state.caret_epoch).count();
        caret.visible = visible;
        caret.dark_mode = frame.dark_mode;
        auto shown = caret_step(document, painter, caret);
        if (shown.text_input_area)
            GImGui->PlatformImePos = ImVec2(shown.text_input_area->min_x, shown.text_input_area->max_y);
    }
    HighlightFrame highlights;
    highlights.selection = selection_color();
    highlights.visible = region.clip;
    if (frame.searched && *frame.searched == handle)
        highlights.matches = frame.matches;
    highlight_step(document, painter, highlights);
    // The caret and highlights are drawn over the pages where this frame drew them; the
    // canvas now follows the scroll set for the next frame, which is asked for at once.
    if (anchored) {
        if (anchored->x != 0 || anchored->y != 0)
            document.canvas.transform(*anchored, 1);
        outcome.repaint = true;
    }
    { auto released = std::move(guard); }

    auto pointer_input = pointer_frame(region.clip, zoom, frame.modal_open, frame.debug_outlines);
    pointer_input.document_focused = focused;
    if (state.terms.popup && state.terms.popup->window_rect)
        pointer_input.shields.push_back(*state.terms.popup->window_rect);
    if (find_bar)
        pointer_input.shields.push_back(*find_bar);
    auto pointer = canvas_input(handle, state.pointer, pointer_input, frame.now);
    if (pointer.button_down)
        state.caret_epoch = frame.now;
    apply_pointer_outcome(pointer, region.clip);
    if (pointer.take_focus) {
        state.canvas_keyboard_released = false;
        ImGui::SetWindowFocus();
        if (ImGui::GetIO().WantTextInput)
            ImGui::ClearActiveID();
    }
    if (pointer.ask_focus)
        outcome.focus = handle;
    if (pointer.request)
        outcome.requests.emplace_back(handle, std::move(*pointer.request));

    // A secondary click on the pages opens the context menu (the press placed the caret).
    if (frame.context_menu) {
        if (ImGui::IsMouseReleased(ImGuiMouseButton_Right) && ImGui::IsWindowHovered() && ImGui::IsMouseHoveringRect(ImVec2(visible.min_x, visible.min_y), ImVec2(visible.max_x, visible.max_y)))
            ImGui::OpenPopup("canvas_context_menu");
        if (ImGui::BeginPopup("canvas_context_menu")) {
            frame.context_menu(handle);
            ImGui::EndPopup();
        }
    }

    // Defined terms: underlines, the definition popup and its navigation, with no lock held.
    TermFrame terms;
    ImGuiIO const& io = ImGui::GetIO();
    terms.now = frame.now;
    // Typing closes the popup; a click does not (it may be on the popup's own links), and the
    // pointer's moves and the wheel count apart.
    terms.input_events = frame.input_events;
    if (ImGui::IsMousePosValid())
        terms.pointer = Vec2 { io.MousePos.x, io.MousePos.y };
    terms.scrolled = frame.scrolled || io.MouseWheel != 0 || io.MouseWheelH != 0;
    terms.zoom_factor = frame.zoom_factor;
    terms.region = rect_of(window->Rect().Min, window->Rect().Max);
    terms.clip = region.clip;
    terms.pointer_on_region = ImGui::IsWindowHovered();
    if (focused)
        terms.scroll_offset = Vec2 { view.scroll_offset[0], view.scroll_offset[1] };
    terms.is_focused = [&manager](document::DocumentHandle const& document) { return manager.is_focused(document); };
    ToolkitPopupWindow toolkit_window;
    auto term_outcome = term_steps(state.terms, handle, terms, painter, frame.popup_window ? *frame.popup_window : toolkit_window, views);
    outcome.repaint = outcome.repaint || term_outcome.repaint;
    if (term_outcome.focus)
        outcome.focus = std::move(term_outcome.focus);
}

// The find bar in a frame of its own over the top right corner of the pages.
// Where the find bar stands over the pane whose top right corner and width are given: never
// wider than the pane.
Rect find_bar_rect(DocumentPanelFrame const& frame, ImVec2 top_right, float pane_width)
{
    constexpr float widest = 420;
    constexpr float margin = 8;
    auto const& style = ImGui::GetStyle();
    float const bar_width = std::clamp(pane_width - 2 * margin, 2 * style.WindowPadding.x + 1, widest);
    int const rows = frame.find_bar_rows ? frame.find_bar_rows(bar_width - 2 * style.WindowPadding.x) : 1;
    float const height = static_cast<float>(rows) * (ImGui::GetFrameHeight() + style.ItemSpacing.y) + 2 * style.WindowPadding.y;
    float const left = top_right.x - bar_width - margin;
    float const top = top_right.y + margin;
    return Rect { left, top, left + bar_width, top + height };
}

void find_bar_frame(DocumentPanelFrame const& frame, Rect bar, size_t pane_index)
{
    ImVec2 const after = ImGui::GetCursorScreenPos();
    ImGui::SetCursorScreenPos(ImVec2(bar.min_x, bar.min_y));
    std::string id = "find_bar-" + std::to_string(pane_index);
    ImGui::BeginChild(id.c_str(), ImVec2(bar.width(), bar.height()), true, ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_AlwaysUseWindowPadding);
    frame.find_bar();
    ImGui::EndChild();
    ImGui::SetCursorScreenPos(after);
}

}

std::optional<float> content_width(document::OpenDocument const& document)
{
    if (document.locked)
        return std::nullopt;
    if (document.is_pdf) {
        float width = 0;
        for (auto const& slot : document.pdf_data.textured_pages)
            width = std::max(width, slot.width * document.zoom);
        return width;
    }
    if (!document.layout)
        return std::nullopt;
    auto const* paginated = document.layout->package.paginated();
    if (!paginated)
        return std::nullopt;
    float width = 0;
    for (auto const& page : paginated->pages)
        width = std::max(width, page.page_rect.width());
    return width;
}

std::optional<rendering::MonotonicTime> statistics_due(document::OpenDocument const& document)
{
    if (!document.canvas.has_pages() || !document.canvas.is_built())
        return std::nullopt;
    auto const built = document.canvas.laid_out_at();
    if (document.statistics && document.statistics->canvas_stamp == built)
        return std::nullopt;
    // A PDF whose text still comes a batch at a time is counted once it is all there: a batch
    // costs its own pages, not a count of all of them.
    if (document.is_pdf && document.pdf_data.pages_with_text < document.pdf_data.textured_pages.size())
        return std::nullopt;
    constexpr auto still = std::chrono::seconds(2);
    if (document.statistics) {
        auto const counted = document.statistics->canvas_stamp;
        auto const& history = document.history;
        bool const edited = history && history->position() > 0;
        // Typing, or a paste going in a piece a frame: the count waits for it to pause.
        auto const* latest = edited ? &history->entries()[history->position() - 1] : nullptr;
        bool const typing = latest && (latest->typed_at || latest->joins_previous);
        bool const after_quiet = built > counted && built - counted > still;
        if (edited && (typing || !after_quiet))
            return built + still + std::chrono::milliseconds(1);
    }
    return rendering::MonotonicTime {};
}

StatisticsRefresh refresh_statistics(document::OpenDocument& document, rendering::MonotonicTime now)
{
    auto const due = statistics_due(document);
    if (!due)
        return {};
    if (*due > now)
        return { .due = due };
    auto counted = document::document_statistics(document.canvas, document.word_count_pages);
    bool const changed = !document.statistics || document.statistics->pages != counted.pages || document.statistics->words != counted.words;
    document.statistics = std::move(counted);
    return { .counted = true, .changed = changed };
}

bool scroll_to_caret(Rect const& view, Rect const& r, ScrollMode mode, float scroll_offset[2])
{
    float top30 = view.min_y + 30;
    bool visible = r.min_y <= view.max_y && r.max_x >= view.min_x && r.min_x <= view.max_x && r.max_y >= top30;
    if (visible)
        return false;
    float h = r.max_y - r.min_y;
    if (mode == ScrollMode::Reveal) {
        scroll_offset[1] += r.min_y - (top30 + 0.25f * (view.max_y - top30)) + h;
    } else if (r.min_y > view.max_y) {
        scroll_offset[1] += (r.max_y - view.max_y) + h + 12;
    } else if (r.max_y < top30) {
        scroll_offset[1] -= (top30 - r.min_y) + h + 12;
    }
    if (r.min_x > view.max_x)
        scroll_offset[0] += (r.min_x - view.max_x) + 52;
    else if (r.min_x < view.min_x)
        scroll_offset[0] -= (view.min_x - r.min_x) + 52;
    return true;
}

namespace {

void scroll_document_to(document::OpenDocument& document, app::DocumentView& shown, Rect const& view, cursor::Cursor const& at, ScrollMode mode)
{
    // A PDF page far from the view has its text placed first.
    place_pdf_page_of(document, at);
    auto rect = laid_out_caret_rect(document, at);
    if (!rect)
        return;
    if (scroll_to_caret(view, *rect, mode, shown.scroll_offset))
        document.needs_redraw = true;
}

}

void show_document_panel(app::DocumentManager& manager, app::DocumentViews& views, size_t pane_index, DocumentViewState& state, DocumentPanelFrame const& frame, DocumentPanelOutcome& outcome)
{
    if (pane_index >= manager.panes.size())
        return;
    // The tab bar may close tabs and panes.
    if (frame.tab_bar) {
        frame.tab_bar(pane_index);
        if (pane_index >= manager.panes.size())
            return;
    }
    auto const& pane = manager.panes[pane_index];
    std::optional<document::DocumentHandle> shown;
    for (auto const& handle : pane.tabs) {
        if (manager.is_shown(handle)) {
            shown = handle;
            break;
        }
    }
    if (!shown)
        return;
    Rect pane_clip = rect_of(ImGui::GetCurrentWindow()->ClipRect.Min, ImGui::GetCurrentWindow()->ClipRect.Max);
    if (!frame.tab_bar)
        documents_bar(manager, pane, pane_index, outcome);
    // Stale uses wait for the canvas to stand still; the window wakes for them then
    // (Application::run_timed_checks), not before.
    if (frame.defined_terms)
        (void)refresh_annotations(*frame.defined_terms, *shown, frame.now);
    auto& view = views.of(*shown);
    bool const focused = manager.is_focused(*shown);

    {
        auto guard = shown->write();
        auto& document = *guard;
        std::optional<float> width;
        ImVec2 available = ImGui::GetContentRegionAvail();
        if (document.locked)
            width = available.x;
        else
            width = content_width(document);
        if (width) {
            ImVec2 start = ImGui::GetCursorScreenPos();
            if (available.x > *width)
                ImGui::SetCursorScreenPos(ImVec2(start.x + (available.x - *width) / 2, start.y));
            if (document.needs_redraw) {
                Rect pages = pages_area(document);
                float scroll_x = !pages.is_empty() && pages.width() > available.x ? view.scroll_offset[0] : 0;
                ImGui::SetNextWindowScroll(ImVec2(scroll_x, view.scroll_offset[1]));
            }
            std::string id = "document_pages-" + std::to_string(pane_index);
            // The find bar is drawn over the pages after them: the canvas leaves its clicks to it.
            std::optional<Rect> find_bar;
            if (focused && frame.find_bar)
                find_bar = find_bar_rect(frame, ImVec2(start.x + available.x, start.y), available.x);
            ImGui::BeginChild(id.c_str(), available, false, ImGuiWindowFlags_HorizontalScrollbar);
            // While the bar is shown the pages start below it, so that it covers no page's top.
            if (find_bar)
                ImGui::SetCursorPosY(ImGui::GetCursorPosY() + (find_bar->max_y - start.y));
            document_canvas(manager, views, *shown, focused, std::move(guard), view, state, frame, outcome, find_bar);
            ImGui::EndChild();
            if (find_bar)
                find_bar_frame(frame, *find_bar, pane_index);
        }
    }

    {
        auto record = shown->write();
        auto& document = *record;
        if (document.canvas.has_pages() && document.canvas.is_built()) {
            auto asked = std::exchange(view.scroll_target, std::nullopt);
            // An edit since it was asked moved the text it points at.
            if (asked && asked->change_count != document.change_count())
                asked.reset();
            if (asked) {
                auto const* target = &asked->target;
                if (target->is_range()) {
                    auto const& a = target->first;
                    auto const& h = target->second;
                    scroll_document_to(document, view, pane_clip, h < a ? h : a, ScrollMode::Reveal);
                    document.selection = cursor::Selection { a, h, false, false, !(a == h) };
                    document.cursor = h;
                } else {
                    scroll_document_to(document, view, pane_clip, target->first, ScrollMode::Reveal);
                    document.cursor = target->first;
                }
                state.last_caret.reset();
            }
        }
    }
    {
        auto record = shown->write();
        auto& document = *record;
        if (focused) {
            auto last = std::exchange(state.last_caret, std::nullopt);
            if ((last && !(*last == document.cursor)) || state.reveal_caret) {
                scroll_document_to(document, view, pane_clip, document.cursor, ScrollMode::Follow);
                state.reveal_caret = false;
            }
        }
    }
}

}
