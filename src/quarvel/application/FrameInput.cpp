#include "quarvel/Application.h"

#include "platform/DialogFocus.h"
#include "platform/Dialogs.h"
#include "platform/InputQueue.h"
#include "quarvel/application/FrameShortcuts.h"
#include "quarvel/uis/bars/TabMenu.h"

#include <algorithm>

#include <imgui.h>
#include <imgui_internal.h>

namespace quarvel::app {

// The frame step handle_keys: the window's shortcuts, zoom gestures and the document's keys, then what they ask
// of the application.
void Application::handle_frame_input(Frame& frame)
{
    ImGuiIO const& io = ImGui::GetIO();
    ShortcutFrame shortcut_frame;
    if (ImGui::IsMousePosValid(&io.MousePos)) {
        shortcut_frame.pointer_x = io.MousePos.x;
        shortcut_frame.pointer_y = io.MousePos.y;
    }
    shortcut_frame.content_height = io.DisplaySize.y;
    // The owner the window routed this frame's keys by; without a window, as the state stands.
    auto const owner = frame.router ? frame.router->owner() : keyboard_owner();
    shortcut_frame.text_field_has_keyboard = owner == platform::KeyboardOwner::TextField;
    shortcut_frame.assistant_input_has_focus = tools.assistant_panel.input_has_focus;
    shortcut_frame.canvas_focus = owner == platform::KeyboardOwner::Document ? CanvasFocus::Yes : CanvasFocus::No;

    handle_frame_shortcuts(shortcut_targets(), frame.input, shortcut_frame);

    if (commands.take_any<command::OpenNewWindow>())
        open_new_window();
    if (commands.take_any<command::NewDocument>())
        new_document(std::nullopt);
    if (commands.take_any<command::PickFolder>())
        show_folder_dialog();
    if (commands.take_any<command::OpenMatterDialog>())
        furniture.modal = Modal(Modal::Matter {});
    if (commands.take_any<command::ShowOpenDialog>())
        show_open_dialog();
    if (auto save_as = commands.take<command::ShowSaveAs>(); !save_as.empty()) {
        bool const refused = std::any_of(save_as.begin(), save_as.end(), [](auto const& command) { return command.refused; });
        if (refused)
            save_as_after_refused_save();
        else
            show_save_as_dialog();
    }
    if (commands.take_any<command::RestartCaretBlink>())
        frame_state.caret_epoch = rendering::monotonic_now();
    if (commands.take_any<command::CloseFocused>()) {
        if (auto focused = document_manager.focused())
            close_tab(tab_targets(), *focused);
    }
}

platform::KeyboardState Application::keyboard_state() const
{
    auto const& library = document_manager.library;
    // A field that asked for the keyboard gets it in the next frame, before the toolkit knows.
    bool const field_asked = (tools.active_tool == ToolPanel::Library && library.rename_focus_requested) || (find_bar.open && find_bar.focus_request)
        || (tools.active_tool == ToolPanel::Searcher && search_panel.focus_request) || (tools.assistant_visible && commands.has<command::FocusAssistantInput>())
        || platform::DialogFocus::field_requested();
    // A text field of the toolkit that is active and was drawn in this frame.
    ImGuiContext const* toolkit = ImGui::GetCurrentContext();
    bool const field_active = toolkit && toolkit->ActiveId != 0 && toolkit->ActiveIdIsAlive == toolkit->ActiveId && toolkit->InputTextState.ID == toolkit->ActiveId;
    bool const has_context = toolkit != nullptr;
    bool const dialog_open = dialogs.is_open() || furniture.modal.has_value() || unsaved_work.closing.state() == ClosingQuestion::State::Asking;
    return platform::KeyboardState {
        .menu = furniture.menu_keys.holds_keyboard() && !dialog_open,
        .text_field = field_active || field_asked,
        // The platform dialogs draw as a pop-up of their own and read their keys from the queue.
        .popup_open = has_context && !dialogs.is_open() && ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel),
        .dialog_open = dialog_open,
        .document_focused = document_manager.focused().has_value() && view.canvas_id != 0 && !view.canvas_keyboard_released,
    };
}

platform::FieldKeyClaims Application::field_key_claims() const
{
    bool const dialog = dialogs.is_open() || furniture.modal.has_value();
    return platform::FieldKeyClaims {
        .escape = find_bar.open || dialog,
        .enter = (find_bar.open && find_bar.has_focus) || tools.assistant_panel.input_has_focus || dialog,
        .shift_enter = (find_bar.open && find_bar.has_focus) || dialog,
        .tab = dialog,
    };
}

void Application::release_canvas_on_click()
{
    if (ImGui::IsMouseClicked(ImGuiMouseButton_Left) && ImGui::IsWindowHovered(ImGuiHoveredFlags_ChildWindows | ImGuiHoveredFlags_AllowWhenBlockedByActiveItem))
        view.canvas_keyboard_released = true;
}

void Application::route_keyboard(Frame& frame)
{
    if (frame.router)
        frame.router->set_owner(keyboard_owner(), field_key_claims());
}

ShortcutTargets Application::shortcut_targets()
{
    return ShortcutTargets {
        .documents = document_manager,
        .editor = editor,
        .document_steps = document_steps,
        .pasteboard = pasteboard,
        .find_bar = find_bar,
        .search_panel = search_panel,
        .tool = tools.active_tool,
        .assistant_open = tools.assistant_visible,
        .comparison = comparison,
        .commands = commands,
    };
}

void Application::run_document_steps()
{
    auto outcome = app::run_document_steps({ editor, document_steps, pasteboard });
    if (outcome.clipboard_error)
        messages.errors.push_back(std::move(*outcome.clipboard_error));
}

}
