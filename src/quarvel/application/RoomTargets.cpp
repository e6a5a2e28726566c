#include "quarvel/Application.h"

#include "quarvel/uis/modals/MatterDownload.h"

#include <algorithm>

namespace quarvel::app {

TabTargets Application::tab_targets()
{
    return TabTargets {
        .actions = *this,
        .documents = document_manager,
        .views = document_views,
        .commands = commands,
        .original = original,
        .modified = modified,
    };
}

MenuTargets Application::menu_targets()
{
    return MenuTargets {
        .actions = *this,
        .shortcuts = shortcut_targets(),
        .tabs = tab_targets(),
        .format = { .documents = document_manager, .editor = editor, .modal = furniture.modal, .fonts = layout_context.font_registry },
        .storage = storage,
        .dialogs = dialogs,
        .open_url = open_url,
        .keys = furniture.menu_keys,
        .panels = furniture.panels,
        .errors = messages.errors,
    };
}

PanelTargets Application::panel_targets()
{
    return PanelTargets {
        .actions = *this,
        .tools = tools,
        .documents = document_manager,
        .editor = editor,
        .commands = commands,
        .tabs = tab_targets(),
        .storage = storage,
        .settings = settings,
        .dialogs = dialogs,
        .pasteboard = pasteboard,
        .panels = furniture.panels,
        .layout_context = layout_context,
        .search_panel = search_panel,
        .assistant = background.assistant,
        .errors = messages.errors,
        .wake_window = wake_window,
        .redlines = background.redline_work,
        .blackline = blackline_mode(),
        .frame_started_at = frame_state.started_at,
    };
}

ModalTargets Application::modal_targets()
{
    return ModalTargets {
        .modal = furniture.modal,
        .documents = document_manager,
        .editor = editor,
        .settings = settings,
        .errors = messages.errors,
        .matter_downloads = background.matter_downloads,
        .wake_window = wake_window,
    };
}

StatusView Application::status_view()
{
    std::optional<std::string> download;
    if (background.matter_downloads)
        download = background.matter_downloads->status_text();
    return StatusView {
        .panels = furniture.panels,
        .documents = document_manager,
        .editor = editor,
        .unseen_errors = messages.unseen_errors(),
        .notice = messages.notice,
        .download = std::move(download),
    };
}

}
