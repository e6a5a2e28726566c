#include "quarvel/uis/bars/TabStrip.h"

#include "quarvel/DocumentManager.h"
#include "platform/Icon.h"
#include "platform/InterfaceFonts.h"
#include "platform/ItemRects.h"
#include "platform/ScrollAnimation.h"
#include "platform/ToolkitColor.h"
#include "quarvel/Frame.h"
#include "quarvel/FrameHost.h"
#include "quarvel/Palette.h"
#include "quarvel/uis/bars/TabMenu.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace quarvel::app {

namespace {

using document::DocumentHandle;

constexpr float tab_margin = 8;
constexpr float name_size = 12;
// Space between the gold name and its "M".
constexpr float modified_gap = 12;
constexpr stdx::Color tab_fill = platform::opaque(0x161616);

// Text drawn at `at`; slanted by moving each vertex right by a fifth of its height above the
// line's bottom (the interface has no italic face).
void draw_text(ImDrawList& list, ImFont* font, float size, ImVec2 at, stdx::Color color, std::string const& text, bool slanted = false)
{
    int const first = list.VtxBuffer.Size;
    list.AddText(font, size, at, platform::toolkit_color(color), text.c_str(), text.c_str() + text.size());
    if (!slanted)
        return;
    float const bottom = at.y + size;
    for (int i = first; i < list.VtxBuffer.Size; ++i)
        list.VtxBuffer[i].pos.x += (bottom - list.VtxBuffer[i].pos.y) * 0.2f;
}

stdx::Color default_text_color()
{
    ImVec4 const c = ImGui::GetStyle().Colors[ImGuiCol_Text];
    auto channel = [](float v) { return uint8_t(std::clamp(v, 0.0f, 1.0f) * 255 + 0.5f); };
    uint8_t const a = channel(c.w);
    return { stdx::premultiply_channel(channel(c.x), a), stdx::premultiply_channel(channel(c.y), a), stdx::premultiply_channel(channel(c.z), a), a };
}

// A glyph button of the icon font: true on a primary click; the pointing hand while hovered.
bool glyph_button(char const* id, platform::Icon icon, ImFont* font, float size, float height)
{
    std::string const glyph = platform::icon_text(icon);
    ImVec2 const glyph_size = platform::text_size(font, size, glyph);
    ImVec2 const at = ImGui::GetCursorScreenPos();
    ImVec2 const box(glyph_size.x + 2 * tab_margin, height);
    bool const clicked = ImGui::InvisibleButton(id, box);
    bool const hovered = ImGui::IsItemHovered();
    if (hovered)
        ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
    stdx::Color const color = hovered ? Palette::white : default_text_color();
    draw_text(*ImGui::GetWindowDrawList(), font, size, ImVec2(at.x + tab_margin, at.y + (height - glyph_size.y) / 2), color, glyph);
    return clicked;
}

// One tab: its fill, kind, name and close or pin button; what was clicked goes into `pass`.
// The tab its pane shows is marked: in the accent colour when it is the focused document,
// fainter in a pane without the focus.
void draw_tab(Frame& frame, DocumentHandle const& handle, document::OpenDocument const& document, bool pinned, bool shown, bool focused, platform::RichText const& pdf_icon, platform::RichText const& word_icon, TabStripPass& pass)
{
    ImDrawList& list = *ImGui::GetWindowDrawList();
    list.ChannelsSplit(2);
    list.ChannelsSetCurrent(1);
    ImVec2 const start = ImGui::GetCursorScreenPos();

    // The label: the kind's glyph, a blank and the name, as one clickable area.
    ImFont* font = frame.fonts.font(name_size);
    ImFont* body = ImGui::GetFont();
    float const body_size = ImGui::GetFontSize();
    auto const& icon = shows_pdf_icon(document) ? pdf_icon : word_icon;
    TabName const name = tab_name(document, shown);
    ImVec2 const icon_size = platform::text_size(font, icon.size, icon.text);
    ImVec2 const blank_size = platform::text_size(body, body_size, " ");
    float const name_points = name.modified ? name_size : body_size;
    ImFont* name_font = name.modified ? font : body;
    ImVec2 const name_extent = platform::text_size(name_font, name_points, name.text);
    float label_width = icon_size.x + blank_size.x + name_extent.x;
    std::string const mark = "M";
    if (name.modified)
        label_width += modified_gap + platform::text_size(font, name_size, mark).x;

    ImGui::PushID(&document);
    ImVec2 const label_at(start.x + tab_margin, start.y);
    ImGui::SetCursorScreenPos(label_at);
    ImGui::InvisibleButton("label", ImVec2(label_width, tab_height), ImGuiButtonFlags_MouseButtonLeft | ImGuiButtonFlags_MouseButtonRight);
    uint32_t const label_id = ImGui::GetItemID();
    // Named for click-by-name as "tab NAME", its button as "close NAME" or "unpin NAME".
    platform::ItemRects::record_last_item({ "tab ", document.file_name });
    if (ImGui::IsItemHovered())
        ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
    if (ImGui::IsItemClicked(ImGuiMouseButton_Left))
        pass.clicked = handle;
    float x = label_at.x;
    auto centred = [&](ImVec2 size) { return start.y + (tab_height - size.y) / 2; };
    draw_text(list, font, icon.size, ImVec2(x, centred(icon_size)), icon.color, icon.text);
    x += icon_size.x + blank_size.x;
    if (name.modified) {
        draw_text(list, font, name_size, ImVec2(x, centred(name_extent)), Palette::gold, name.text);
        x += name_extent.x + modified_gap;
        draw_text(list, font, name_size, ImVec2(x, centred(name_extent)), half_opacity(Palette::gold), mark);
    } else {
        stdx::Color const color = name.focused ? Palette::white : default_text_color();
        draw_text(list, body, body_size, ImVec2(x, centred(name_extent)), color, name.text, name.italics);
    }

    ImGui::SameLine(0, 0);
    ImGui::SetCursorScreenPos(ImVec2(label_at.x + label_width + tab_margin, start.y));
    if (glyph_button("close", pinned ? platform::Icon::Pin : platform::Icon::Close, font, name_size, tab_height))
        pass.close_request = handle;
    platform::ItemRects::record_last_item({ pinned ? "unpin " : "close ", document.file_name });
    ImGui::PopID();

    ImVec2 const end(ImGui::GetItemRectMax().x, start.y + tab_height);
    list.ChannelsSetCurrent(0);
    list.AddRectFilled(start, end, platform::toolkit_color(shown ? Palette::panel_fill : tab_fill));
    if (shown) {
        list.AddLine(ImVec2(start.x, start.y + 1), ImVec2(end.x, start.y + 1), platform::toolkit_color(focused ? Palette::accent : half_opacity(Palette::accent)), 1);
        pass.shown = rendering::Rect { start.x, start.y, end.x, end.y };
        pass.shown_waits_for_redraw = document.needs_redraw;
    }
    list.ChannelsMerge();
    pass.tabs.push_back({ label_id, rendering::Rect { label_at.x, start.y, label_at.x + label_width, start.y + tab_height }, handle });
}

// The strip's scroll on its way to a tab, kept in the strip's own storage.
struct Glide {
    ImGuiID from;
    ImGuiID to;
    ImGuiID start;
    ImGuiID running;
    // The offset the glide asked for in the last frame.
    ImGuiID last;
    static Glide of_current_window()
    {
        return { ImGui::GetID("glide from"), ImGui::GetID("glide to"), ImGui::GetID("glide start"), ImGui::GetID("gliding"), ImGui::GetID("glide last") };
    }
};

platform::ScrollAnimation stored_glide(ImGuiStorage const& memory, Glide const& keys)
{
    return { memory.GetFloat(keys.from), memory.GetFloat(keys.to), double(memory.GetFloat(keys.start)) };
}

enum class Reveal : uint8_t {
    InView,
    Gliding,
};

// Scrolls the strip so that `tab` (screen points) shows whole, with the style's scroll
// animation; a glide already on its way there goes on.
Reveal reveal(ImGuiWindow& window, rendering::Rect const& tab)
{
    float const view_min = window.InnerClipRect.Min.x;
    float const view_max = window.InnerClipRect.Max.x;
    if (tab.min_x >= view_min && tab.max_x <= view_max)
        return Reveal::InView;
    float const spacing = ImGui::GetStyle().ItemSpacing.x;
    float const scroll = window.Scroll.x;
    // The tab's left edge into view when it lies to the left or is wider than the view, else
    // its right edge.
    bool const from_left = tab.min_x < view_min || tab.width() + 2 * spacing > view_max - view_min;
    // Never past the end of what the strip holds so far, nor before its start.
    float const end = scroll + std::max(0.0f, window.DC.CursorMaxPos.x + spacing - view_max);
    float const target = std::clamp(from_left ? scroll + tab.min_x - spacing - view_min : scroll + tab.max_x + spacing - view_max, 0.0f, end);
    // As near as the strip can come (a tab wider than the view): nothing more to do.
    if (std::fabs(target - scroll) < 0.5f)
        return Reveal::InView;
    ImGuiStorage& memory = *ImGui::GetStateStorage();
    auto const keys = Glide::of_current_window();
    if (memory.GetBool(keys.running) && std::fabs(memory.GetFloat(keys.to) - target) < 0.5f)
        return Reveal::Gliding;
    memory.SetFloat(keys.from, scroll);
    memory.SetFloat(keys.to, target);
    memory.SetFloat(keys.start, float(ImGui::GetTime()));
    memory.SetFloat(keys.last, scroll);
    memory.SetBool(keys.running, true);
    return Reveal::Gliding;
}

enum class GlideStep : uint8_t {
    // No glide under way.
    Resting,
    // On its way, or at its target from the next frame on: the strip's offset changes then.
    Moving,
    Arriving,
    // The user scrolled the strip on the way: the glide gave way.
    GaveWay,
};

// Moves a glide under way on by this frame's share.
GlideStep glide(ImGuiWindow& window)
{
    ImGuiStorage& memory = *ImGui::GetStateStorage();
    auto const keys = Glide::of_current_window();
    if (!memory.GetBool(keys.running))
        return GlideStep::Resting;
    // The toolkit keeps whole points of the offset asked for.
    float const expected = std::clamp(memory.GetFloat(keys.last), 0.0f, window.ScrollMax.x);
    if (std::fabs(window.Scroll.x - expected) > 1.0f) {
        memory.SetBool(keys.running, false);
        return GlideStep::GaveWay;
    }
    auto const animation = stored_glide(memory, keys);
    double const now = ImGui::GetTime();
    float const offset = animation.at(now);
    ImGui::SetScrollX(&window, offset);
    memory.SetFloat(keys.last, offset);
    if (animation.is_done(now)) {
        memory.SetBool(keys.running, false);
        return GlideStep::Arriving;
    }
    return GlideStep::Moving;
}

}

