/*
 * Finds the query in the open documents, lists the hits under a header per document, and selects
 * or opens the hit the user picks. The query field is drawn first, a requested replacement runs
 * next, then the shared search.results is filled if unset and drawn. Rows only record their menus
 * and clicks in a Pass; the choice is carried out after the drawing, through select_hit or
 * open_hit. Both go through current_hit, which may replace or erase an entry of search.results, so
 * references into that list must not be kept across the call.
 */
#include "quarvel/panels/SearcherPanel.h"

#include "platform/Icon.h"
#include "platform/InterfaceFonts.h"
#include "platform/ItemRects.h"
#include "platform/ToolkitColor.h"
#include "quarvel/AppTranslate.h"
#include "quarvel/panels/PanelTargets.h"
#include "quarvel/Palette.h"
#include "quarvel/uis/bars/FindBar.h"
#include "quarvel/uis/bars/MenuEntry.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>

namespace quarvel::app {

namespace {

// The hit's own text sits on the accent at about 35 % opacity.
constexpr stdx::Color hit_fill { 0x37, 0x94, 0xFF, 0x59 };

cursor::EditTarget range_of(std::pair<cursor::Cursor, cursor::Cursor> const& match)
{
    return cursor::EditTarget::range(match.first, match.second);
}

// True when at least one pane holds the document, whether or not it has the focus.
bool pane_shows(app::DocumentManager const& manager, document::DocumentHandle const& handle)
{
    return std::any_of(manager.panes.begin(), manager.panes.end(), [&](app::Pane const& pane) { return pane.holds(handle); });
}

// A hit row as drawn in this frame, for what the pass collected.
struct DrawnRow {
    // Indexes search.results, while hit indexes that entry's matches and previews; both hold good
    // only until the list changes.
    size_t result;
    size_t hit;
    ImGuiID menu;
};

struct Pass {
    std::vector<DrawnRow> rows;
    std::optional<std::pair<size_t, size_t>> clicked;
};

// One row: before, the hit on its fill, after; a separator under it. The whole row is one
// item of a fixed height, so the clipper can skip the rows out of view.
void hit_row(document::SearchPreview const& preview, size_t result, size_t hit, float height, Pass& pass)
{
    ImGui::PushID(static_cast<int>(hit));
    ImVec2 const origin = ImGui::GetCursorScreenPos();
    // ImGui does not accept an invisible button of zero width, so a panel squeezed to nothing
    // still gets one pixel.
    float const width = std::max(ImGui::GetContentRegionAvail().x, 1.0f);
    bool const pressed = ImGui::InvisibleButton("##hit", ImVec2(width, height));
    platform::ItemRects::record_last_item({ "hit ", preview.before, preview.text, preview.after });
    // Taken while the hit's id is pushed, so each row has its own menu; the menu itself is drawn
    // later, from the stored id.
    ImGuiID const menu = ImGui::GetID("##hit_menu");
    if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenBlockedByPopup) && ImGui::IsMouseReleased(ImGuiMouseButton_Right))
        ImGui::OpenPopupEx(menu);
    if (ImGui::IsItemHovered())
        ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
    ImGui::PopID();
    if (pressed)
        pass.clicked = { result, hit };
    pass.rows.push_back({ result, hit, menu });

    ImDrawList* list = ImGui::GetWindowDrawList();
    ImFont* font = ImGui::GetFont();
    float const size = ImGui::GetFontSize();
    ImU32 const text = ImGui::GetColorU32(ImGuiCol_Text);
    auto advance = [&](std::string const& piece) { return font->CalcTextSizeA(size, FLT_MAX, 0, piece.data(), piece.data() + piece.size()).x; };
    // The three pieces are laid end to end, each starting where the last one's measured width
    // ends. With the origin at 10, 40 pixels of text before and a hit 30 wide, the fill spans 50
    // to 80 and the rest starts at 80. The fill is added before the hit's text, which would
    // otherwise be covered.
    float x = origin.x;
    list->AddText(font, size, ImVec2(x, origin.y), text, preview.before.data(), preview.before.data() + preview.before.size());
    x += advance(preview.before);
    float const hit_width = advance(preview.text);
    list->AddRectFilled(ImVec2(x, origin.y), ImVec2(x + hit_width, origin.y + size), platform::toolkit_color(hit_fill));
    list->AddText(font, size, ImVec2(x, origin.y), text, preview.text.data(), preview.text.data() + preview.text.size());
    x += hit_width;
    list->AddText(font, size, ImVec2(x, origin.y), text, preview.after.data(), preview.after.data() + preview.after.size());
    float const line = origin.y + height - 0.5f;
    list->AddLine(ImVec2(origin.x, line), ImVec2(origin.x + width, line), ImGui::GetColorU32(ImGuiCol_Separator));
}

