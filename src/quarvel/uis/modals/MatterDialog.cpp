/*
 * Draws the two matter fields by one shared lambda that edits the dialog's own strings in place,
 * so OK finds the typed text there without a copy step.
 */
#include "quarvel/uis/modals/MatterDialog.h"

#include "quarvel/AppTranslate.h"
#include "quarvel/uis/TextField.h"

#include <imgui.h>

namespace quarvel::app {

void matter_form(Modal::Matter& matter)
{
    auto field = [](std::string_view key, char const* id, std::string& text) {
        auto const label = tr(key);
        ImGui::TextUnformatted(label.data(), label.data() + label.size());
        ImGui::SetNextItemWidth(-1);
        (void)text_field(id, text);
    };
    field("modals.dms.client_id", "##matter_client", matter.client_id);
    field("modals.dms.matter_id", "##matter_matter", matter.matter_id);
}

}
