#include "quarvel/panels/LibraryPanel.h"

#include "platform/InterfaceFonts.h"
#include "platform/ItemRects.h"
#include "platform/ToolkitColor.h"
#include "quarvel/AppTranslate.h"
#include "quarvel/panels/PanelTargets.h"
#include "quarvel/Palette.h"
#include "quarvel/panels/LibraryMenu.h"
#include "quarvel/panels/LibraryRows.h"
#include "quarvel/uis/bars/MenuEntry.h"

#include <algorithm>
#include <imgui.h>
#include <imgui_internal.h>

namespace quarvel::app {

namespace {

constexpr float header_text_margin = 20;
constexpr float invitation_spacing = 10;
constexpr ImGuiTreeNodeFlags header_flags = ImGuiTreeNodeFlags_CollapsingHeader | ImGuiTreeNodeFlags_DefaultOpen;

void folder_context_menu(std::string const& path, platform::InterfaceFonts const& fonts, LibraryClicks& clicks)
{
    ImGui::Dummy(ImVec2(MenuEntryButton::min_menu_width - 2 * ImGui::GetStyle().WindowPadding.x, 0));
    if (menu_entry({ .label = tr("menus.file.new"), .icon_color = Palette::grey, .icon = platform::Icon::Note }, fonts))
        clicks.new_in_folder = path;
}

}

// Rows wholly above or below the visible part of the scroll area are not laid out: their
// heights add up and the cursor jumps over them in one step, so a library of thousands of
// files costs only the rows in sight.
class LibraryRowSkipper {
public:
    LibraryRowSkipper()
        : m_clip(ImGui::GetCurrentWindow()->ClipRect)
        , m_spacing(ImGui::GetStyle().ItemSpacing.y)
        , m_height(ImGui::GetFrameHeight())
    {
    }
    // Whether the next row shows; a hidden one is counted and skipped.
    bool shows()
    {
        float const top = ImGui::GetCursorScreenPos().y + m_skipped;
        if (top + m_height < m_clip.Min.y || top > m_clip.Max.y) {
            m_skipped += m_height + m_spacing;
            return false;
        }
        flush();
        return true;
    }

    void flush()
    {
        if (m_skipped <= 0)
            return;
        ImGui::Dummy(ImVec2(0, m_skipped - m_spacing));
        m_skipped = 0;
    }

private:
    ImRect m_clip;
    float m_spacing;
    float m_height;
    float m_skipped { 0 };
};

void LibraryPanel::show(PanelTargets const& targets, platform::InterfaceFonts const& fonts)
{
    if (!targets.actions.has_library_location()) {
        targets.tools.library_rename.has_focus = false;
        (void)targets.commands.take_any<command::FocusLibraryRename>();
        ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(invitation_spacing, invitation_spacing));
        auto text = tr("tools.library.you_have_not_yet_opened_a_folder");
        ImGui::TextUnformatted(text.data(), text.data() + text.size());
        open_folder_button(targets);
        ImGui::PopStyleVar();
        return;
    }

    LibraryClicks clicks;
    {
        auto const& snapshot = targets.documents.library.snapshot();
        ImGui::BeginChild("##library_tree", ImVec2(0, 0));
        LibraryRowSkipper skipper;
        folder(targets, fonts, snapshot, 0, skipper, clicks);
        skipper.flush();
        ImGui::EndChild();
    }
    if (!clicks.rename_field_shown) {
        // A field that is not drawn (its folder closed, its document gone) holds no keyboard.
        targets.tools.library_rename.has_focus = false;
        (void)targets.commands.take_any<command::FocusLibraryRename>();
    }
    perform_library_clicks(targets, std::move(clicks));
}

void LibraryPanel::open_folder_button(PanelTargets const& targets)
{
    auto label = std::string(tr("tools.library.open_folder"));
    float const width = std::max(open_folder_width, ImGui::CalcTextSize(label.c_str()).x + 2 * ImGui::GetStyle().FramePadding.x);
    float const indent = std::max((ImGui::GetContentRegionAvail().x - width) / 2, 0.0f);
    ImGui::SetCursorPosX(ImGui::GetCursorPosX() + indent);
    ImGui::PushStyleColor(ImGuiCol_Button, platform::toolkit_color(Palette::accent));
    ImGui::PushStyleColor(ImGuiCol_Text, platform::toolkit_color(Palette::white));
    bool const clicked = ImGui::Button(label.c_str(), ImVec2(width, open_folder_height));
    platform::ItemRects::record_last_item(label);
    ImGui::PopStyleColor(2);
    if (clicked)
        targets.actions.show_folder_dialog();
}

void LibraryPanel::tree_node(PanelTargets const& targets, platform::InterfaceFonts const& fonts, document::LibraryEntryView const& entry, size_t depth, LibraryRowSkipper& skipper, LibraryClicks& clicks)
{
    if (auto const* child = std::get_if<document::LibraryFolderView>(&entry)) {
        folder(targets, fonts, *child, depth, skipper, clicks);
        return;
    }
    auto const* document = std::get_if<document::LibraryDocumentView>(&entry);
    // The rename field is drawn wherever it is, so that it keeps the keyboard it holds.
    if (document && targets.tools.library_rename.text_for(document->document))
        skipper.flush();
    else if (!skipper.shows())
        return;
    if (document) {
        // Keyed by its record, which a rename or move keeps.
        ImGui::PushID(&*document->document.read());
        library_document_row(targets, fonts, *document, clicks);
        ImGui::PopID();
        return;
    }
    auto const& file = std::get<document::LibraryPendingView>(entry);
    ImGui::PushID(file.path.data(), file.path.data() + file.path.size());
    library_file_row(fonts, file, clicks);
    ImGui::PopID();
}

void LibraryPanel::folder(PanelTargets const& targets, platform::InterfaceFonts const& fonts, document::LibraryFolderView const& view, size_t depth, LibraryRowSkipper& skipper, LibraryClicks& clicks)
{
    if (view.empty || depth > max_depth)
        return;
    // Keyed by its path, so each folder keeps its own open state although the snapshot is new
    // every frame, and two folders of one name never share it.
    ImGuiID const id = ImGui::GetID(view.path.data(), view.path.data() + view.path.size());
    bool open = false;
    if (!skipper.shows()) {
        open = ImGui::GetStateStorage()->GetInt(id, 1) != 0;
    } else {
        ImGui::PushFont(fonts.font(platform::InterfaceFonts::body_size));
        ImGui::PushStyleColor(ImGuiCol_Text, platform::toolkit_color(Palette::white));
        std::string const label = elide_to_width(view.label, ImGui::GetContentRegionAvail().x - header_text_margin);
        open = ImGui::TreeNodeBehavior(id, header_flags, label.c_str(), label.c_str() + label.size());
        platform::ItemRects::record_last_item({ "folder ", view.label });
        ImGui::PopStyleColor();
        ImGui::PopFont();
        ImGui::PushID(static_cast<int>(id));
        if (ImGui::BeginPopupContextItem("library_folder_menu")) {
            folder_context_menu(view.path, fonts, clicks);
            ImGui::EndPopup();
        }
        ImGui::PopID();
    }
    if (!open)
        return;
    ImGui::Indent();
    ImGui::PushID(static_cast<int>(id));
    for (auto const& child : view.entries)
        tree_node(targets, fonts, child, depth + 1, skipper, clicks);
    ImGui::PopID();
    ImGui::Unindent();
}

}
