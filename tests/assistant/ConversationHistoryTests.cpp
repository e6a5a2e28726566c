#include "assistant/ConversationHistory.h"

#include <gtest/gtest.h>

namespace quarvel::assistant {

namespace {

ChatMessage user(std::string text)
{
    return { Role::User, std::move(text), std::nullopt, std::nullopt };
}

ChatMessage calling(std::vector<std::string> ids)
{
    std::vector<ToolCall> calls;
    for (auto& id : ids)
        calls.push_back({ std::move(id), "function", "read_document", "{}" });
    return { Role::Assistant, std::nullopt, std::move(calls), std::nullopt };
}

ChatMessage answer(std::string id)
{
    return { Role::Tool, "result", std::nullopt, std::move(id) };
}

std::vector<std::string> shape(ConversationHistory const& history)
{
    std::vector<std::string> out;
    for (auto const& message : history.messages) {
        switch (message.role) {
        case Role::User:
            out.push_back("user " + message.content.value_or(""));
            break;
        case Role::Assistant:
            out.push_back(message.tool_calls ? "calls " + std::to_string(message.tool_calls->size()) : "assistant " + message.content.value_or(""));
            break;
        case Role::Tool:
            out.push_back("tool " + message.tool_call_id.value_or(""));
            break;
        case Role::System:
            out.push_back("system");
            break;
        }
    }
    return out;
}

using Shape = std::vector<std::string>;

}

TEST(ConversationHistory, EstimatesCountBytes)
{
    struct Case {
        ChatMessage message;
        uint64_t estimate;
    };
    Case const cases[] = {
        { user("abc"), 4 },
        { user(""), 4 },
        { user("abcdefg"), 5 },
        { user("\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9"), 6 },
        { { Role::Assistant, std::nullopt, std::vector<ToolCall> { { "id-not-counted", "type-not-counted", "list_document", "{}" } }, std::nullopt }, 7 },
        { { Role::Assistant, std::nullopt, std::nullopt, std::nullopt }, 4 },
    };
    for (auto const& c : cases)
        EXPECT_EQ(ConversationHistory::estimate(c.message), c.estimate);
}

TEST(ConversationHistory, TrimmingKeepsTheBudgetAndThePushedMessage)
{
    struct Case {
        char const* what;
        uint64_t budget;
        std::optional<std::string> system;
        std::vector<ChatMessage> pushes;
        Shape expected;
    };
    std::string large(400, 'x');
    std::vector<Case> cases = {
        { "within budget", 100, std::nullopt, { user("a"), user("b") }, { "user a", "user b" } },
        { "oldest goes first", 12, std::nullopt, { user("a"), user("b"), user("c"), user("d") }, { "user b", "user c", "user d" } },
        { "an over-budget message stays alone", 10, std::nullopt, { user("a"), user(large) }, { "user " + large } },
        { "an over-budget system message leaves the newest", 10, large, { user("a"), user("b") }, { "user b" } },
        { "an assistant goes with its tool answers; the question they answer stays", 24, std::nullopt, { user("first"), calling({ "A", "B" }), answer("A"), answer("B"), user("last") }, { "user first", "user last" } },
        { "answers of kept calls stay", 100, std::nullopt, { user("q"), calling({ "A" }), answer("A") }, { "user q", "calls 1", "tool A" } },
        { "a tool message without its call is dropped", 100, std::nullopt, { user("q"), answer("Z"), user("r") }, { "user q", "user r" } },
        { "a tool answer pushed after its call was trimmed goes", 13, std::nullopt, { calling({ "A" }), user("x"), user("y"), answer("A") }, { "user x", "user y" } },
    };
    for (auto const& c : cases) {
        ConversationHistory history;
        history.token_budget = c.budget;
        if (c.system)
            history.system = ChatMessage { Role::System, c.system, std::nullopt, std::nullopt };
        for (auto const& message : c.pushes)
            history.push(message);
        EXPECT_EQ(shape(history), c.expected) << c.what;
        if (history.messages.size() > 1) {
            EXPECT_LE(history.estimate(), c.budget) << c.what;
        }
        EXPECT_EQ(history.system.has_value(), c.system.has_value()) << c.what;
    }
}

TEST(ConversationHistory, AReadingTurnKeepsTheQuestionAndCutsTheLongestResultsFirst)
{
    ConversationHistory history;
    history.token_budget = 20000;
    history.system = ChatMessage { Role::System, std::string(2000, 's'), std::nullopt, std::nullopt };
    history.push(user("What are the notice periods?"));
    // Forty reads of a long agreement in one turn, as the assistant does for a library.
    for (int read = 0; read < 40; ++read) {
        std::string id = "read" + std::to_string(read);
        history.push(calling({ id }));
        history.push(ChatMessage { Role::Tool, std::string(8000, static_cast<char>('a' + read % 26)), std::nullopt, id });
    }
    EXPECT_LE(history.estimate(), history.token_budget);
    ASSERT_FALSE(history.messages.empty());
    EXPECT_EQ(history.messages.front().content, std::optional<std::string>("What are the notice periods?"));
    // The newest result is there, whole or cut with a marker saying so.
    auto const& newest = history.messages.back();
    EXPECT_EQ(newest.tool_call_id, std::optional<std::string>("read39"));
    EXPECT_GT(history.results_cut, 0u);
    bool marked = false;
    for (auto const& message : history.messages) {
        if (message.role == Role::Tool && message.content->size() < 8000)
            marked = marked || message.content->find("bytes of this result were cut to fit the context window") != std::string::npos;
    }
    EXPECT_TRUE(marked);
    // Every kept answer still follows its call.
    for (size_t i = 0; i < history.messages.size(); ++i) {
        if (history.messages[i].role == Role::Tool) {
            ASSERT_GT(i, 0u);
            ASSERT_TRUE(history.messages[i - 1].tool_calls.has_value());
        }
    }
    history.clear();
    EXPECT_EQ(history.messages_dropped, 0u);
    EXPECT_TRUE(history.messages.empty());
}

TEST(ConversationHistory, ACutResultKeepsWholeCharacters)
{
    ConversationHistory history;
    history.token_budget = 800;
    history.push(user("q"));
    history.push(calling({ "A" }));
    std::string accented;
    for (int i = 0; i < 3000; ++i)
        accented += "\xc3\xa9";
    history.push(ChatMessage { Role::Tool, accented, std::nullopt, "A" });
    ASSERT_EQ(history.messages.size(), 3u);
    auto const& content = *history.messages[2].content;
    auto const marker = content.find("\n[");
    ASSERT_NE(marker, std::string::npos);
    EXPECT_EQ(marker % 2, 0u);
    EXPECT_EQ(history.results_cut, 1u);
}

}
