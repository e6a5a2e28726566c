#include "quarvel/Application.h"

#include "platform/Dialogs.h"
#include "platform/InputQueue.h"
#include "quarvel/application/FrameShortcuts.h"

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
    shortcut_frame.text_field_has_keyboard = io.WantTextInput;
    shortcut_frame.canvas_focus = view.canvas_id != 0 && !io.WantTextInput ? CanvasFocus::Yes : CanvasFocus::No;

    auto requests = handle_frame_shortcuts(
        ShortcutTargets {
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
        },
        frame.input, shortcut_frame);

    if (requests.open_new_window)
        open_new_window();
    if (requests.new_document)
        open_focused(document::OpenDocument::blank());
    if (requests.pick_folder && dialogs)
        dialogs->pick_folder([this](std::optional<std::string> folder) {
            if (folder)
                open_folder(std::move(*folder));
        });
    if (requests.show_open_dialog && dialogs)
        dialogs->pick_files({ { "Documents", { "docx", "doc", "pdf" } } }, [files = pending_files](std::vector<std::string> paths) {
            std::lock_guard lock(files->mutex);
            for (auto& path : paths)
                files->files.push_back({ std::move(path), std::nullopt, true });
        });
    if (requests.show_save_as) {
        if (auto focused = document_manager.focused())
            ask_save_as(*focused);
    }
    if (requests.release_canvas_keyboard)
        view.canvas_id = 0;
    if (requests.restart_caret_blink)
        caret_epoch = rendering::monotonic_now();
    if (requests.clipboard_error)
        errors.push_back(std::move(*requests.clipboard_error));
}

// Step 14: the queued caret commands on the focused document.
void Application::run_caret_commands()
{
    app::run_caret_commands(caret_commands, document_manager.focused());
}

}
