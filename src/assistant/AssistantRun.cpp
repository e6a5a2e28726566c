#include "assistant/AssistantRun.h"

#include "assistant/tools/AssistantTools.h"

#include <thread>

namespace quarvel::assistant {

std::optional<RunEnds> start_run(SharedConversation& conversation, std::string_view input, Provider const& selected, std::vector<PromptDocument> const& open_documents, RunOptions const& options)
{
    std::string_view text = trim_white_space(input);
    if (text.empty())
        return std::nullopt;
    Agent agent;
    {
        std::lock_guard guard(conversation.mutex);
        conversation.history.push(ChatMessage { Role::User, std::string(text), std::nullopt, std::nullopt });
        agent.history = conversation.history;
    }
    agent.history.system = ChatMessage { Role::System, system_prompt(open_documents), std::nullopt, std::nullopt };
    auto registry = std::make_shared<ToolRegistry>();
    register_assistant_tools(*registry);
    agent.tools = std::move(registry);
    agent.provider = selected;
    // The token file is read now, on the interface's thread.
    (void)agent.provider.resolve_token();
    auto channels = RunChannels::make();
    agent.events = std::move(channels.events);
    agent.contexts = std::move(channels.context_receiver);
    agent.max_rounds = options.max_rounds;
    agent.max_retries = options.max_retries;
    agent.limits = options.limits;
    agent.sleep = options.sleep;
    RunEnds ends { std::move(channels.event_receiver), std::move(channels.contexts), agent.cancel };
    std::thread(agent_thread_main, std::move(agent)).detach();
    return ends;
}

void cancel_run(stdx::ChannelSender<ContextAnswer> const& contexts, std::atomic<bool>& cancel)
{
    cancel = true;
    (void)contexts.send(std::nullopt);
}

}
