#include "assistant/ChatRequest.h"
#include "assistant/tools/ToolRegistry.h"

#include <gtest/gtest.h>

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
