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

namespace {

// A dialog of the platform's or the application's, or the closing question, takes the input.
bool input_held_by_dialog(Application const& application)
{
    return application.dialogs.is_open() || application.furniture.modal.has_value() || application.unsaved_work.closing.state() == ClosingQuestion::State::Asking;
}

bool carry_out_window_command(Application& application, WindowCommand command)
{
    switch (command) {
    case WindowCommand::OpenNewWindow:
        application.open_new_window();
        break;
    case WindowCommand::NewDocument:
        application.new_document(std::nullopt);
        break;
    case WindowCommand::PickFolder:
        application.show_folder_dialog();
        break;
    case WindowCommand::OpenMatterDialog:
        application.furniture.modal = Modal(Modal::Matter {});
        break;
    case WindowCommand::ShowOpenDialog:
        application.show_open_dialog();
        break;
    case WindowCommand::ShowSaveAs:
        application.show_save_as_dialog();
        break;
    case WindowCommand::ShowSaveAsAfterRefusal:
        application.save_as_after_refused_save();
        break;
    case WindowCommand::CloseFocused:
        if (auto focused = application.document_manager.focused())
            close_tab(application.tab_targets(), *focused);
        break;
    }
    return input_held_by_dialog(application);
}

}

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

    auto targets = shortcut_targets();
    targets.menu_entry = [this](platform::KeyPress const& press) { return furniture.menu_keys.is_entry(press); };
    if (handle_frame_shortcuts(std::move(targets), frame.input, shortcut_frame).document_steps)
        view.caret_epoch = rendering::monotonic_now();
}

platform::KeyboardState Application::keyboard_state() const
{
    // A field that asked for the keyboard gets it in the next frame, before the toolkit knows.
    bool const field_asked = (tools.active_tool == ToolPanel::Library && commands.has<command::FocusLibraryRename>())
        || (find_bar.open && commands.search_focus_asked(command::SearchField::FindBar))
        || (tools.active_tool == ToolPanel::Searcher && commands.search_focus_asked(command::SearchField::SearchPanel))
        || (tools.assistant_visible && commands.has<command::FocusAssistantInput>())
        || platform::DialogFocus::field_requested();
    // A text field of the toolkit that is active and was drawn in this frame.
    ImGuiContext const* toolkit = ImGui::GetCurrentContext();
    bool const field_active = toolkit && toolkit->ActiveId != 0 && toolkit->ActiveIdIsAlive == toolkit->ActiveId && toolkit->InputTextState.ID == toolkit->ActiveId;
    bool const has_context = toolkit != nullptr;
    bool const dialog_open = input_held_by_dialog(*this);
    return platform::KeyboardState {
        .menu = furniture.menu_keys.holds_keyboard() && !dialog_open,
        .text_field = field_active || field_asked,
        .text_field_awaited = field_asked && !field_active,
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
    if (frame.router) {
        auto const state = keyboard_state();
        frame.router->set_owner(platform::pick_keyboard_owner(state), field_key_claims(), state.text_field_awaited);
    }
}

ShortcutTargets Application::shortcut_targets()
{
    return ShortcutTargets {
        .documents = document_manager,
        .views = document_views,
        .editor = editor,
        .document_steps = document_steps,
        .pasteboard = pasteboard,
        .find_bar = find_bar,
        .search_panel = search_panel,
        .tool = tools.active_tool,
        .assistant_open = tools.assistant_visible,
        .comparison = comparison,
        .commands = commands,
        .run_window = [this](WindowCommand command) { return carry_out_window_command(*this, command); },
    };
}

void Application::run_document_steps()
{
    auto outcome = app::run_document_steps({ editor, document_steps, pasteboard, [this](document::DocumentHandle const& handle) { return document_manager.is_shown(handle); } });
    if (outcome.clipboard_error)
        messages.errors.push_back(std::move(*outcome.clipboard_error));
}

}