// The header of one document's hits; true while open. Its open state is kept under the
// document's path (or its absence), and the name is shown as it is, "##" included.
bool document_header(std::string const& name, std::optional<std::string> const& path)
{
    if (path)
        ImGui::PushID(path->data(), path->data() + path->size());
    else
        ImGui::PushID("##no_path");
    ImGuiID const id = ImGui::GetID("##searcher_header");
    ImGui::PopID();
    // The collapsing-header flag includes no tree push, so the caller owes no TreePop when this
    // returns true.
    return ImGui::TreeNodeBehavior(id, ImGuiTreeNodeFlags_CollapsingHeader | ImGuiTreeNodeFlags_DefaultOpen, name.data(), name.data() + name.size());
}

}

// An empty list counts as a result too, so a query without hits is not searched again every frame;
// the search runs again only once results has been reset. Generated documents are passed over, and
// documents without a match get no entry.
void SearcherPanel::compute_results(app::DocumentManager const& manager, document::SearchState& search)
{
    if (search.results)
        return;
    std::vector<document::DocumentSearchResults> kept;
    for (auto const& handle : manager.unique_documents()) {
        if (handle.read()->generated)
            continue;
        auto found = search.search(handle, search.query);
        if (!found.matches.empty())
            kept.push_back(std::move(found));
    }
    search.results = std::move(kept);
}

// Gives the hit's range in the document as it stands now, or nothing when an index is out of
// range, the handle is null or the hit is gone. While the document's stamp equals the one taken at
// the search, the stored range is returned and the list stays as it is.
std::optional<cursor::EditTarget> SearcherPanel::current_hit(document::SearchState& search, size_t result, size_t hit)
{
    if (!search.results || result >= search.results->size())
        return std::nullopt;
    auto& entry = (*search.results)[result];
    if (hit >= entry.matches.size() || entry.document.is_null())
        return std::nullopt;
    if (entry.document.read()->stamp() == entry.searched_at)
        return range_of(entry.matches[hit]);

    // The document changed since: its matches are searched again and the hit looked up among
    // them by the text around it.
    document::SearchPreview const wanted = entry.previews[hit];
    // The entry's own query is used, since the one in the search state may differ by now.
    auto fresh = search.search(entry.document, entry.query);
    std::optional<size_t> found;
    for (size_t i = 0; i < fresh.previews.size(); ++i) {
        if (fresh.previews[i] != wanted)
            continue;
        // Among equal previews the one nearest the old index wins, and the earlier one on a tie.
        // For hit 5, equal previews at 3 and 6 give 6, while 4 and 6 give 4. The larger index
        // comes first in the subtraction because size_t would wrap below zero.
        auto distance = [&](size_t j) { return j > hit ? j - hit : hit - j; };
        if (!found || distance(i) < distance(*found))
            found = i;
    }
    std::optional<cursor::EditTarget> target;
    if (found)
        target = range_of(fresh.matches[*found]);
    // The list keeps its starting hit, capped at the new number of matches: 8 becomes 5 when five
    // are left.
    fresh.list_start = std::min(entry.list_start, fresh.matches.size());
    // Erasing moves the later entries down, so the index no longer names this document; target is
    // empty in that case, which tells the caller to stop. Otherwise the entry is refreshed in
    // place, even if the wanted hit was not found.
    if (fresh.matches.empty())
        search.results->erase(search.results->begin() + static_cast<std::ptrdiff_t>(result));
    else
        entry = std::move(fresh);
    return target;
}

bool SearcherPanel::select_hit(app::DocumentManager const& manager, DocumentViews& views, document::SearchState& search, FrameCommands& commands, size_t result, size_t hit)
{
    auto target = current_hit(search, result, hit);
    if (!target)
        return false;
    // A target means the entry is still in the list at this index, and the handle is copied out of
    // it.
    auto handle = (*search.results)[result].document;
    {
        // The write lock covers only the selection and the redraw flag, and is released before the
        // view scrolls and the focus command is queued.
        auto record = handle.write();
        record->select(*target);
        record->needs_redraw = true;
    }
    views.scroll_to(handle, *target);
    if (!manager.is_focused(handle))
        commands.push(command::FocusDocument { handle });
    return true;
}

// A document already in a pane can't be opened from the menu. Opening to the side also needs a
// first pane with at least one tab to stand beside.
bool SearcherPanel::may_open(app::DocumentManager const& manager, document::DocumentHandle const& handle, Placement placement)
{
    if (pane_shows(manager, handle))
        return false;
    if (placement == Placement::ToTheSide)
        return !manager.panes.empty() && !manager.panes.front().tabs.empty();
    return true;
}

