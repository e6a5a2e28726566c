#pragma once

#include "assistant/Agent.h"
#include "assistant/AssistantRun.h"
#include "document/DefinedTerms.h"
#include "quarvel/DocumentManager.h"
#include "document/Editor.h"
#include "quarvel/AssistantState.h"
#include "quarvel/ComparisonTexts.h"
#include "quarvel/RedlineWork.h"
#include "quarvel/application/SelfUpdate.h"
#include "quarvel/application/UpdateCheck.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quarvel::app {

// The update check's cell and what became of its result.
struct UpdateState {
    // Absent when the check was never started (CI set).
    std::shared_ptr<UpdateStatusCell> status;
    bool handled { false };
    // How to install a newer version; absent when this build does not update itself.
    std::optional<SelfUpdateSetup> setup;
    // The installation under way, or waiting for the orderly exit.
    std::unique_ptr<SelfUpdate> installation;
};

// What the pump needs of pieces built elsewhere.
struct PumpHooks {
    // The formatting at the active document's caret (the document view's step).
    std::function<void()> refresh_caret_formatting;
};

// Everything the pump reads and changes, held by the application state.
struct PumpState {
    app::DocumentManager& documents;
    document::Editor& editor;
    document::DefinedTerms& defined_terms;
    ComparisonTexts& comparison;
    // Where the pump asks for a document's focus; it takes the comparison asked for.
    FrameCommands& commands;
    AssistantState& assistant;
    UpdateState& update;
    PumpHooks hooks;
    // Where a redline that failed says why (memory ran out on a hostile document, say).
    std::vector<std::string>* errors { nullptr };
    // The marks of the redlines the pump builds.
    comparison::BlacklineMode blackline { comparison::BlacklineMode::Off };
    // Where the assistant's comparisons are built; none are without it.
    RedlineWork* redlines { nullptr };
};

// Once per frame on the main thread: takes in the update check's result and drives the
// installation, redlines the two texts of the context menu, keeps the defined-term index
// current, refreshes the caret formatting, drains the running agent's events, applies its
// document actions, answers its context request, opens the redlines of a finished run (one tab
// per document, reused) and keeps them in step with later edits. Never waits on another
// thread.
void pump_background(PumpState&);

// The orderly exit: an update the user put off is handed over, without a restart.
void install_update_at_exit(UpdateState&);

}
