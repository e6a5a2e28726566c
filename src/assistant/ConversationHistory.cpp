#include "assistant/ConversationHistory.h"

#include <algorithm>
#include <string_view>
#include <unordered_set>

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
    // The pushed message is never trimmed for size: an over-budget message stays alone.
    while (messages.size() > 1 && estimate() > token_budget) {
        ChatMessage removed = std::move(messages.front());
        messages.erase(messages.begin());
        if (!removed.tool_calls)
            continue;
        std::erase_if(messages, [&](ChatMessage const& other) {
            return other.tool_call_id && std::any_of(removed.tool_calls->begin(), removed.tool_calls->end(), [&](ToolCall const& call) { return call.id == *other.tool_call_id; });
        });
    }
    // A tool message is sent only after the assistant message whose call it answers.
    std::vector<bool> orphan(messages.size(), false);
    bool any_orphan = false;
    std::unordered_set<std::string_view> calls_so_far;
    for (size_t i = 0; i < messages.size(); ++i) {
        auto const& message = messages[i];
        if (message.role == Role::Assistant && message.tool_calls) {
            for (auto const& call : *message.tool_calls)
                calls_so_far.insert(call.id);
        }
        if (message.role == Role::Tool && message.tool_call_id && !calls_so_far.contains(*message.tool_call_id)) {
            orphan[i] = true;
            any_orphan = true;
        }
    }
    if (!any_orphan)
        return;
    std::vector<ChatMessage> kept;
    kept.reserve(messages.size());
    for (size_t i = 0; i < messages.size(); ++i) {
        if (!orphan[i])
            kept.push_back(std::move(messages[i]));
    }
    messages = std::move(kept);
}

}
