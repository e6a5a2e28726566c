#include "assistant/ChatRequest.h"
#include "assistant/tools/AssistantTools.h"
#include "assistant/tools/ToolRegistry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <nlohmann/json.hpp>

namespace quarvel::assistant {

namespace {

ConversationHistory one_question()
{
    ConversationHistory history;
    history.push({ Role::User, "Hi", std::nullopt, std::nullopt });
    return history;
}

Provider outside(std::optional<std::string> token)
{
    Provider provider;
    provider.kind = ProviderKind::OpenAI;
    provider.configuration.url = "https://api.example/v1/chat/completions";
    provider.configuration.token = std::move(token);
    return provider;
}

std::string const* header(platform::HttpRequest const& request, std::string_view name)
{
    for (auto const& h : request.headers) {
        if (h.name == name)
            return &h.value;
    }
    return nullptr;
}

}

TEST(ChatRequest, TheRelayGetsItsQueryAndNoAuthorisation)
{
    ToolRegistry tools;
    Provider relay;
    relay.configuration.url = "https://relay.example/assistant-streaming";
    auto request = build_request(relay, one_question(), tools);
    ASSERT_FALSE(request.is_error());
    EXPECT_EQ(request->url, "https://relay.example/assistant-streaming?id=anonymous");
    EXPECT_EQ(header(*request, "authorization"), nullptr);
    EXPECT_EQ(request->content_type, "application/json");
    EXPECT_EQ(request->method, platform::HttpMethod::Post);

    relay.configuration.url = "https://relay.example/assistant-streaming?v=2";
    relay.configuration.query_parameters.push_back({ "name", "a b&c" });
    EXPECT_EQ(build_request(relay, one_question(), tools)->url, "https://relay.example/assistant-streaming?v=2&id=anonymous&name=a+b%26c");

    auto provider = outside("sk");
    provider.configuration.query_parameters = { { "id", "anonymous" } };
    EXPECT_EQ(build_request(provider, one_question(), tools)->url, "https://api.example/v1/chat/completions");
}

TEST(ChatRequest, TokensAreTrimmedAndCheckedBeforeAHeaderIsBuilt)
{
    ToolRegistry tools;
    struct Case {
        std::optional<std::string> token;
        std::optional<std::string> header;
    };
    Case const cases[] = {
        { std::nullopt, std::nullopt },
        { "sk-1", "Bearer sk-1" },
        { "  sk-2\r\n", "Bearer sk-2" },
        { "", "Bearer " },
        { "a\tb", "Bearer a\tb" },
    };
    for (auto const& c : cases) {
        auto provider = outside(c.token);
        auto request = build_request(provider, one_question(), tools);
        ASSERT_FALSE(request.is_error());
        auto const* value = header(*request, "authorization");
        EXPECT_EQ(value ? std::optional<std::string>(*value) : std::nullopt, c.header);
    }
    for (std::string bad : { std::string("sk\r\nX-Injected: 1"), std::string("sk\x01"), std::string("sk\x7f"), std::string("s\0k", 3) }) {
        auto provider = outside(bad);
        auto request = build_request(provider, one_question(), tools);
        ASSERT_TRUE(request.is_error());
        EXPECT_EQ(request.error().message(), "invalid token");
    }
}

TEST(ChatRequest, TheModelKeyFollowsTheConfiguration)
{
    ToolRegistry tools;
    ProviderConfiguration configuration;
    EXPECT_EQ(request_body(one_question(), tools, configuration), R"({"messages":[{"content":"Hi","role":"user"}],"stream":true})");
    configuration.model = "";
    EXPECT_EQ(request_body(one_question(), tools, configuration), R"({"messages":[{"content":"Hi","role":"user"}],"model":"","stream":true})");
}

// Four roles and every tool the assistant registers, byte for byte. QUARVEL_UPDATE_GOLDEN=1
// writes the file afresh (read it through before committing).
TEST(ChatRequest, TheBodyOfAWholeConversationMatchesItsGoldenFile)
{
    ConversationHistory history;
    history.push({ Role::System, "You are a careful assistant.\nOpen documents:\n- [0] \"lease.docx\"", std::nullopt, std::nullopt });
    history.push({ Role::User, "Replace \"tenant\" with \"lessee\" in \u00a72.", std::nullopt, std::nullopt });
    history.push({ Role::Assistant, std::nullopt, std::vector<ToolCall> { { "call_1", "function", "read_document", R"({"document_index":0})" }, { "call_2", "function", "search_text", R"({"query":"tenant"})" } }, std::nullopt });
    history.push({ Role::Tool, "[0] The tenant pays.\n", std::nullopt, "call_1" });
    history.push({ Role::Tool, "No matches found for \"tenant\".", std::nullopt, "call_2" });
    history.push({ Role::Assistant, "Done.", std::nullopt, std::nullopt });
    ToolRegistry tools;
    register_assistant_tools(tools);
    ASSERT_EQ(tools.tools().size(), 14u);
    ProviderConfiguration configuration;
    configuration.model = "gpt-4o";
    auto body = request_body(history, tools, configuration) + "\n";

    auto const golden = std::filesystem::path(QUARVEL_SOURCE_DIR) / "tests/assistant/data/request-body.json";
    if (std::getenv("QUARVEL_UPDATE_GOLDEN"))
        std::ofstream(golden, std::ios::binary) << body;
    std::ifstream file(golden, std::ios::binary);
    ASSERT_TRUE(file) << golden;
    std::string const expected { std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>() };
    EXPECT_EQ(body, expected);
    // Keys in byte order at every level, written compactly: a dump of the parsed body is the body.
    EXPECT_EQ(nlohmann::json::parse(expected).dump() + "\n", expected);
}

TEST(ChatRequest, PlainHttpGoesToTheLoopbackOnly)
{
    ToolRegistry tools;
    auto client = platform::HttpClient::create({});
    ASSERT_FALSE(client.is_error());
    auto [events, receiver] = stdx::Channel<AgentEvent>::make();
    auto provider = outside("secret-token");
    // A key in the user part or the query never reaches the message.
    provider.configuration.url = "http://me:hunter2@api.example/v1/chat/completions?key=sekrit";
    auto result = exchange(provider, *client, one_question(), tools, events, nullptr);
    ASSERT_FALSE(result.response);
    EXPECT_TRUE(result.failure.message.starts_with("Refused address (HTTPS only): http://api.example")) << result.failure.message;
    EXPECT_EQ(result.failure.message.find("hunter2"), std::string::npos);
    EXPECT_EQ(result.failure.message.find("sekrit"), std::string::npos);
    EXPECT_EQ(result.failure.message.find("secret-token"), std::string::npos);
    EXPECT_EQ(result.failure.status, 0);
}

TEST(ChatRequest, StatusesCarryTheirReasons)
{
    EXPECT_EQ(status_with_reason(429), "429 Too Many Requests");
    EXPECT_EQ(status_with_reason(503), "503 Service Unavailable");
    EXPECT_EQ(status_with_reason(299), "299 <unknown status code>");
}

}
