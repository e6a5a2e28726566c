/*
 * Draws the two labelled text rows of the hyperlink form and builds the dialog value for a new or
 * an existing link; the insert flag set here later decides the title and which edit OK queues.
 */
#include "quarvel/uis/modals/HyperlinkDialog.h"

#include "quarvel/AppTranslate.h"
#include "quarvel/uis/TextField.h"
#include "quarvel/uis/modals/Modal.h"

#include <imgui.h>

namespace quarvel::app {

namespace {

// Needs an open two-column table: the row it adds holds the label in the first cell and the field
// in the second. The width of -1 stretches the field to the cell's right edge.
void form_row(std::string_view key, char const* id, std::string& text)
{
    ImGui::TableNextRow();
    ImGui::TableNextColumn();
    ImGui::AlignTextToFramePadding();
    auto const label = tr(key);
    ImGui::TextUnformatted(label.data(), label.data() + label.size());
    ImGui::TableNextColumn();
    ImGui::SetNextItemWidth(-1);
    (void)text_field(id, text);
}

}

void hyperlink_form(std::string& display, std::string& link)
{
    form_row("modals.hyperlink.display", "##hyperlink_display", display);
    form_row("modals.hyperlink.link", "##hyperlink_link", link);
}

Modal insert_hyperlink_dialog()
{
    return Modal(Modal::Hyperlink { .link = {}, .display = {}, .insert = true });
}

Modal edit_hyperlink_dialog(std::string link, std::string display)
{
    return Modal(Modal::Hyperlink { .link = std::move(link), .display = std::move(display), .insert = false });
}

}
