#include "quarvel/application/Panes.h"

#include "platform/Dialogs.h"
#include "quarvel/AppTranslate.h"
#include "quarvel/Application.h"
#include "platform/InputQueue.h"
#include "quarvel/FrameHost.h"
#include "quarvel/uis/bars/FormatInsertMenus.h"
#include "quarvel/uis/bars/FindBar.h"
#include "quarvel/uis/bars/TabStrip.h"
#include "quarvel/uis/modals/HyperlinkDialog.h"
#include "quarvel/uis/modals/Modal.h"

#include <algorithm>
#include <imgui.h>
#include <string>

namespace quarvel::app {

namespace {

constexpr stdx::Color pane_fill { 18, 18, 18, 255 };

// What the pages show of the find bar's search: its matches and the match it selects. The bar
// runs in its pane after the pages are painted, so a change it makes there shows only when the
// pages are painted again.
struct ShownSearch {
    bool searched { false };
    std::string query;
    bool match_case { false };
    size_t current { 0 };
    size_t matches { 0 };
    document::DocumentHandle document;
    rendering::MonotonicTime searched_at {};

    bool operator==(ShownSearch const&) const = default;
};

ShownSearch shown_search(document::SearchState const& search)
{
    ShownSearch shown { .match_case = search.match_case, .current = search.current };
    if (search.results && !search.results->empty()) {
        auto const& first = search.results->front();
        shown.searched = true;
        shown.query = first.query;
        shown.matches = first.matches.size();
        shown.document = first.document;
        shown.searched_at = first.searched_at;
    }
    return shown;
}

// Picture textures in the window's toolkit.
class HostTextureStore final : public pictures::TextureStore {
public:
    explicit HostTextureStore(FrameHost& host)
        : m_host(host)
    {
    }
    std::optional<pictures::TextureRef> upload(platform::RgbaImage const& image) override
    {
        void* texture = m_host.upload_image(image);
        if (!texture)
            return std::nullopt;
        return pictures::TextureRef { reinterpret_cast<uintptr_t>(texture), uint32_t(image.width), uint32_t(image.height) };
    }
    void release(pictures::TextureHandle texture) override { m_host.free_image(reinterpret_cast<void*>(uintptr_t(texture))); }
    uint32_t max_texture_side() const override { return uint32_t(std::min<size_t>(m_host.max_texture_side(), UINT32_MAX)); }

private:
    FrameHost& m_host;
};

// The painter's context of this frame: the glyph atlas texture with its size (none before
// the first upload: the text waits a frame), the pictures with the decodes that finished
// since the last frame, and the density.
void prepare_view(Application& application, FrameHost& host)
{
    if (!application.textures.pictures) {
        application.textures.picture_textures = std::make_unique<HostTextureStore>(host);
        // Decodes that finish wake the window, which may sleep while they run.
        application.textures.pictures = std::make_unique<pictures::Pictures>(*application.textures.picture_textures, pictures::PicturesOptions { .wake = host.waker() });
        application.textures.large_glyphs = std::make_unique<annotator::LargeGlyphs>(*application.textures.picture_textures);
    }
    application.textures.pictures->take_finished(application.frame_state.started_at);
    auto& tessellator = application.view.tessellator;
    auto atlas = application.layout_context.atlas_texture;
    tessellator.font_texture = atlas;
    tessellator.font_texture_size = host.texture_size(atlas);
    if (tessellator.font_texture_size && (tessellator.font_texture_size->first == 0 || tessellator.font_texture_size->second == 0))
        tessellator.font_texture_size.reset();
    tessellator.pictures = application.textures.pictures.get();
    tessellator.now = application.frame_state.started_at;
    tessellator.refused_label = tr("elements.picture.too_complex");
    application.textures.large_glyphs->begin_frame(application.frame_state.started_at);
    tessellator.large_glyphs = application.textures.large_glyphs.get();
    tessellator.row_meshes = application.view.row_meshes.get();
    application.textures.budget->begin_frame();
    application.textures.page_textures.begin_frame(application.frame_state.started_at);
    tessellator.page_images = &application.textures.page_textures;
    application.textures.page_sheets.begin_frame(host, application.frame_state.started_at);
    tessellator.page_sheets = &application.textures.page_sheets;
}

}

PaneWidths pane_widths(float available, size_t count, bool resized)
{
    float share = count == 0 ? available : available / float(count);
    if (resized)
        return { share, share, true };
    return { share, std::min(share, 96.0f), false };
}

void draw_panes(Application& application, Frame& frame)
{
    auto& layout = application.furniture.panels;
    size_t const count = application.document_manager.panes.size();
    if (count == 0 || !frame.host)
        return;
    prepare_view(application, *frame.host);
    annotator::DocumentPanelFrame panel {
        .now = application.frame_state.started_at,
        .dark_mode = application.layout_context.dark_mode == rendering::DarkMode::On,
        .window_focused = frame.host->has_keyboard_focus(),
        .modal_open = application.furniture.modal || application.dialogs.is_open(),
    };
    auto& find_bar = application.find_bar;
    if (find_bar.open) {
        // The current results' matches are painted in the document they were searched in.
        if (find_bar.search.results && !find_bar.search.results->empty()) {
            panel.searched = find_bar.search.results->front().document;
            panel.matches = find_bar.search.results->front().matches;
        }
        panel.find_bar = [&] {
            auto const painted = shown_search(find_bar.search);
            search_results_bar(application.document_manager, application.document_views, application.editor, find_bar, application.commands, frame.fonts, application.frame_state.started_at);
            // A search the bar ran, or results it dropped, show in the next frame's pages.
            if (shown_search(find_bar.search) != painted)
                frame.host->request_repaint(0);
        };
        panel.find_bar_rows = [&](float width) { return find_bar_rows(find_bar, width, frame.fonts); };
    }
    panel.defined_terms = &application.background.defined_terms;
    panel.input_events = std::any_of(frame.input.events().begin(), frame.input.events().end(), [](platform::InputEvent const& event) {
        return event.kind == platform::InputEventKind::Key || event.kind == platform::InputEventKind::Text;
    });
    if (auto const& pinch = frame.input.pinch())
        panel.zoom_factor = pinch->zoom_factor;
    panel.context_menu = [&](document::DocumentHandle const& handle) {
        MenuOutcome menu;
        ContextMenuHooks hooks {
            .format_entries = [&](HeldDocument const& held) { format_menu(application.menu_targets().format, frame, &held); },
            .insert_entries = [&](HeldDocument const& held) { insert_submenu(application.menu_targets().format, frame, &held); },
        };
        canvas_context_menu({ application.document_manager, application.editor, application.pasteboard, application.comparison, application.commands }, handle, frame.fonts, hooks, menu);
        if (menu.clipboard_error)
            application.messages.errors.push_back(std::move(*menu.clipboard_error));
        if (menu.hyperlink_dialog)
            application.furniture.modal = edit_hyperlink_dialog(std::move(menu.hyperlink_dialog->address), std::move(menu.hyperlink_dialog->text));
    };
    panel.tab_bar = [&](size_t index) { tab_bar_scroller_scope(application.tab_targets(), frame, index); };
    annotator::DocumentPanelOutcome outcome;
    auto pane_contents = [&](size_t index) { annotator::show_document_panel(application.document_manager, application.document_views, index, application.view, panel, outcome); };
    bool resized = std::exchange(application.frame_state.drawn_panes, count) != count;
    auto widths = pane_widths(layout.remaining().width(), count, resized);
    platform::PanelFrame panel_frame { .fill = pane_fill };
    for (size_t i = 0; i + 1 < count; ++i) {
        std::string id = "document-panel-" + std::to_string(i);
        platform::PanelSize size { widths.initial, widths.minimum, widths.fixed ? widths.initial : 1e9f, widths.fixed ? platform::PanelResize::Fixed : platform::PanelResize::ByUser };
        layout.begin_panel(id.c_str(), platform::PanelSide::Left, size, panel_frame);
        pane_contents(i);
        layout.end_panel();
    }
    layout.begin_central_panel("document-panel-last", panel_frame);
    pane_contents(count - 1);
    layout.end_panel();

    // A definition popup that is not due yet, or a zoom's scroll, needs a frame soon, focused
    // or not.
    if (outcome.repaint)
        frame.host->request_repaint(0.016);
    // A clicked tab takes the focus in the next frame's focus step.
    if (outcome.focus)
        application.commands.push(command::FocusDocument { *outcome.focus });
    if (outcome.unlock)
        application.commands.push(command::UnlockDocument { *outcome.unlock });
    // Applied with the next frame's edits, after those queued before them.
    for (auto& [handle, request] : outcome.requests)
        application.editor.queue_request(handle, std::move(request));
    if (!outcome.requests.empty())
        frame.host->request_repaint(0);
}

}