platform::RichText note_icon_text(stdx::Color color)
{
    auto text = platform::ui_rich_text(platform::icon_text(platform::Icon::Note), half_opacity(color));
    text.size = 12;
    return text;
}

TabName tab_name(document::OpenDocument const& document, bool focused)
{
    TabName name { .text = document.file_name, .focused = focused, .italics = document.generated };
    name.modified = document.has_unsaved_changes();
    return name;
}

bool shows_pdf_icon(document::OpenDocument const& document)
{
    return document.is_pdf;
}

void apply_tab_clicks(TabTargets const& targets, TabStripPass const& pass)
{
    auto focused = targets.documents.focused();
    // Before the pane draws its document: the frame of the click shows the tab's.
    if (pass.clicked && !(focused && *focused == *pass.clicked))
        targets.actions.focus_document(*pass.clicked);
    if (!pass.close_request)
        return;
    auto const& handle = *pass.close_request;
    bool const was_pinned = std::exchange(targets.views.of(handle).pinned, false);
    // The pin button unpins; the close button closes.
    if (was_pinned)
        targets.actions.store_panes();
    else
        close_tab(targets, handle);
}

TabStripPass tab_strip(TabTargets const& targets, Frame& frame, size_t pane_index, platform::RichText const& pdf_icon, platform::RichText const& word_icon)
{
    auto& manager = targets.documents;
    TabStripPass pass;
    if (pane_index >= manager.panes.size())
        return pass;
    auto const focused = manager.focused();
    // The pane's list is copied: nothing here may change it while it is walked.
    auto const tabs = manager.panes[pane_index].tabs;
    // The pane shows its first active tab (a document may stand in two panes).
    std::optional<size_t> shown;
    for (size_t i = 0; i < tabs.size() && !shown; ++i) {
        if (manager.is_shown(tabs[i]))
            shown = i;
    }
    for (size_t i = 0; i < tabs.size(); ++i) {
        if (i > 0)
            ImGui::SameLine();
        auto const& handle = tabs[i];
        auto document = handle.read();
        bool const is_shown = shown == i;
        draw_tab(frame, handle, *document, targets.views.of(handle).pinned, is_shown, is_shown && focused && *focused == handle, pdf_icon, word_icon, pass);
    }

    // The shown tab is scrolled into view when the pane comes to show another, when the strip
    // changes width or is drawn again (a pane added beside it or closed) and while its
    // document waits for a redraw; until it has been seen whole, frame after frame, so that a
    // frame whose strip is not laid out yet does not lose it. Scrolled away by the user later,
    // it stays where the user put it.
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    ImGuiStorage* memory = ImGui::GetStateStorage();
    ImGuiID const seen_key = ImGui::GetID("shown tab seen");
    ImGuiID const width_key = ImGui::GetID("strip width");
    void* const shown_record = shown ? const_cast<document::OpenDocument*>(&*tabs[*shown].read()) : nullptr;
    float const width = window->InnerClipRect.GetWidth();
    // A strip drawn again after frames without it (its pane's panel came back) keeps the
    // offset of its last showing, which says nothing of its tabs now.
    if (memory->GetFloat(width_key, -1) != width || ImGui::IsWindowAppearing())
        memory->SetVoidPtr(seen_key, nullptr);
    memory->SetFloat(width_key, width);
    auto const step = glide(*window);
    if (step == GlideStep::GaveWay)
        memory->SetVoidPtr(seen_key, shown_record);
    // The tab is looked at again once the offset a glide asked for is the strip's.
    bool moving = step == GlideStep::Moving || step == GlideStep::Arriving;
    if (!moving && pass.shown && (memory->GetVoidPtr(seen_key) != shown_record || pass.shown_waits_for_redraw)) {
        if (reveal(*window, *pass.shown) == Reveal::InView)
            memory->SetVoidPtr(seen_key, shown_record);
        else
            moving = true;
    }
    if (moving && frame.host)
        frame.host->request_repaint(0);
    apply_tab_clicks(targets, pass);

    for (auto& tab : pass.tabs) {
        auto const& label = tab.label;
        ImGui::PushID(int(tab.id));
        tab.menu = ImGui::GetID("tab_context_menu");
        ImGui::PopID();
        if (ImGui::IsMouseReleased(ImGuiMouseButton_Right) && ImGui::IsMouseHoveringRect(ImVec2(label.min_x, label.min_y), ImVec2(label.max_x, label.max_y)) && ImGui::IsWindowHovered())
            ImGui::OpenPopupEx(tab.menu);
    }

    if (!tabs.empty())
        ImGui::SameLine();
    ImFont* font = frame.fonts.font(name_size);
    if (glyph_button("new_document", platform::Icon::Add, font, name_size, tab_height))
        targets.actions.new_document(std::nullopt);
    platform::ItemRects::record_last_item("New Document");
    ImVec2 const min = ImGui::GetItemRectMin();
    ImVec2 const max = ImGui::GetItemRectMax();
    pass.add_button = rendering::Rect { min.x, min.y, max.x, max.y };
    return pass;
}

