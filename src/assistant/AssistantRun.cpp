#include "assistant/AssistantRun.h"

#include "assistant/tools/AssistantTools.h"

#include <thread>

namespace quarvel::assistant {

std::string system_prompt(std::vector<std::string> const& open_document_names)
{
    std::string text = "You are the assistant of Quarvel, a word processor for legal professionals. You read the open "
                       "documents and the files of the open folder, and you change the open documents with your tools. "
                       "Every change made with an editing tool is applied to the document at once, as one step the user "
                       "can undo; the user does not approve the calls one by one, so make only the changes asked for. "
                       "Read a document before you change it and name paragraphs by the IDs the reading tools show.\n\n";
    if (open_document_names.empty()) {
        text += "No documents are open.";
        return text;
    }
    text += "Open documents:\n";
    for (size_t index = 0; index < open_document_names.size(); ++index) {
        text += "- [";
        text += std::to_string(index);
        text += "] \"";
        text += open_document_names[index];
        text += "\"\n";
    }
    return text;
}

std::optional<RunEnds> start_run(SharedConversation& conversation, std::string_view input, Provider const& selected, std::vector<std::string> const& open_document_names, RunOptions const& options)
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
    agent.history.system = ChatMessage { Role::System, system_prompt(open_document_names), std::nullopt, std::nullopt };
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
