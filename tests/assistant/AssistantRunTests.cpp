#include "ToolFixture.h"
#include "assistant/AssistantRun.h"
#include "support/LoopbackHttpServer.h"
#include "support/TemporaryDirectory.h"

#include <nlohmann/json.hpp>

namespace quarvel::assistant {

namespace {

using quarvel::test::LoopbackHttpServer;
using quarvel::test::StubResponse;

StubResponse sse(std::vector<std::string> payloads)
{
    StubResponse response;
    response.content_type = "text/event-stream";
    for (auto& payload : payloads)
        response.pieces.push_back("data: " + payload + "\n\n");
    response.pieces.push_back("data: [DONE]\n\n");
    return response;
}

Provider custom_at(LoopbackHttpServer const& server)
{
    Provider provider;
    provider.kind = ProviderKind::Custom;
    provider.configuration.url = server.origin() + "/v1/chat/completions";
    return provider;
}

// Events until Finished, answering every context request with `context`.
std::vector<AgentEvent> play(RunEnds& ends, ToolContext const& context)
{
    std::vector<AgentEvent> events;
    while (auto event = ends.events.receive()) {
        bool finished = std::holds_alternative<AgentEvent::Finished>(event->value);
        if (std::holds_alternative<AgentEvent::ContextRequest>(event->value))
            (void)ends.contexts.send(context);
        events.push_back(std::move(*event));
        if (finished)
            break;
    }
    return events;
}

}

TEST(AssistantRun, ABlankMessageStartsNothing)
{
    SharedConversation conversation;
    EXPECT_FALSE(start_run(conversation, " \n\t", Provider {}, {}));
    EXPECT_TRUE(conversation.history.messages.empty());
}

TEST(AssistantRun, AMessageRunsAWholeConversationOnItsOwnThread)
{
    LoopbackHttpServer server(LoopbackHttpServer::scripted({
        sse({ R"({"choices":[{"delta":{"tool_calls":[{"index":0,"id":"c1","function":{"name":"list_documents","arguments":"{}"}}]}}]})" }),
        sse({ R"({"choices":[{"delta":{"content":"One document."}}]})" }),
    }));
    quarvel::test::TemporaryDirectory directory("quarvel-run");
    quarvel::test::write_text(directory.path() / "token", "sk-file\n");
    auto provider = custom_at(server);
    provider.set_token_path((directory.path() / "token").string());
    quarvel::assistant::test::ContextBuilder documents;
    documents.add("Lease.docx", quarvel::assistant::test::paragraphs_xml({ "Rent" }), true);

    SharedConversation conversation;
    auto ends = start_run(conversation, "  Which documents are open?\n", provider, { { "Lease.docx", 0, 1, true } });
    ASSERT_TRUE(ends);
    // The token was read before the run started: a change of the file comes too late.
    quarvel::test::write_text(directory.path() / "token", "sk-changed\n");
    auto events = play(*ends, documents.context);
    ASSERT_FALSE(events.empty());
    ASSERT_TRUE(std::holds_alternative<AgentEvent::Finished>(events.back().value));
    std::optional<std::string> tool_output;
    std::optional<std::string> final_text;
    for (auto const& event : events) {
        if (auto const* result = std::get_if<AgentEvent::ToolResult>(&event.value))
            tool_output = result->content;
        if (auto const* final_message = std::get_if<AgentEvent::FinalMessage>(&event.value))
            final_text = final_message->text;
    }
    EXPECT_EQ(tool_output, "- [0] \"Lease.docx\" [ACTIVE]\n");
    EXPECT_EQ(final_text, "One document.");

    // The shared conversation got the trimmed message; the run works on its own copy.
    ASSERT_EQ(conversation.history.messages.size(), 1u);
    EXPECT_EQ(conversation.history.messages[0].content, "Which documents are open?");
    EXPECT_FALSE(conversation.history.system);

    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(*requests[0].header("authorization"), "Bearer sk-file");
    EXPECT_EQ(*requests[1].header("authorization"), "Bearer sk-file");
    auto body = nlohmann::json::parse(requests[0].body);
    ASSERT_EQ(body["messages"].size(), 2u);
    EXPECT_EQ(body["messages"][0]["role"], "system");
    EXPECT_EQ(body["messages"][0]["content"], system_prompt({ { "Lease.docx", 0, 1, true } }));
    EXPECT_EQ(body["messages"][1]["content"], "Which documents are open?");
    EXPECT_EQ(body["tools"][0]["function"]["name"], "list_documents");
    EXPECT_EQ(body["tool_choice"], "auto");
}

TEST(AssistantRun, CancelEndsARunWaitingForItsContext)
{
    LoopbackHttpServer server(LoopbackHttpServer::scripted({
        sse({ R"({"choices":[{"delta":{"tool_calls":[{"index":0,"id":"c1","function":{"name":"list_documents"}}]}}]})" }),
    }));
    SharedConversation conversation;
    auto ends = start_run(conversation, "Go", custom_at(server), {});
    ASSERT_TRUE(ends);
    std::vector<AgentEvent> events;
    while (auto event = ends->events.receive()) {
        if (std::holds_alternative<AgentEvent::ContextRequest>(event->value))
            cancel_run(ends->contexts, *ends->cancel);
        bool finished = std::holds_alternative<AgentEvent::Finished>(event->value);
        events.push_back(std::move(*event));
        if (finished)
            break;
    }
    ASSERT_FALSE(events.empty());
    EXPECT_TRUE(std::holds_alternative<AgentEvent::Finished>(events.back().value));
    for (auto const& event : events)
        EXPECT_FALSE(std::holds_alternative<AgentEvent::ToolResult>(event.value));
}

}
