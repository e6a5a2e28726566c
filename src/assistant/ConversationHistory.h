#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quarvel::assistant {

enum class Role : uint8_t {
    System = 0,
    User = 1,
    Assistant = 2,
    Tool = 3,
};

// One tool call the model asked for; the tool message that answers it carries its id.
struct ToolCall {
    std::string id;
    std::string call_type { "function" };
    std::string name;
    // The arguments as a JSON document, kept as text.
    std::string arguments;
    bool operator==(ToolCall const&) const = default;
};

struct ChatMessage {
    Role role { Role::User };
    std::optional<std::string> content;
    std::optional<std::vector<ToolCall>> tool_calls;
    std::optional<std::string> tool_call_id;
    bool operator==(ChatMessage const&) const = default;
};

// The conversation in chat-completions form, kept within a token budget by dropping the
// oldest messages (and with an assistant message, the tool messages answering its calls).
class ConversationHistory {
public:
    static constexpr uint64_t default_token_budget = 100000;

    std::vector<ChatMessage> messages;
    std::optional<ChatMessage> system;
    uint64_t token_budget { default_token_budget };

    // Whole tokens: (content bytes plus the bytes of each call's name and arguments) / 4 + 4.
    static uint64_t estimate(ChatMessage const&);
    uint64_t estimate() const;

    // What trimming took since the conversation began, for the user to be told.
    uint64_t messages_dropped { 0 };
    uint64_t results_cut { 0 };

    // Appends the message, then, while the estimate exceeds the budget, cuts the longest tool
    // results (down to a floor, with a marker saying how much went) and then drops the oldest
    // messages; the newest user message and the pushed one stay. An assistant message goes with
    // the tool messages that answer its calls, and no tool message stays without the assistant
    // message it answers.
    void push(ChatMessage);

    // Forgets everything but the system message.
    void clear();

    // Answers with `text` every tool call of the last assistant message that asked for tools
    // and has no answer yet: a conversation whose calls are left open is refused by providers.
    void answer_open_calls(std::string_view text);

private:
    bool cut_longest_tool_result();
    bool drop_oldest();
};

// The application's one conversation, shared by the interface threads behind its mutex.
struct SharedConversation {
    std::mutex mutex;
    ConversationHistory history;

    void push(ChatMessage message)
    {
        std::lock_guard guard(mutex);
        history.push(std::move(message));
    }
};

}
