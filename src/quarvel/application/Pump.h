#pragma once

#include "assistant/Agent.h"
#include "assistant/AssistantRun.h"
#include "document/DefinedTerms.h"
#include "document/DocumentManager.h"
#include "document/Editor.h"
#include "quarvel/ComparisonTexts.h"
#include "quarvel/application/RedlineWork.h"
#include "quarvel/application/RunRedlines.h"
#include "quarvel/application/SelfUpdate.h"
#include "quarvel/application/UpdateCheck.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quarvel::app {

// The assistant's state on the interface side, shared with the assistant panel.
struct AssistantState {
    // Both ends exist while a run is going on.
    std::optional<stdx::ChannelReceiver<assistant::AgentEvent>> agent_events;
    std::optional<stdx::ChannelSender<assistant::ContextAnswer>> context_sender;
    std::vector<assistant::ChatEntry> chat_entries;
    std::string streaming_text;
    // The text of an answer that asked for tools, which the run sends once more after the
    // calls: it is in the chat already.
    std::optional<std::string> repeated_text;
    std::vector<assistant::DocumentAction> pending_actions;
    assistant::AgentStatus agent_status;
    std::shared_ptr<assistant::SharedConversation> conversation { std::make_shared<assistant::SharedConversation>() };
    bool context_requested { false };
    // The documents the run edited, each once, in the order of their first edit.
    std::vector<document::DocumentHandle> agent_edited_documents;
    // The document list of the run's last context answer: the indices of the run's actions
    // name these documents, whatever was opened or closed since.
    std::vector<document::DocumentHandle> context_documents;
    // The redline tab of each document that runs edited.
    RunRedlines redlines;

    // Set on cancel and at exit: the run abandons a transfer in progress.
    std::shared_ptr<std::atomic<bool>> run_cancel;

    AssistantState() = default;
    AssistantState(AssistantState const&) = delete;
    AssistantState& operator=(AssistantState const&) = delete;
    // Exit cancels a run still going on.
    ~AssistantState();

    // A new run: keeps the interface's ends of its channels (the previous run's are dropped).
    void begin_run(stdx::ChannelReceiver<assistant::AgentEvent>, stdx::ChannelSender<assistant::ContextAnswer>, std::shared_ptr<std::atomic<bool>> cancel = {});
    void begin_run(assistant::RunEnds);
    // The cancel button: the run gets the cancel message and both ends are dropped. The words
    // already shown stay, marked as cancelled, and the conversation holds them too, with every
    // tool call left open answered as cancelled.
    void cancel_run();
    bool running() const { return context_sender.has_value(); }
    // Both ends dropped: no run is going on.
    void end_run();
};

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
    document::DocumentManager& documents;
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