// Selects the hit before opening its document, and opens nothing when the hit can no longer be
// found. The index stays valid after a successful selection, because an entry is erased only when
// no match is left.
void SearcherPanel::open_hit(PanelTargets const& targets, size_t result, size_t hit, Placement placement)
{
    auto& search = targets.search_panel.search;
    if (!select_hit(targets.documents, targets.tabs.views, search, targets.commands, result, hit))
        return;
    auto handle = (*search.results)[result].document;
    if (placement == Placement::ActivePane)
        targets.documents.open_or_focus(handle);
    else
        targets.documents.open_to_the_side(handle);
    targets.actions.store_panes();
}

void SearcherPanel::show(PanelTargets const& targets, Frame& frame)
{
    auto& bar = targets.search_panel;
    auto fields = search_query_field(bar, targets.commands, frame.fonts, targets.frame_started_at);
    // A press on either replace button gets past this check even when searching is not allowed.
    if (!fields.search_allowed && !fields.presses.replace && !fields.presses.replace_all)
        return;
    if (fields.presses.replace_all)
        FindBar::replace_all(bar.search, targets.editor);
    if (fields.presses.replace)
        FindBar::replace_next(bar.search, targets.editor);
    // ImGui wants EndChild after every BeginChild, whatever that returns, so the results are drawn
    // without testing it.
    ImGui::BeginChild("##searcher_results");
    show_results(targets, frame);
    ImGui::EndChild();
}

// Returns the number of rows drawn in this frame, not the number of hits: rows the clipper skips
// and those under closed headers are left out.
size_t SearcherPanel::show_results(PanelTargets const& targets, Frame& frame)
{
    auto& search = targets.search_panel.search;
    compute_results(targets.documents, search);

    Pass pass;
    // The extra pixel leaves room for the separator: with text 16 high the row is 17, the fill
    // covers the first 16 and the line runs at 16.5.
    float const row_height = ImGui::GetTextLineHeight() + 1;
    for (size_t r = 0; r < search.results->size(); ++r) {
        auto const& entry = (*search.results)[r];
        if (entry.matches.empty() || entry.document.is_null())
            continue;
        std::string name;
        std::optional<std::string> path;
        void const* key = nullptr;
        {
            // The name and path are copied so that the lock ends before the header and rows are
            // drawn; the record's address serves only as an id.
            auto record = entry.document.read();
            name = record->file_name;
            path = record->path;
            key = &*record;
        }
        bool const open = document_header(name, path);
        // The rows are keyed by the record, so an open menu stays with its document when the
        // list changes.
        ImGui::PushID(key);
        if (open) {
            // The clipper works out positions from row_height alone, so any spacing between the
            // rows would put them out of step with it.
            ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, 0));
            size_t const first = std::min(entry.list_start, entry.matches.size());
            ImGuiListClipper clipper;
            clipper.Begin(static_cast<int>(entry.matches.size() - first), row_height);
            while (clipper.Step()) {
                for (int i = clipper.DisplayStart; i < clipper.DisplayEnd; ++i) {
                    // The clipper counts from the first listed hit: with list_start 3 and ten
                    // matches it handles seven rows, and its row 0 is hit 3.
                    size_t const hit = first + static_cast<size_t>(i);
                    hit_row(entry.previews[hit], r, hit, row_height, pass);
                }
            }
            clipper.End();
            ImGui::PopStyleVar();
        }
        ImGui::PopID();
    }

    // The rows' menus, attached once the pass is over.
    std::optional<std::pair<DrawnRow, Placement>> chosen;
    // Only rows drawn in this frame are tried, and the stored ids match although the scopes they
    // were made in are closed. The list does not change in this loop, so its indices and the
    // handle reference stay valid.
    for (auto const& row : pass.rows) {
        if (!ImGui::BeginPopupEx(row.menu, ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoSavedSettings))
            continue;
        auto const& handle = (*search.results)[row.result].document;
        MenuEntry open { .label = tr("menus.context.library.open"), .icon_color = Palette::grey, .icon = platform::Icon::FileOpen };
        open.enabled = may_open(targets.documents, handle, Placement::ActivePane);
        if (menu_entry(open, frame.fonts))
            chosen = { row, Placement::ActivePane };
        MenuEntry side { .label = tr("menus.context.library.open_to_the_side"), .icon_color = Palette::grey };
        side.enabled = may_open(targets.documents, handle, Placement::ToTheSide);
        if (menu_entry(side, frame.fonts))
            chosen = { row, Placement::ToTheSide };
        ImGui::EndPopup();
    }

    // Acted on last: a document edited since the search is searched again here, which may
    // change the list the rows above were drawn from.
    if (chosen)
        open_hit(targets, chosen->first.result, chosen->first.hit, chosen->second);
    else if (pass.clicked)
        select_hit(targets.documents, targets.tabs.views, search, targets.commands, pass.clicked->first, pass.clicked->second);
    return pass.rows.size();
}

}
