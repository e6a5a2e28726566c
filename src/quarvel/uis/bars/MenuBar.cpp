#include "quarvel/uis/bars/MenuBar.h"

#include "platform/InterfaceFonts.h"
#include "platform/ItemRects.h"
#include "platform/ToolkitColor.h"
#include "platform/WindowCommands.h"
#include "quarvel/AppTranslate.h"
#include "quarvel/DocumentManager.h"
#include "platform/PanelLayout.h"
#include "quarvel/Frame.h"
#include "quarvel/storage/Storage.h"
#include "quarvel/Palette.h"
#include "quarvel/Commands.h"
#include "quarvel/ShortcutTargets.h"
#include "quarvel/uis/bars/EditViewMenus.h"
#include "quarvel/uis/bars/FormatInsertMenus.h"
#include "quarvel/uis/bars/HelpMenu.h"
#include "quarvel/uis/bars/MenuEntry.h"
#include "quarvel/uis/bars/MenuKeys.h"
#include "quarvel/uis/bars/TabMenu.h"

#include <cmath>
#include <imgui.h>
#include <imgui_internal.h>

namespace quarvel::app {

namespace {

using platform::Icon;
using platform::Key;
using platform::KeyboardShortcut;
using platform::Modifiers;

constexpr stdx::Color grey = Palette::grey;
constexpr float title_padding_x = 10;
constexpr float title_padding_y = 6;
constexpr float window_button_padding_x = 14;
constexpr float window_button_padding_y = 10;
constexpr float window_button_glyph = 18;

enum class MenuEnabled {
    No,
    Yes,
};

// Menu titles laid out as a menu bar: side by side, their menus opening below the strip; the
// keyboard's state of the bar (MenuKeys) lights, underlines, opens and closes them.
class MenuRow {
public:
    explicit MenuRow(MenuKeys& keys)
        : m_keys(keys)
        , m_window(ImGui::GetCurrentWindow())
        , m_layout(m_window->DC.LayoutType)
        , m_appending(m_window->DC.MenuBarAppending)
        , m_body_spacing(ImGui::GetStyle().ItemSpacing)
    {
        m_window->DC.LayoutType = ImGuiLayoutType_Horizontal;
        m_window->DC.MenuBarAppending = true;
        ImGui::PushID("##menubar");
        if (m_keys.begin_bar())
            close_menus();
        // Menu titles pad with half the item spacing on each side.
        ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(2 * title_padding_x, 2 * title_padding_y));
    }

    ~MenuRow()
    {
        ImGui::PopStyleVar();
        ImGui::PopID();
        m_window->DC.LayoutType = m_layout;
        m_window->DC.MenuBarAppending = m_appending;
        m_keys.end_bar(ImGui::IsMouseClicked(ImGuiMouseButton_Left) || ImGui::IsMouseClicked(ImGuiMouseButton_Right));
    }
    MenuRow(MenuRow const&) = delete;
    MenuRow& operator=(MenuRow const&) = delete;

    // A menu title with its body; the body runs only while the menu is open, with the
    // spacing it would have outside the bar.
    template<typename Body>
    void menu(std::string_view key, MenuEnabled enabled, Body const& body)
    {
        std::string const text(tr(key));
        std::string title = text + "##";
        title.append(key);
        auto const look = m_keys.title(text, enabled == MenuEnabled::Yes);
        bool const on_title = paint_title(text, look);
        if (look.open)
            ImGui::OpenPopup(title.c_str());
        ImGuiID const id = ImGui::GetID(title.c_str());
        bool const was_open = ImGui::IsPopupOpen(id, ImGuiPopupFlags_None);
        bool const open = ImGui::BeginMenu(title.c_str(), enabled == MenuEnabled::Yes);
        keep_opened_by_hover(id, title.c_str(), was_open, on_title);
        m_keys.title_drawn(open);
        if (open) {
            MenuKeys::Scope scope(m_keys);
            ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, m_body_spacing);
            body();
            ImGui::PopStyleVar();
            ImGui::EndMenu();
        }
        ImGui::SameLine();
    }

private:
    // A menu that opened as the pointer came onto its title, another menu being open, stays
    // open on the click that follows: a click on another menu's title opens that menu. Only a
    // click on the title of the menu that was open before the pointer came closes it.
    void keep_opened_by_hover(ImGuiID id, char const* title, bool was_open, bool on_title)
    {
        ImGuiStorage& memory = *m_window->DC.StateStorage;
        ImGuiID const key = m_window->GetID("##opened by hover");
        bool const clicked = ImGui::IsMouseClicked(ImGuiMouseButton_Left);
        bool const open = ImGui::IsPopupOpen(id, ImGuiPopupFlags_None);
        bool const marked = memory.GetInt(key) == int(id);
        if (!on_title) {
            if (marked)
                memory.SetInt(key, 0);
            return;
        }
        if (!was_open && open && !clicked) {
            memory.SetInt(key, int(id));
            return;
        }
        if (marked && was_open && !open && clicked) {
            // The toolkit closed it for the click; it opens again in the next frame.
            ImGui::OpenPopup(title);
            memory.SetInt(key, 0);
        }
    }

