/*
 * Lists the documents with edits in effect and handles their clicks and menus in two passes within
 * one frame. The first holds a document's read lock while it draws the row, and notes the row's
 * menu id and whether it was clicked. The second works from those notes alone, starting redlines
 * and drawing the open menu. No list is kept between frames; which menu is open is remembered by
 * ImGui.
 */
#include "quarvel/panels/RedlinerPanel.h"

#include "quarvel/panels/PanelTargets.h"
#include "quarvel/panels/RedlinerRow.h"

#include <imgui.h>
#include <imgui_internal.h>

namespace quarvel::app {

namespace {

// A history at position 0 has nothing in effect, so a document drops out of the list when its
// position returns there.
bool has_edits_in_effect(document::OpenDocument const& document)
{
    return document.history && document.history->position() > 0 && !document.generated;
}

}

std::vector<document::DocumentHandle> RedlinerPanel::listed_documents(app::DocumentManager const& manager)
{
    std::vector<document::DocumentHandle> listed;
    for (auto const& handle : manager.unique_documents()) {
        if (has_edits_in_effect(*handle.read()))
            listed.push_back(handle);
    }
    return listed;
}

void RedlinerPanel::show(PanelTargets const& targets, Frame& frame)
{
    struct Row {
        document::DocumentHandle document;
        ImGuiID menu { 0 };
        bool clicked { false };
    };
    std::vector<Row> rows;
    for (auto const& handle : listed_documents(targets.documents)) {
        bool const focused = targets.documents.is_focused(handle);
        auto document = handle.read();
        // Keyed by the record, so an open menu stays with its document when rows come or go.
        ImGui::PushID(static_cast<void const*>(&*document));
        bool const clicked = redliner_document_row(*document, focused, frame.fonts);
        // The id is taken inside the pushed scope, which makes it differ per document, and stored
        // because the second pass opens the menu outside that scope.
        Row row { handle, ImGui::GetID("##redlining_menu"), clicked };
        if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenBlockedByPopup) && ImGui::IsMouseReleased(ImGuiMouseButton_Right))
            ImGui::OpenPopupEx(row.menu);
        ImGui::PopID();
        rows.push_back(std::move(row));
    }

    // No document lock is held from here on: a redline reads its document again, a revert
    // writes it.
    for (auto const& row : rows) {
        if (row.clicked)
            redline_to_the_right(targets, row.document);
        if (ImGui::BeginPopupEx(row.menu, ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoSavedSettings)) {
            redlining_context_menu(targets, row.document, frame.fonts);
            ImGui::EndPopup();
        }
    }
}

}
