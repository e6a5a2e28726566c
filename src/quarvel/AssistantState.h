#pragma once

#include "assistant/Agent.h"
#include "assistant/AssistantRun.h"
#include "document/OpenDocument.h"
#include "quarvel/RunRedlines.h"

#include <atomic>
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

}