    // The title's text where the toolkit draws it, named for click-by-name; lit and its key
    // underlined for the keyboard. True when the pointer is on the title.
    bool paint_title(std::string const& text, MenuKeys::TitleLook const& look)
    {
        ImVec2 const start = ImGui::GetCursorScreenPos();
        ImVec2 const size = ImGui::CalcTextSize(text.c_str());
        float const left = start.x + std::floor(ImGui::GetStyle().ItemSpacing.x * 0.5f);
        platform::ItemRects::record(text, { left, start.y, left + size.x, start.y + size.y });
        auto* draw_list = ImGui::GetWindowDrawList();
        if (look.lit)
            draw_list->AddRectFilled(ImVec2(left - title_padding_x, start.y - title_padding_y), ImVec2(left + size.x + title_padding_x, start.y + size.y + title_padding_y),
                ImGui::GetColorU32(ImGuiCol_HeaderHovered));
        if (look.underline && *look.underline < text.size()) {
            float const x = left + ImGui::CalcTextSize(text.data(), text.data() + *look.underline).x;
            float const width = ImGui::CalcTextSize(text.data() + *look.underline, text.data() + *look.underline + 1).x;
            float const y = start.y + size.y;
            draw_list->AddLine(ImVec2(x, y), ImVec2(x + width, y), ImGui::GetColorU32(ImGuiCol_Text));
        }
        return ImGui::IsMouseHoveringRect(ImVec2(left - title_padding_x, start.y - title_padding_y), ImVec2(left + size.x + title_padding_x, start.y + size.y + title_padding_y), false);
    }

    // The bar's own menus; other pop-ups (a dialog's) stay.
    void close_menus()
    {
        ImGuiContext& g = *ImGui::GetCurrentContext();
        ImGuiID const bar = m_window->IDStack.back();
        for (int level = 0; level < g.OpenPopupStack.Size; ++level) {
            if (g.OpenPopupStack[level].OpenParentId == bar) {
                ImGui::ClosePopupToLevel(level, true);
                return;
            }
        }
    }

    MenuKeys& m_keys;
    ImGuiWindow* m_window;
    ImGuiLayoutType m_layout;
    bool m_appending;
    ImVec2 m_body_spacing;
};

void open_recent_menu(MenuTargets const& targets, Frame& frame)
{
    if (!MenuEntryButton::begin_submenu({ .label = tr("menus.file.open_recent"), .icon_color = grey }, frame.fonts))
        return;
    // Copies: a click reorders the stored lists, not the entries of this frame.
    auto const folders = targets.storage.folders;
    auto const files = targets.storage.files;
    std::optional<std::string> folder_to_open;
    std::optional<std::string> file_to_open;
    for (auto const& folder : folders) {
        if (menu_entry({ .label = folder, .icon_color = grey }, frame.fonts))
            folder_to_open = folder;
    }
    if (!folders.empty() && !files.empty())
        ImGui::Separator();
    for (auto const& file : files) {
        if (menu_entry({ .label = file, .icon_color = grey }, frame.fonts))
            file_to_open = file;
    }
    MenuEntryButton::end_submenu();
    if (folder_to_open)
        targets.actions.open_folder(std::move(*folder_to_open));
    if (file_to_open)
        targets.actions.open_recent_file(std::move(*file_to_open));
}

