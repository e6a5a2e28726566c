#include "quarvel/Application.h"

#include "platform/Dialogs.h"
#include "platform/InputQueue.h"
#include "quarvel/application/FrameShortcuts.h"
#include "quarvel/uis/bars/TabMenu.h"

#include <imgui.h>

namespace quarvel::app {

// Step 10: the window's shortcuts, zoom gestures and the document's keys, then what they ask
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
    // As the last frame left the toolkit: a text field that took text holds the keyboard.
    // The library's rename field asks for it before the toolkit knows.
    auto const& library = document_manager.library;
    bool const renaming = active_tool == ToolPanel::Library && (library.rename_focus_requested || library.rename_has_focus);
    shortcut_frame.text_field_has_keyboard = io.WantTextInput || renaming || settings_focused;
    shortcut_frame.assistant_input_has_focus = assistant_panel.input_has_focus;
    shortcut_frame.canvas_focus = view.canvas_id != 0 && !io.WantTextInput ? CanvasFocus::Yes : CanvasFocus::No;

    auto requests = handle_frame_shortcuts(shortcut_targets(), frame.input, shortcut_frame);

    if (requests.open_new_window)
        open_new_window();
    if (requests.new_document)
        new_document(std::nullopt);
    if (requests.pick_folder)
        show_folder_dialog();
    if (requests.open_matter_dialog)
        modal = Modal(Modal::Matter {});
    if (requests.show_open_dialog)
        show_open_dialog();
    if (requests.save_refused)
        save_as_after_refused_save();
    else if (requests.show_save_as)
        show_save_as_dialog();
    if (requests.release_canvas_keyboard)
        view.canvas_id = 0;
    if (requests.restart_caret_blink)
        caret_epoch = rendering::monotonic_now();
    if (requests.clipboard_error)
        errors.push_back(std::move(*requests.clipboard_error));
    if (requests.close_focused) {
        if (auto focused = document_manager.focused())
            close_tab(*this, *focused);
    }
}

ShortcutTargets Application::shortcut_targets()
{
    return ShortcutTargets {
        .documents = document_manager,
        .editor = editor,
        .caret_commands = caret_commands,
        .pasteboard = *pasteboard,
        .find_bar = find_bar,
        .search_panel = search_panel,
        .tool = active_tool,
        .assistant_open = assistant_visible,
        .assistant_focus_request = assistant_focus_request,
        .comparison = comparison,
    };
}

// Step 14: the queued caret commands on the focused document.
void Application::run_caret_commands()
{
    app::run_caret_commands(caret_commands, document_manager.focused());
}

}
