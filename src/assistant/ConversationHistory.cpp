#include "assistant/ConversationHistory.h"

#include <algorithm>

namespace quarvel::assistant {

uint64_t ConversationHistory::estimate(ChatMessage const& message)
{
    uint64_t bytes = message.content ? message.content->size() : 0;
    if (message.tool_calls) {
        for (auto const& call : *message.tool_calls)
            bytes += call.name.size() + call.arguments.size();
    }
    return bytes / 4 + 4;
}

uint64_t ConversationHistory::estimate() const
{
    uint64_t total = system ? estimate(*system) : 0;
    for (auto const& message : messages)
        total += estimate(message);
    return total;
}

void ConversationHistory::push(ChatMessage message)
{
    messages.push_back(std::move(message));
    while (!messages.empty() && estimate() > token_budget) {
        ChatMessage removed = std::move(messages.front());
        messages.erase(messages.begin());
        if (!removed.tool_calls)
            continue;
        std::erase_if(messages, [&](ChatMessage const& other) {
            return other.tool_call_id && std::any_of(removed.tool_calls->begin(), removed.tool_calls->end(), [&](ToolCall const& call) { return call.id == *other.tool_call_id; });
        });
    }
}

}