// The Format title opens only for a focused document that is not read-only, the Insert title
// where an insertion is allowed; both bodies are drawn under the one read guard taken for the
// titles, which they reuse.
void format_and_insert_titles(MenuRow& row, MenuTargets const& targets, Frame& frame)
{
    auto focused = targets.shortcuts.documents.focused();
    if (!focused) {
        row.menu("menus.format", MenuEnabled::No, [] {});
        row.menu("menus.insert", insert_menu_enabled(targets.format, nullptr) ? MenuEnabled::Yes : MenuEnabled::No,
            [&] { insert_menu_items(targets.format, frame, nullptr); });
        return;
    }
    auto guard = focused->read();
    HeldDocument held { *focused, *guard };
    row.menu("menus.format", guard->read_only ? MenuEnabled::No : MenuEnabled::Yes, [&] { format_menu(targets.format, frame, &held); });
    row.menu("menus.insert", insert_menu_enabled(targets.format, &held) ? MenuEnabled::Yes : MenuEnabled::No, [&] { insert_menu_items(targets.format, frame, &held); });
}

}

void MenuBar::show_panel(MenuTargets const& targets, Frame& frame)
{
    platform::PanelFrame panel_frame { .fill = Palette::panel_fill, .separator = platform::PanelSeparator::Line };
    targets.panels.begin_panel("##menu_bar", platform::PanelSide::Top, platform::PanelSize::exactly(height), panel_frame);
    show(targets, frame);
    targets.panels.end_panel();
}

void MenuBar::show(MenuTargets const& targets, Frame& frame)
{
    ImVec2 strip_min = ImGui::GetCursorScreenPos();
    float strip_right = strip_min.x + ImGui::GetContentRegionAvail().x;

    ImGui::SetCursorScreenPos(ImVec2(strip_min.x + 10, strip_min.y + (height - logo_height) / 2));
    if (frame.logo)
        ImGui::Image(frame.logo, ImVec2(logo_height, logo_height));
    else
        ImGui::Dummy(ImVec2(logo_height, logo_height));

    float title_height = ImGui::GetFontSize();
    ImGui::SetCursorScreenPos(ImVec2(strip_min.x + 10 + logo_height + title_padding_x, strip_min.y + (height - title_height) / 2));
    {
        MenuRow row(targets.keys);
        row.menu("menus.file", MenuEnabled::Yes, [&] { file_menu(targets, frame); });
        bool const has_focused = targets.shortcuts.documents.focused().has_value();
        row.menu("menus.edit", MenuEnabled::Yes, [&] { edit_menu(has_focused, targets.shortcuts, targets.errors, frame); });
        row.menu("menus.view", MenuEnabled::Yes, [&] { view_menu(targets.shortcuts, frame); });
        format_and_insert_titles(row, targets, frame);
        row.menu("menus.help", MenuEnabled::Yes, [&] {
            HelpActions actions {
                .open_url = [&](std::string const& url) { targets.open_url(url); },
                .dialogs = &targets.dialogs,
            };
            help_menu(targets.storage.install_id, actions, frame.fonts);
        });
    }

    // The rest of the strip, up to the window buttons, moves the window.
    float drag_left = ImGui::GetCursorScreenPos().x;
    float drag_right = strip_right - window_buttons_width;
    if (drag_right > drag_left) {
        ImGui::SetCursorScreenPos(ImVec2(drag_left, strip_min.y));
        ImGui::InvisibleButton("##drag_area", ImVec2(drag_right - drag_left, height));
        if (ImGui::IsItemActive() && ImGui::IsMouseDragging(ImGuiMouseButton_Left))
            frame.window.begin_drag_move();
        else if (ImGui::IsItemHovered() && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left)) {
            if (frame.window.is_maximized())
                frame.window.restore();
            else
                frame.window.maximize();
        }
    }

    ImGui::SetCursorScreenPos(ImVec2(drag_right, strip_min.y));
    window_controls(frame);
}

