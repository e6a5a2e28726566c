/*
 * Builds the bodies of the Edit and View menus from short static lists of row values. rows() walks
 * a list: edit_view_entry turns each value into a label, icon and shortcut, menu_entry draws it,
 * and a row that reports a click goes straight to perform_edit_view_row. That function works
 * through ShortcutTargets: it queues undo steps, opens the find bar or the Searcher, picks a tool
 * or zooms. The clipboard rows come from edit_menu_items instead, and edit_menu reads their
 * outcome in the same call.
 */
#include "quarvel/uis/bars/EditViewMenus.h"

#include "quarvel/DocumentManager.h"
#include "quarvel/AppTranslate.h"
#include "quarvel/Frame.h"
#include "quarvel/Palette.h"
#include "quarvel/Commands.h"
#include "quarvel/ToolPanel.h"
#include "quarvel/uis/bars/EditMenu.h"

#include <imgui.h>

namespace quarvel::app {

namespace {

using platform::Icon;
using Row = EditViewRow;

MenuEntry row(std::string_view label, std::optional<Icon> icon, CommandId id, bool enabled = true)
{
    // The shortcut is looked up by command id, so a row holds no key text of its own.
    return MenuEntry { .label = label, .icon_color = Palette::grey, .shortcut = command_chord(id), .icon = icon, .enabled = enabled };
}

void rows(std::span<Row const> list, bool has_document, ShortcutTargets& targets, Frame& frame)
{
    for (Row r : list) {
        if (!menu_entry(edit_view_entry(r, has_document), frame.fonts))
            continue;
        // A menu row has no point of its own on the page, so a zoom is anchored at the middle of
        // the main viewport: at position (100, 50) with size 800 by 600 that is (500, 350). The
        // other rows ignore the anchor.
        ImGuiViewport const* screen = ImGui::GetMainViewport();
        ZoomAnchor centre { screen->Pos.x + screen->Size.x * 0.5f, screen->Pos.y + screen->Size.y * 0.5f };
        perform_edit_view_row(r, targets, centre);
    }
}

}

// has_document reaches just the first four rows; the others keep row()'s default of enabled, the
// zoom rows among them. A value outside the enumerators falls through to an empty entry.
MenuEntry edit_view_entry(EditViewRow r, bool has_document)
{
    switch (r) {
    case Row::Undo:
        return row(tr("menus.edit.undo"), Icon::Undo, CommandId::undo, has_document);
    case Row::Redo:
        return row(tr("menus.edit.redo"), Icon::Redo, CommandId::redo, has_document);
    case Row::Find:
        return row(tr("menus.edit.find"), Icon::Find, CommandId::find, has_document);
    case Row::Replace:
        return row(tr("menus.edit.replace"), Icon::FindReplace, CommandId::replace, has_document);
    case Row::FindInFiles:
        return row(tr("menus.edit.find_in_files"), Icon::Search, CommandId::find_in_files);
    case Row::ReplaceInFiles:
        return row(tr("menus.edit.replace_in_files"), std::nullopt, CommandId::replace_in_files);
    case Row::Library:
        return row(library_title(), Icon::Library, CommandId::show_library);
    // Shares its chord with Find in Files, since both rows lead to show_searcher.
    case Row::Searcher:
        return row(searcher_title(), Icon::Search, CommandId::find_in_files);
    case Row::Redliner:
        return row(redliner_title(), Icon::Redline, CommandId::show_redliner);
    case Row::Assistant:
        return row(tr("tools.assistant"), Icon::Assistant, CommandId::toggle_assistant);
    case Row::ZoomIn:
        return row(tr("menus.view.appearance.zoom_in"), Icon::ZoomIn, CommandId::zoom_in);
    case Row::ZoomOut:
        return row(tr("menus.view.appearance.zoom_out"), Icon::ZoomOut, CommandId::zoom_out);
    case Row::ResetZoom:
        return row(tr("menus.view.appearance.reset_zoom"), std::nullopt, CommandId::reset_zoom);
    }
    return {};
}

void perform_edit_view_row(EditViewRow r, ShortcutTargets& targets, ZoomAnchor anchor)
{
    switch (r) {
    case Row::Undo:
    case Row::Redo:
        // Undo and redo are queued, not run here: the step carries the document's weak handle and
        // the command. Without a focused document nothing is queued.
        if (auto focused = targets.documents.focused())
            targets.document_steps.push_back({ .document = focused->weak(), .command = r == Row::Undo ? CommandId::undo : CommandId::redo });
        break;
    case Row::Find:
        show_find_bar(targets.find_bar, targets.commands, ReplaceRow::Unchanged);
        break;
    case Row::Replace:
        show_find_bar(targets.find_bar, targets.commands, ReplaceRow::ShownEmpty);
        break;
    case Row::FindInFiles:
    case Row::Searcher:
        show_searcher(targets);
        break;
    case Row::ReplaceInFiles:
        show_searcher_with_replacement(targets);
        break;
    case Row::Library:
        targets.tool = ToolPanel::Library;
        break;
    case Row::Redliner:
        targets.tool = ToolPanel::Redliner;
        break;
    case Row::Assistant:
        // The panel's input keeps no focus flag of its own between frames.
        toggle_assistant(targets, false);
        break;
    case Row::ZoomIn:
        follow_zoom(targets, targets.documents.zoom_in(anchor.x, anchor.y));
        break;
    case Row::ZoomOut:
        follow_zoom(targets, targets.documents.zoom_out(anchor.x, anchor.y));
        break;
    case Row::ResetZoom:
        follow_zoom(targets, targets.documents.reset_zoom(anchor.x, anchor.y));
        break;
    }
}

void edit_menu(bool has_document, ShortcutTargets targets, std::vector<std::string>& errors, Frame& frame)
{
    static constexpr Row history[] = { Row::Undo, Row::Redo };
    static constexpr Row find[] = { Row::Find, Row::Replace };
    static constexpr Row files[] = { Row::FindInFiles, Row::ReplaceInFiles };
    rows(history, has_document, targets, frame);
    ImGui::Separator();
    // Filled by edit_menu_items during this call. A clipboard error is moved to the caller's list,
    // because the outcome ends with this function.
    MenuOutcome outcome;
    edit_menu_items({ targets.documents, targets.editor, targets.pasteboard, targets.comparison, targets.commands }, frame.fonts, outcome);
    if (outcome.clipboard_error)
        errors.push_back(std::move(*outcome.clipboard_error));
    ImGui::Separator();
    rows(find, has_document, targets, frame);
    ImGui::Separator();
    rows(files, has_document, targets, frame);
}

void view_menu(ShortcutTargets targets, Frame& frame)
{
    static constexpr Row tools[] = { Row::Library, Row::Searcher, Row::Redliner, Row::Assistant };
    static constexpr Row zoom[] = { Row::ZoomIn, Row::ZoomOut, Row::ResetZoom };
    // The flag has no effect on these rows: edit_view_entry reads it for Undo, Redo, Find and
    // Replace alone.
    rows(tools, true, targets, frame);
    ImGui::Separator();
    rows(zoom, true, targets, frame);
}

}
