#include "quarvel/AssistantState.h"

#include <utility>

namespace quarvel::app {

using assistant::AgentEvent;
using assistant::ChatEntry;
using assistant::ChatMessage;
using assistant::Role;

AssistantState::~AssistantState()
{
    if (running())
        cancel_run();
}

void AssistantState::begin_run(stdx::ChannelReceiver<AgentEvent> events, stdx::ChannelSender<assistant::ContextAnswer> contexts, std::shared_ptr<std::atomic<bool>> cancel)
{
    end_run();
    agent_events.emplace(std::move(events));
    context_sender.emplace(std::move(contexts));
    run_cancel = std::move(cancel);
    agent_status = { assistant::AgentStatus::Kind::Thinking, {} };
}

void AssistantState::begin_run(assistant::RunEnds ends)
{
    begin_run(std::move(ends.events), std::move(ends.contexts), std::move(ends.cancel));
}

void AssistantState::cancel_run()
{
    if (context_sender) {
        std::atomic<bool> unused { false };
        assistant::cancel_run(*context_sender, run_cancel ? *run_cancel : unused);
    }
    auto shown = std::exchange(streaming_text, {});
    {
        std::lock_guard guard(conversation->mutex);
        auto& history = conversation->history;
        history.answer_open_calls("Cancelled by the user.");
        if (!shown.empty())
            history.push(ChatMessage { Role::Assistant, shown, std::nullopt, std::nullopt });
    }
    chat_entries.push_back({ ChatEntry::Assistant { std::move(shown), true } });
    agent_status = {};
    end_run();
}

void AssistantState::end_run()
{
    agent_events.reset();
    context_sender.reset();
    run_cancel.reset();
    context_documents.clear();
    repeated_text.reset();
}

}