void tab_context_menus(TabTargets const& targets, Frame& frame, TabStripPass const& pass)
{
    for (auto const& tab : pass.tabs) {
        if (ImGui::BeginPopupEx(tab.menu, ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoSavedSettings)) {
            tab_context_menu(targets, frame.fonts, tab.handle);
            ImGui::EndPopup();
        }
    }
}

TabStripPass tab_bar_scroller(TabTargets const& targets, Frame& frame, size_t pane_index)
{
    auto const word_icon = note_icon_text(Palette::accent);
    auto const pdf_icon = note_icon_text(Palette::red);
    std::string const id = "tab-bar-scroller-" + std::to_string(pane_index);
    ImGui::BeginChild(id.c_str(), ImVec2(0, tab_bar_height), false, ImGuiWindowFlags_HorizontalScrollbar | ImGuiWindowFlags_NoScrollWithMouse);
    // The wheel scrolls the strip sideways.
    if (ImGui::IsWindowHovered() && ImGui::GetIO().MouseWheel != 0)
        ImGui::SetScrollX(ImGui::GetScrollX() - ImGui::GetIO().MouseWheel * 40);
    auto pass = tab_strip(targets, frame, pane_index, pdf_icon, word_icon);
    ImGui::EndChild();
    return pass;
}

void tab_bar_scroller_scope(TabTargets const& targets, Frame& frame, size_t pane_index)
{
    ImGui::PushStyleVar(ImGuiStyleVar_ScrollbarSize, 4);
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(8, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(1, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    auto const pass = tab_bar_scroller(targets, frame, pane_index);
    ImGui::PopStyleVar(4);
    // With the interface's own spacing, as every other menu: the strip's would leave them
    // without margins, the shortcuts clipped at the right edge.
    tab_context_menus(targets, frame, pass);
}

}
