#include "assistant/ConversationHistory.h"

#include "stdx/Utf8.h"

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

namespace {

// A tool result is never cut below this many bytes; one no longer than that and its marker is
// not cut again.
constexpr size_t kept_result_bytes = 2000;
constexpr size_t cuttable_result_bytes = kept_result_bytes + 100;
constexpr std::string_view cut_marker_end = " to fit the context window]";

}

void ConversationHistory::clear()
{
    messages.clear();
    messages_dropped = 0;
    results_cut = 0;
}

void ConversationHistory::answer_open_calls(std::string_view text)
{
    auto asked = std::find_if(messages.rbegin(), messages.rend(), [](ChatMessage const& message) { return message.role == Role::Assistant && message.tool_calls; });
    if (asked == messages.rend())
        return;
    std::vector<std::string> open;
    for (auto const& call : *asked->tool_calls) {
        bool const answered = std::any_of(messages.rbegin(), asked, [&](ChatMessage const& message) { return message.role == Role::Tool && message.tool_call_id == call.id; });
        if (!answered)
            open.push_back(call.id);
    }
    for (auto& id : open)
        push(ChatMessage { Role::Tool, std::string(text), std::nullopt, std::move(id) });
}

bool ConversationHistory::cut_longest_tool_result()
{
    // Each result is cut once, as far as the budget needs (never below the floor).
    auto const is_cut = [](std::string const& content) { return content.ends_with(cut_marker_end); };
    ChatMessage* longest = nullptr;
    for (auto& message : messages) {
        if (message.role == Role::Tool && message.content && message.content->size() > cuttable_result_bytes && !is_cut(*message.content)
            && (!longest || message.content->size() > longest->content->size()))
            longest = &message;
    }
    if (!longest)
        return false;
    auto& content = *longest->content;
    uint64_t const over = (estimate() - token_budget) * 4 + 4 + (cuttable_result_bytes - kept_result_bytes);
    size_t const wanted = content.size() > over + kept_result_bytes ? static_cast<size_t>(content.size() - over) : kept_result_bytes;
    size_t const kept = stdx::character_boundary(content, wanted);
    auto const cut = content.size() - kept;
    content.resize(kept);
    content += "\n[" + std::to_string(cut) + " bytes of this result were cut" + std::string(cut_marker_end);
    ++results_cut;
    return true;
}

bool ConversationHistory::drop_oldest()
{
    size_t newest_question = messages.size();
    for (size_t i = messages.size(); i-- > 0;) {
        if (messages[i].role == Role::User) {
            newest_question = i;
            break;
        }
    }
    for (size_t i = 0; i + 1 < messages.size(); ++i) {
        if (i == newest_question)
            continue;
        ChatMessage removed = std::move(messages[i]);
        messages.erase(messages.begin() + static_cast<std::ptrdiff_t>(i));
        ++messages_dropped;
        if (removed.tool_calls) {
            messages_dropped += std::erase_if(messages, [&](ChatMessage const& other) {
                return other.tool_call_id && std::any_of(removed.tool_calls->begin(), removed.tool_calls->end(), [&](ToolCall const& call) { return call.id == *other.tool_call_id; });
            });
        }
        return true;
    }
    return false;
}

void ConversationHistory::push(ChatMessage message)
{
    messages.push_back(std::move(message));
    while (estimate() > token_budget && cut_longest_tool_result()) { }
    while (estimate() > token_budget && drop_oldest()) { }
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
