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
#include <climits>
#include <utility>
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

    auto& outline = targets.tools.library_outline;
    (void)outline.refresh(targets.documents.library.root);
    LibraryClicks clicks;
    ImGui::BeginChild("##library_tree", ImVec2(0, 0));
    tree(targets, fonts, outline, clicks);
    ImGui::EndChild();
    if (!clicks.rename_field_shown) {
        // A field that is not drawn (its folder closed, its document gone) holds no keyboard.
        targets.tools.library_rename.has_focus = false;
        (void)targets.commands.take_any<command::FocusLibraryRename>();
    }
    // The rows are built again in the next frame, before anything is drawn of them.
    if (auto toggled = std::exchange(clicks.folder_toggled, std::nullopt))
        outline.set_open(toggled->first, toggled->second);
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

void LibraryPanel::tree(PanelTargets const& targets, platform::InterfaceFonts const& fonts, LibraryOutline& outline, LibraryClicks& clicks)
{
    // Every row is as high as a header or a document's button, whichever font they take, and
    // sits at its own place: the clipper then knows where each lies without laying one out.
    float const spacing = ImGui::GetStyle().ItemSpacing.y;
    float row_height = ImGui::GetFrameHeight();
    ImGui::PushFont(fonts.font(platform::InterfaceFonts::body_size));
    row_height = std::max(row_height, ImGui::GetFrameHeight());
    ImGui::PopFont();
    float const pitch = row_height + spacing;
    ImVec2 const origin = ImGui::GetCursorScreenPos();
    float const indent = ImGui::GetStyle().IndentSpacing;

    ImGuiListClipper clipper;
    clipper.Begin(static_cast<int>(std::min<size_t>(outline.row_count(), INT_MAX)), pitch);
    // The rename field is drawn wherever it is, so that it keeps the keyboard it holds.
    if (auto const& renaming = targets.tools.library_rename.renaming) {
        if (auto row = outline.row_of(renaming->first); row && *row < size_t(INT_MAX))
            clipper.ForceDisplayRangeByIndices(static_cast<int>(*row), static_cast<int>(*row) + 1);
    }
    size_t drawn = 0;
    while (clipper.Step()) {
        for (int index = clipper.DisplayStart; index < clipper.DisplayEnd; ++index) {
            auto const row = outline.row(static_cast<size_t>(index));
            float const y = static_cast<float>(static_cast<double>(origin.y) + static_cast<double>(index) * pitch);
            ImGui::SetCursorScreenPos(ImVec2(origin.x + static_cast<float>(row.depth) * indent, y));
            ++drawn;
            if (row.kind == LibraryOutline::RowKind::Folder) {
                folder_header(fonts, *row.folder, outline, clicks);
            } else if (row.file < row.folder->files.size()) {
                file_row(targets, fonts, row.folder->files[row.file], clicks);
            }
        }
        // The clipper's next stretch starts where it expects the cursor.
        ImGui::SetCursorScreenPos(ImVec2(origin.x, static_cast<float>(static_cast<double>(origin.y) + static_cast<double>(clipper.DisplayEnd) * pitch)));
    }
    outline.note_drawn(drawn);
}

void LibraryPanel::folder_header(platform::InterfaceFonts const& fonts, document::DirectoryNode const& folder, LibraryOutline const& outline, LibraryClicks& clicks)
{
    std::string const path = folder.path.value_or(std::string());
    std::string const name = folder.name ? *folder.name : std::string(tr("tools.library.no_folder_opened"));
    // Keyed by its path alone, wherever its row lies: each folder keeps its header from frame
    // to frame, and two folders of one name never share it. Whether it is open is the outline's;
    // the toolkit is told so every frame and only reports a click.
    ImGuiID const id = ImGui::GetID(path.data(), path.data() + path.size());
    bool const open = outline.is_open(path);
    ImGui::PushFont(fonts.font(platform::InterfaceFonts::body_size));
    ImGui::PushStyleColor(ImGuiCol_Text, platform::toolkit_color(Palette::white));
    std::string const label = elide_to_width(name, ImGui::GetContentRegionAvail().x - header_text_margin);
    ImGui::SetNextItemOpen(open, ImGuiCond_Always);
    bool const now_open = ImGui::TreeNodeBehavior(id, header_flags, label.c_str(), label.c_str() + label.size());
    platform::ItemRects::record_last_item({ "folder ", name });
    ImGui::PopStyleColor();
    ImGui::PopFont();
    if (now_open != open)
        clicks.folder_toggled = std::pair(path, now_open);
    ImGui::PushID(static_cast<int>(id));
    if (ImGui::BeginPopupContextItem("library_folder_menu")) {
        folder_context_menu(path, fonts, clicks);
        ImGui::EndPopup();
    }
    ImGui::PopID();
}

void LibraryPanel::file_row(PanelTargets const& targets, platform::InterfaceFonts const& fonts, document::LibraryFile const& file, LibraryClicks& clicks)
{
    if (file.is_loaded()) {
        document::LibraryDocumentView view;
        view.document = file.document;
        void const* key = nullptr;
        {
            auto record = file.document.read();
            key = &*record;
            view.file_name = record->file_name;
            view.kind = document::library_document_kind(*record);
            view.edited = record->has_unsaved_changes();
        }
        // Keyed by its record, which a rename or move keeps.
        ImGui::PushID(key);
        library_document_row(targets, fonts, view, clicks);
        ImGui::PopID();
        return;
    }
    std::string const path = file.pending_path();
    document::LibraryPendingView const view { path, &file };
    ImGui::PushID(view.path.data(), view.path.data() + view.path.size());
    library_file_row(fonts, view, clicks);
    ImGui::PopID();
}

}
