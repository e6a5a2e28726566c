#include "PumpFixture.h"
#include "document/LoadDocx.h"
#include "support/ChatStubs.h"
#include "support/LoopbackHttpServer.h"
#include "support/TestSupport.h"

#include <nlohmann/json.hpp>

namespace quarvel::app::test {

namespace {

using quarvel::test::LoopbackHttpServer;
using quarvel::test::chat_answer;
using quarvel::test::chat_tool_call;

}

// A whole conversation through the pump, with no window: the run edits the document, the edit
// undoes in one step and the run's redline opens.
TEST(AssistantConversation, AnEditByTheAssistantLandsAndUndoesInOneStep)
{
    LoopbackHttpServer server(LoopbackHttpServer::scripted({
        chat_tool_call("c1", "read_document", R"({"document_index":0})"),
        chat_tool_call("c2", "batch_edit", R"({"document_index":0,"edits":[{"paragraph_id":0,"new_text":"The Agent shall pay promptly."}]})"),
        chat_answer("Changed."),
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

// The same on a real document with comments: the run lists, reads, batch-edits the paragraph
// that holds a comment and asks for a redline; the edit lands, a redline tab opens, and one
// Undo gives the document back as it was.
TEST(AssistantConversation, ARunOnACorpusDocumentWithCommentsEditsComparesAndUndoes)
{
    auto const path = quarvel::test::shared_corpus_file("docx/pandoc/comments.docx");
    // Fixed paths: the document list is ordered by path, whatever folder the corpus is in.
    auto loaded = document::load_docx("/corpus/comments.docx", std::make_shared<std::string const>(quarvel::test::read_file(path)));
    ASSERT_FALSE(loaded.is_error()) << loaded.error().chain();
    auto copy = document::load_docx("/copies/original.docx", std::make_shared<std::string const>(quarvel::test::read_file(path)));
    ASSERT_FALSE(copy.is_error());
    PumpFixture app;
    auto handle = app.documents.add_loaded(loaded.release_value());
    app.documents.add_loaded(copy.release_value());
    app.documents.focus(handle);
    std::vector<std::string> before;
    for (auto& block : handle.read()->plain_text_blocks())
        before.push_back(std::move(block.text));
    ASSERT_FALSE(before.empty());
    ASSERT_TRUE(before[0].starts_with("I want some text to have a comment")) << before[0];
    auto const model_before = handle.read()->docx.clone().save_to_bytes();
    ASSERT_FALSE(model_before.is_error());

    // The "|" stands for the comment reference, which stays where it is.
    std::string const new_text = "I want this text to carry a comment |on it.";
    nlohmann::json const edits { { "document_index", 1 }, { "edits", { { { "paragraph_id", 0 }, { "new_text", new_text } } } } };
    LoopbackHttpServer server(LoopbackHttpServer::scripted({
        chat_tool_call("c1", "list_documents", "{}"),
        chat_tool_call("c2", "read_document", R"({"document_index":1})"),
        chat_tool_call("c3", "batch_edit", edits.dump()),
        chat_tool_call("c4", "compare_documents", R"({"modified_index":1,"original_index":0})"),
        chat_answer("Edited and compared."),
    }));
    assistant::Provider provider;
    provider.kind = assistant::ProviderKind::Custom;
    provider.configuration.url = server.origin() + "/v1/chat/completions";
    auto ends = assistant::start_run(*app.assistant.conversation, "Reword the first paragraph.", provider, { { "comments.docx", 0, 0, false }, { "original.docx", 1, 0, false } });
    ASSERT_TRUE(ends);
    app.assistant.begin_run(std::move(*ends));
    app.pump_until([&] { return !app.assistant.running(); });

    // Every call was answered: the tool messages carry what the tools said.
    EXPECT_EQ(server.requests().size(), 5u);
    auto const& messages = app.assistant.conversation->history.messages;
    ASSERT_EQ(messages.size(), 10u);
    EXPECT_EQ(messages[2].content, "- [0] \"original.docx\"\n- [1] \"comments.docx\" [ACTIVE]\n");
    EXPECT_TRUE(messages[4].content->starts_with("Document: \"comments.docx\"")) << *messages[4].content;
    for (auto const& entry : app.assistant.chat_entries)
        EXPECT_EQ(std::get_if<assistant::ChatEntry::Error>(&entry.value), nullptr);

    std::vector<std::string> after;
    for (auto& block : handle.read()->plain_text_blocks())
        after.push_back(std::move(block.text));
    ASSERT_EQ(after.size(), before.size());
    EXPECT_EQ(after[0], new_text);
    for (size_t i = 1; i < before.size(); ++i)
        EXPECT_EQ(after[i], before[i]) << i;
    EXPECT_EQ(before[0], "I want some text to have a comment |on it.");
    EXPECT_EQ(messages[8].content, "Requested redline comparison: \"original.docx\" (original) vs \"comments.docx\" (modified).");
    // compare_documents and the end of the run each open a redline.
    EXPECT_EQ(redline_count(app.documents), 2u);

    document::undo(*handle.write());
    std::vector<std::string> undone;
    for (auto& block : handle.read()->plain_text_blocks())
        undone.push_back(std::move(block.text));
    EXPECT_EQ(undone, before);
    EXPECT_EQ(handle.read()->docx.save_to_bytes().release_value(), model_before.value());
}

}
