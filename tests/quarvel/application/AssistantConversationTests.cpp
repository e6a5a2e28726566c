#include "PumpFixture.h"
#include "support/LoopbackHttpServer.h"

#include <nlohmann/json.hpp>

namespace quarvel::app::test {

namespace {

using quarvel::test::LoopbackHttpServer;
using quarvel::test::StubResponse;

StubResponse calls(std::string id, std::string name, std::string arguments)
{
    StubResponse response;
    response.content_type = "text/event-stream";
    nlohmann::json call { { "index", 0 }, { "id", id }, { "function", { { "name", name }, { "arguments", arguments } } } };
    nlohmann::json chunk { { "choices", { { { "delta", { { "tool_calls", { call } } } } } } } };
    response.pieces = { "data: " + chunk.dump() + "\n\n", "data: [DONE]\n\n" };
    return response;
}

StubResponse answer(std::string text)
{
    StubResponse response;
    response.content_type = "text/event-stream";
    nlohmann::json chunk { { "choices", { { { "delta", { { "content", text } } } } } } };
    response.pieces = { "data: " + chunk.dump() + "\n\n", "data: [DONE]\n\n" };
    return response;
}

}

// A whole conversation through the pump, with no window: the run edits the document, the edit
// undoes in one step and the run's redline opens.
TEST(AssistantConversation, AnEditByTheAssistantLandsAndUndoesInOneStep)
{
    LoopbackHttpServer server(LoopbackHttpServer::scripted({
        calls("c1", "read_document", R"({"document_index":0})"),
        calls("c2", "batch_edit", R"({"document_index":0,"edits":[{"paragraph_id":0,"new_text":"The Agent shall pay promptly."}]})"),
        answer("Changed."),
    }));
    PumpFixture app;
    auto document = app.open("/docs/loan.docx", "The Lender shall pay.");
    assistant::Provider provider;
    provider.kind = assistant::ProviderKind::Custom;
    provider.configuration.url = server.origin() + "/v1/chat/completions";
    auto ends = assistant::start_run(*app.assistant.conversation, "Make the agent pay promptly.", provider, { { "loan.docx", 0, 1, true } });
    ASSERT_TRUE(ends);
    app.assistant.begin_run(std::move(*ends));
    app.pump_until([&] { return !app.assistant.running(); });

    EXPECT_EQ(body_text(document), "The Agent shall pay promptly.");
    ASSERT_FALSE(app.assistant.chat_entries.empty());
    auto const* last = std::get_if<assistant::ChatEntry::Assistant>(&app.assistant.chat_entries.back().value);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->text, "Changed.");
    EXPECT_EQ(server.requests().size(), 3u);
    // user, two calls with their answers, the final answer
    EXPECT_EQ(app.assistant.conversation->history.messages.size(), 6u);
    EXPECT_EQ(redline_count(app.documents), 1u);

    document::undo(*document.write());
    EXPECT_EQ(body_text(document), "The Lender shall pay.");
}

}