void MenuBar::window_controls(Frame& frame)
{
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(window_button_padding_x, window_button_padding_y));
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(1, 0));
    ImGui::PushStyleColor(ImGuiCol_Button, IM_COL32(0, 0, 0, 0));
    ImGui::PushFont(frame.fonts.font(window_button_glyph));

    auto button = [&](Icon icon, std::string_view name) {
        auto glyph = platform::icon_text(icon);
        bool clicked = ImGui::Button(glyph.c_str());
        platform::ItemRects::record_last_item(name);
        ImGui::SameLine();
        return clicked;
    };
    if (button(Icon::Minimize, "Minimize Window"))
        frame.window.minimize();
    if (frame.window.is_maximized()) {
        if (button(Icon::Restore, "Restore Window"))
            frame.window.restore();
    } else if (button(Icon::Maximize, "Maximize Window")) {
        frame.window.maximize();
    }
    ImGui::PushStyleColor(ImGuiCol_ButtonHovered, platform::toolkit_color(Palette::red));
    ImGui::PushStyleColor(ImGuiCol_ButtonActive, platform::toolkit_color(Palette::red));
    if (button(Icon::Close, "Close Window"))
        frame.window.request_close();
    ImGui::PopStyleColor(2);

    ImGui::PopFont();
    ImGui::PopStyleColor();
    ImGui::PopStyleVar(2);
}

void MenuBar::file_menu(MenuTargets const& targets, Frame& frame)
{
    bool focused = targets.actions.has_open_documents();
    // Read once per frame from the focused document: PDFs and read-only documents save only
    // through Save As, and PDFs not even that.
    bool focused_is_pdf = false;
    bool focused_read_only = false;
    if (auto document = targets.shortcuts.documents.focused()) {
        auto record = document->read();
        focused_is_pdf = record->is_pdf;
        focused_read_only = record->read_only;
    }

    if (menu_entry({ .label = tr("menus.file.new"), .icon_color = Palette::accent, .shortcut = command_chord(CommandId::new_document), .icon = Icon::Note }, frame.fonts))
        targets.actions.new_document(std::nullopt);
    if (menu_entry({ .label = tr("menus.file.new_window"), .icon_color = grey, .shortcut = command_chord(CommandId::new_window), .icon = Icon::NewWindow }, frame.fonts))
        targets.actions.open_new_window();
    ImGui::Separator();
    if (menu_entry({ .label = tr("menus.file.open"), .icon_color = grey, .shortcut = command_chord(CommandId::open_document), .icon = Icon::FileOpen }, frame.fonts))
        targets.actions.show_open_dialog();
    if (menu_entry({ .label = tr("menus.file.open_folder"), .icon_color = grey, .shortcut = command_chord(CommandId::open_folder), .icon = Icon::FolderOpen }, frame.fonts))
        targets.actions.show_folder_dialog();
    if (!targets.storage.folders.empty() || !targets.storage.files.empty())
        open_recent_menu(targets, frame);
    ImGui::Separator();
    if (menu_entry({ .label = tr("menus.file.save"), .icon_color = grey, .shortcut = command_chord(CommandId::save), .icon = Icon::Save,
                       .enabled = focused && !focused_is_pdf && !focused_read_only },
            frame.fonts)) {
        if (request_save_of_focused(targets.shortcuts.documents, targets.shortcuts.commands) == SaveRoute::SaveAs)
            targets.actions.save_as_after_refused_save();
    }
    // A PDF's Save As writes a copy of the opened file.
    if (menu_entry({ .label = tr("menus.file.save_as"), .icon_color = grey, .shortcut = command_chord(CommandId::save_as), .icon = Icon::SaveAs,
                       .ellipsis = true, .enabled = focused },
            frame.fonts))
        targets.actions.show_save_as_dialog();
    ImGui::Separator();
    if (menu_entry({ .label = tr("menus.file.close"), .icon_color = grey, .shortcut = command_chord(CommandId::close_document), .enabled = focused }, frame.fonts))
        close_tab(targets.tabs, *targets.shortcuts.documents.focused());
    if (menu_entry({ .label = tr("menus.file.close_folder"), .icon_color = grey, .enabled = targets.actions.has_library_location() }, frame.fonts))
        targets.actions.after_unsaved_question(std::string(tr("menus.file.close_folder")), [&actions = targets.actions] { actions.close_folder(); });
    if (menu_entry({ .label = tr("menus.file.exit"), .icon_color = Palette::red, .shortcut = command_chord(CommandId::exit), .icon = Icon::Exit }, frame.fonts))
        frame.window.request_close();
}

}
