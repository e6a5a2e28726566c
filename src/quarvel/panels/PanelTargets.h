#pragma once

#include "comparison/RedlineMarks.h"
#include "quarvel/DocumentManager.h"
#include "document/Editor.h"
#include "platform/PanelLayout.h"
#include "quarvel/Frame.h"
#include "quarvel/storage/SettingsFile.h"
#include "quarvel/storage/Storage.h"
#include "rendering/LayoutContext.h"
#include "quarvel/AssistantState.h"
#include "quarvel/FrameCommands.h"
#include "quarvel/RedlineWork.h"
#include "quarvel/ShortcutTargets.h"
#include "quarvel/ToolPanel.h"
#include "quarvel/WindowActions.h"
#include "quarvel/panels/AssistantPanel.h"
#include "quarvel/panels/LibraryOutline.h"
#include "quarvel/uis/bars/TabMenu.h"
#include "rendering/MonotonicTime.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quarvel::platform {
class Dialogs;
class Pasteboard;
}

namespace quarvel::app {

struct DmsSignInForm;

// The tool panels' own state between frames: one part of the application, changed by the
// panels and by the shortcuts that show them.
// The library panel's rename field, kept between frames.
struct LibraryRename {
    // The document being renamed and the name typed so far.
    std::optional<std::pair<document::DocumentHandle, std::string>> renaming;
    // The field held the keyboard in the last frame it showed: typed keys do not reach the
    // document meanwhile (nor while its focus command waits).
    bool has_focus { false };
    // Why the typed name was refused: shown under the field until the next commit.
    std::optional<std::string> message;

    // The name typed for the document, while it is the one being renamed.
    std::optional<std::string_view> text_for(document::DocumentHandle const& document) const
    {
        if (!renaming || renaming->first != document)
            return std::nullopt;
        return std::string_view(renaming->second);
    }
    // The field closes: nothing typed, no keyboard, no message.
    void end()
    {
        renaming.reset();
        message.reset();
        has_focus = false;
    }
};

struct ToolPanelState {
    // The chosen tool tab; none hides the tool panel.
    std::optional<ToolPanel> active_tool { ToolPanel::Library };
    bool assistant_visible { true };
    // The assistant chat panel: the provider the next run takes, the input box, the text scale.
    AssistantPanel assistant_panel;
    // The provider rows changed the settings since the file was last written; written once
    // their field gives up the keyboard (flush_provider_settings), or at exit.
    bool settings_unsaved { false };
    bool provider_field_focused { false };
    bool provider_rows_drawn { false };
    // The Settings panel's document-management sign-in (panels/DmsSignIn.h).
    std::shared_ptr<DmsSignInForm> dms_sign_in;
    LibraryRename library_rename;
    // The library's rows and which of its folders are closed.
    LibraryOutline library_outline;
};

// What the tool panels (library, Searcher, Redliner, settings, assistant) reach, built by the
// application for each frame: references to its parts, never the application itself.
struct PanelTargets {
    // What the panels ask the application to do (open, ask before closing, store the panes).
    WindowActions& actions;
    ToolPanelState& tools;
    app::DocumentManager& documents;
    document::Editor& editor;
    FrameCommands& commands;
    // The tab menus the library and the Redliner show, and the comparison's sides.
    TabTargets tabs;
    Storage& storage;
    SettingsFile& settings;
    platform::Dialogs& dialogs;
    platform::Pasteboard& pasteboard;
    platform::PanelLayout& panels;
    rendering::LayoutContext& layout_context;
    // The Searcher's query and results.
    SearchBar& search_panel;
    // The assistant's run, chat and conversation, shared with the pump.
    AssistantState& assistant;
    // Failures, for the status bar.
    std::vector<std::string>& errors;
    // Wakes the window from a worker (the assistant's run).
    std::function<void()> const& wake_window;
    // Where the redlines the panels ask for are built, off the window's thread.
    RedlineWork& redlines;
    // The marks of the redlines the panels build.
    comparison::BlacklineMode blackline;
    rendering::MonotonicTime frame_started_at;
};

}
