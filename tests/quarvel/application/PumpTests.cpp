#include "PumpFixture.h"

#include "document/Redline.h"

namespace quarvel::app::test {

using assistant::AgentStatus;
using assistant::ChatEntry;
using assistant::Role;
using assistant::ToolCall;

namespace {

std::string saved(docx::Docx const& model)
{
    auto bytes = model.save_to_bytes();
    EXPECT_FALSE(bytes.is_error());
    return bytes.is_error() ? std::string() : bytes.release_value();
}

std::string assistant_text(ChatEntry const& entry)
{
    auto const* assistant = std::get_if<ChatEntry::Assistant>(&entry.value);
    return assistant ? assistant->text : "(not an assistant entry)";
}

}

TEST(Pump, AFinalMessageAfterDeltasIsOneEntryAndTheStreamingTextEmpties)
{
    PumpFixture app;
    auto agent = app.begin_run();
    agent.send({ AgentEvent::ContentDelta { "Hel" } });
    agent.send({ AgentEvent::ContentDelta { "lo" } });
    app.pump();
    EXPECT_EQ(app.assistant.streaming_text, "Hello");
    EXPECT_TRUE(app.assistant.chat_entries.empty());
    agent.send({ AgentEvent::FinalMessage { "Hello there" } });
    agent.send({ AgentStatus { AgentStatus::Kind::Done, {} } });
    agent.send({ AgentEvent::Finished {} });
    app.pump();
    ASSERT_EQ(app.assistant.chat_entries.size(), 1u);
    EXPECT_EQ(assistant_text(app.assistant.chat_entries[0]), "Hello there");
    EXPECT_EQ(app.assistant.streaming_text, "");
    EXPECT_EQ(app.assistant.agent_status, AgentStatus {});
    EXPECT_FALSE(app.assistant.running());
    auto const& messages = app.assistant.conversation->history.messages;
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], (assistant::ChatMessage { Role::Assistant, "Hello there", std::nullopt, std::nullopt }));
}

TEST(Pump, EventsMirrorIntoChatAndConversationInOrder)
{
    PumpFixture app;
    auto agent = app.begin_run();
    std::vector<ToolCall> calls { { "call-1", "function", "list_documents", "{}" } };
    agent.send({ AgentStatus { AgentStatus::Kind::Streaming, {} } });
    agent.send({ AgentEvent::ContentDelta { "Looking" } });
    agent.send({ AgentEvent::ToolCalls { calls, std::nullopt } });
    agent.send({ AgentStatus { AgentStatus::Kind::Executing, "list_documents" } });
    agent.send({ assistant::Usage { 1, 2, 3 } });
    agent.send(tool_result_with("call-1"));
    agent.send({ AgentEvent::Error { "LLM call failed: 500" } });
    app.pump();
    auto const& entries = app.assistant.chat_entries;
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(assistant_text(entries[0]), "Looking");
    auto const* tool = std::get_if<ChatEntry::Tool>(&entries[1].value);
    ASSERT_TRUE(tool);
    EXPECT_EQ(tool->name, "replace_paragraph");
    EXPECT_EQ(tool->output, "done call-1");
    auto const* error = std::get_if<ChatEntry::Error>(&entries[2].value);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->text, "LLM call failed: 500");
    EXPECT_EQ(app.assistant.streaming_text, "");
    EXPECT_EQ(app.assistant.agent_status, (AgentStatus { AgentStatus::Kind::Executing, "list_documents" }));
    auto const& messages = app.assistant.conversation->history.messages;
    ASSERT_EQ(messages.size(), 2u);
    // Streamed text with tool calls and no content: the message carries no content.
    EXPECT_EQ(messages[0], (assistant::ChatMessage { Role::Assistant, std::nullopt, calls, std::nullopt }));
    EXPECT_EQ(messages[1], (assistant::ChatMessage { Role::Tool, "done call-1", std::nullopt, "call-1" }));
    EXPECT_TRUE(app.assistant.running());
}

TEST(Pump, ConversationPushesKeepToTheBudget)
{
    PumpFixture app;
    app.assistant.conversation->history.token_budget = 10;
    auto agent = app.begin_run();
    agent.send({ AgentEvent::FinalMessage { "first" } });
    agent.send({ AgentEvent::FinalMessage { std::string(40, 'a') } });
    app.pump();
    // The message pushed last stays, alone, even over the budget.
    ASSERT_EQ(app.assistant.conversation->history.messages.size(), 1u);
    EXPECT_EQ(app.assistant.conversation->history.messages[0].content, std::string(40, 'a'));
    EXPECT_EQ(app.assistant.chat_entries.size(), 2u);
}

TEST(Pump, AContextAnswerListsTheOpenDocumentsAndTheFolderInOrder)
{
    PumpFixture app;
    auto b = app.open("/work/b.docx", "beta");
    auto untitled = app.open(std::nullopt, "new");
    auto a = app.open("/work/a.docx", "alpha");
    app.documents.set_shown(a, true);
    // Shown in a pane beside: the active document is the focused one only.
    app.documents.set_shown(b, true);
    app.documents.library.root.path = "/work";
    auto agent = app.begin_run();
    agent.send({ AgentEvent::ContextRequest {} });
    app.pump();
    auto answer = agent.contexts.try_receive();
    ASSERT_TRUE(answer && *answer);
    auto const& context = **answer;
    ASSERT_EQ(context.documents.size(), 3u);
    auto expected = app.documents.unique_documents();
    for (size_t i = 0; i < 3; ++i) {
        auto const& entry = context.documents[i];
        EXPECT_EQ(entry.index, i);
        EXPECT_TRUE(entry.handle == expected[i]);
        auto record = expected[i].read();
        EXPECT_EQ(entry.name, record->file_name);
        EXPECT_EQ(entry.path, record->path);
        EXPECT_EQ(entry.active, expected[i] == a);
    }
    EXPECT_EQ(context.documents[0].name, "a.docx");
    EXPECT_EQ(context.documents[1].name, "b.docx");
    EXPECT_EQ(context.documents[2].name, "untitled.docx");
    EXPECT_EQ(context.documents[2].path, std::nullopt);
    EXPECT_EQ(context.open_folder, "/work");
    (void)b;
    (void)untitled;
}

TEST(Pump, AnEditLandsOnTheDocumentTheAgentSaw)
{
    PumpFixture app;
    auto a = app.open("/docs/a.docx", "alpha");
    auto c = app.open("/docs/c.docx", "gamma");
    auto agent = app.begin_run();
    agent.send({ AgentEvent::ContextRequest {} });
    app.pump();
    auto answer = agent.contexts.try_receive();
    ASSERT_TRUE(answer && *answer);
    ASSERT_EQ((*answer)->documents[1].name, "c.docx");
    // The user opens b.docx, which takes index 1 in a recomputed list.
    auto b = app.open("/docs/b.docx", "beta");
    agent.send(tool_result_with("call-1", edit_action(1, "edited ")));
    app.pump();
    EXPECT_EQ(body_text(c), "edited gamma");
    EXPECT_EQ(body_text(b), "beta");
    EXPECT_EQ(body_text(a), "alpha");
    ASSERT_EQ(app.assistant.agent_edited_documents.size(), 1u);
    EXPECT_TRUE(app.assistant.agent_edited_documents[0] == c);
}

TEST(Pump, AnEditOfADocumentClosedSinceTheContextChangesNothing)
{
    PumpFixture app;
    auto a = app.open("/docs/a.docx", "alpha");
    auto c = app.open("/docs/c.docx", "gamma");
    auto agent = app.begin_run();
    agent.send({ AgentEvent::ContextRequest {} });
    app.pump();
    app.documents.close(c, app::DocumentManager::FocusNext::No);
    agent.send(tool_result_with("call-1", edit_action(1, "edited "), edit_action(7, "past the end ")));
    app.pump();
    EXPECT_EQ(body_text(c), "gamma");
    EXPECT_EQ(body_text(a), "alpha");
    EXPECT_TRUE(app.assistant.agent_edited_documents.empty());
}

TEST(Pump, AnEditOfADocumentChangedSinceTheToolReadItIsDroppedWithAnError)
{
    PumpFixture app;
    auto a = app.open("/docs/a.docx", "alpha");
    auto agent = app.begin_run();
    agent.send({ AgentEvent::ContextRequest {} });
    app.pump();
    ASSERT_EQ(a.read()->change_count(), 0u);
    // The user types while the tool works from the text it read at count 0.
    app.editor.queue_request(a, typing("user "));
    ASSERT_EQ(app.editor.drain(), 1u);
    agent.send(tool_result_with("call-1", edit_action(0, "agent ", 0)));
    app.pump();
    EXPECT_EQ(body_text(a), "user alpha");
    EXPECT_TRUE(app.assistant.agent_edited_documents.empty());
    ASSERT_FALSE(app.assistant.chat_entries.empty());
    auto const* error = std::get_if<assistant::ChatEntry::Error>(&app.assistant.chat_entries.back().value);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->text, "\"a.docx\": The assistant's edit was not applied: the document changed after the assistant read it.");

    // An undo changes the count as well; an edit read at the new count lands.
    document::undo(*a.write());
    uint64_t const now = a.read()->change_count();
    EXPECT_EQ(now, 2u);
    agent.send(tool_result_with("call-2", edit_action(0, "agent ", 1)));
    app.pump();
    EXPECT_EQ(body_text(a), "alpha");
    agent.send(tool_result_with("call-3", edit_action(0, "agent ", now)));
    app.pump();
    EXPECT_EQ(body_text(a), "agent alpha");
}

TEST(Pump, AnEditIndexPastTheEndChangesNothing)
{
    PumpFixture app;
    auto a = app.open("/docs/a.docx", "alpha");
    auto agent = app.begin_run();
    agent.send(tool_result_with("call-1", edit_action(1, "x ")));
    app.pump();
    EXPECT_EQ(body_text(a), "alpha");
    EXPECT_TRUE(app.assistant.agent_edited_documents.empty());
    EXPECT_TRUE(app.assistant.pending_actions.empty());
}

TEST(Pump, SeveralEditsOfARunGiveOneRedlineAgainstTheModelBeforeTheFirst)
{
    PumpFixture app;
    auto a = app.open("/docs/a.docx", "alpha beta");
    auto before = saved(a.read()->docx);
    auto agent = app.begin_run();
    agent.send(tool_result_with("call-1", edit_action(0, "one ")));
    app.pump();
    auto after_first = a.read()->docx.clone();
    agent.send(tool_result_with("call-2", edit_action(0, "two ", 1)));
    agent.send({ AgentEvent::FinalMessage { "Done." } });
    agent.send({ AgentEvent::Finished {} });
    app.pump();
    EXPECT_EQ(body_text(a), "two one alpha beta");
    ASSERT_EQ(redline_count(app.documents), 1u);
    // The redline opened one pane to the right.
    ASSERT_EQ(app.documents.panes.size(), 2u);
    ASSERT_EQ(app.documents.panes[1].tabs.size(), 1u);
    auto redline = app.documents.panes[1].tabs[0];
    auto expected = document::build_redline(*a.read(), *a.read()->history->base());
    auto against_intermediate = document::build_redline(*a.read(), after_first);
    EXPECT_EQ(saved(redline.read()->docx), saved(expected.docx));
    EXPECT_NE(saved(redline.read()->docx), saved(against_intermediate.docx));
    EXPECT_EQ(saved(*a.read()->history->base()), before);
    EXPECT_TRUE(app.assistant.agent_edited_documents.empty());
}

TEST(Pump, ARunsRedlineIsBuiltOnAWorkerAndShownWhenItIsDone)
{
    PumpFixture app;
    std::vector<std::function<void()>> jobs;
    app.redline_work.set_worker([&](std::function<void()> job) { jobs.push_back(std::move(job)); }, {});
    auto a = app.open("/docs/a.docx", "alpha beta");
    auto agent = app.begin_run();
    agent.send(tool_result_with("call", edit_action(0, "one ")));
    agent.send({ AgentEvent::FinalMessage { "Done." } });
    agent.send({ AgentEvent::Finished {} });
    app.pump();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(redline_count(app.documents), 0u) << "nothing shown before the worker is done";
    app.pump();
    EXPECT_EQ(jobs.size(), 1u) << "one redline asked for";
    jobs.front()();
    app.pump();
    ASSERT_EQ(redline_count(app.documents), 1u);
    ASSERT_EQ(app.documents.panes.size(), 2u);
    auto redline = app.documents.panes[1].tabs.at(0);
    EXPECT_EQ(saved(redline.read()->docx), saved(document::build_redline(*a.read(), *a.read()->history->base()).docx));
    EXPECT_TRUE(app.commands.has<command::FocusDocument>());
}

// A second run reuses the document's redline tab; undoing the edits first refreshes it, then,
// once none is left, closes it.
TEST(Pump, RunsOfOneDocumentShareOneRedlineThatFollowsItsUndo)
{
    PumpFixture app;
    auto a = app.open("/docs/a.docx", "alpha beta");
    auto run = [&](std::string text) {
        auto agent = app.begin_run();
        agent.send(tool_result_with("call", edit_action(0, std::move(text), a.read()->change_count())));
        agent.send({ AgentEvent::FinalMessage { "Done." } });
        agent.send({ AgentEvent::Finished {} });
        app.pump();
    };
    run("one ");
    ASSERT_EQ(redline_count(app.documents), 1u);
    auto const redline = app.documents.panes.at(1).tabs.at(0);
    run("two ");
    EXPECT_EQ(body_text(a), "two one alpha beta");
    EXPECT_EQ(redline_count(app.documents), 1u);
    ASSERT_EQ(app.documents.panes.size(), 2u);
    EXPECT_EQ(app.documents.panes[1].tabs, std::vector { redline });
    EXPECT_EQ(saved(redline.read()->docx), saved(document::build_redline(*a.read(), *a.read()->history->base()).docx));

    // One undo: the redline shows what is left once the edits stood still.
    document::undo(*a.write());
    app.pump();
    EXPECT_NE(saved(redline.read()->docx), saved(document::build_redline(*a.read(), *a.read()->history->base()).docx)) << "rebuilt while the edits were not still";
    app.assistant.redlines.keep_current(app.documents, app.redline_work, rendering::monotonic_now() + RunRedlines::settle_time, comparison::BlacklineMode::Off, app.errors);
    app.redline_work.open_built(app.documents, app.commands, app.errors);
    EXPECT_EQ(saved(redline.read()->docx), saved(document::build_redline(*a.read(), *a.read()->history->base()).docx));
    EXPECT_EQ(redline_count(app.documents), 1u);

    // Every edit undone: the redline closes.
    document::undo(*a.write());
    app.pump();
    EXPECT_EQ(redline_count(app.documents), 0u);
    EXPECT_EQ(app.documents.panes.size(), 1u);
}

TEST(Pump, FinishedWithAContextRequestBuildsAndDropsTheContextAndOpensTheRedlines)
{
    PumpFixture app;
    auto a = app.open("/docs/a.docx", "alpha");
    auto agent = app.begin_run();
    agent.send(tool_result_with("call-1", edit_action(0, "x ")));
    agent.send({ AgentEvent::ContextRequest {} });
    agent.send({ AgentEvent::Finished {} });
    app.documents.library.root.path = "/docs";
    app.pump();
    EXPECT_FALSE(agent.contexts.try_receive());
    EXPECT_EQ(redline_count(app.documents), 1u);
}

TEST(Pump, ACancelledRunOpensNoRedlineAndKeepsItsEdits)
{
    PumpFixture app;
    auto a = app.open("/docs/a.docx", "alpha");
    auto agent = app.begin_run();
    agent.send({ AgentEvent::ContentDelta { "partial" } });
    agent.send(tool_result_with("call-1", edit_action(0, "x ")));
    app.pump();
    app.assistant.cancel_run();
    // The run hears the cancel message.
    auto cancel = agent.contexts.try_receive();
    ASSERT_TRUE(cancel);
    EXPECT_FALSE(*cancel);
    app.pump();
    EXPECT_EQ(body_text(a), "x alpha");
    EXPECT_EQ(redline_count(app.documents), 0u);
    EXPECT_TRUE(app.assistant.agent_edited_documents.empty());
    EXPECT_EQ(app.assistant.streaming_text, "");
    // Events of the cancelled run are no longer read.
    EXPECT_TRUE(agent.events.send({ AgentEvent::FinalMessage { "late" } }));
}

// Cancel keeps the words already shown, marked, in the chat and in the conversation; a tool
// call the run did not carry out is answered, so that the next request is one providers take.
TEST(Pump, ACancelKeepsTheWordsShownAndAnswersTheOpenCalls)
{
    PumpFixture app;
    auto agent = app.begin_run();
    std::vector<ToolCall> calls { { "call-1", "function", "list_documents", "{}" }, { "call-2", "function", "read_document", "{}" } };
    agent.send({ AgentEvent::ContentDelta { "Let me look." } });
    agent.send({ AgentEvent::ToolCalls { calls, "Let me look." } });
    // The run sends the text of an answer with calls once more.
    agent.send({ AgentEvent::ContentDelta { "Let me look." } });
    agent.send(tool_result_with("call-1"));
    app.pump();
    agent.send({ AgentEvent::ContentDelta { "The lease runs " } });
    agent.send({ AgentEvent::ContentDelta { "for two" } });
    app.pump();
    EXPECT_EQ(app.assistant.streaming_text, "The lease runs for two");
    app.assistant.cancel_run();

    auto const& entries = app.assistant.chat_entries;
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(assistant_text(entries[0]), "Let me look.");
    EXPECT_TRUE(std::holds_alternative<ChatEntry::Tool>(entries[1].value));
    auto const* stopped = std::get_if<ChatEntry::Assistant>(&entries[2].value);
    ASSERT_TRUE(stopped);
    EXPECT_EQ(stopped->text, "The lease runs for two");
    EXPECT_TRUE(stopped->cancelled);
    EXPECT_FALSE(std::get<ChatEntry::Assistant>(entries[0].value).cancelled);
    EXPECT_EQ(app.assistant.streaming_text, "");

    auto const& messages = app.assistant.conversation->history.messages;
    ASSERT_EQ(messages.size(), 4u);
    EXPECT_EQ(messages[0], (assistant::ChatMessage { Role::Assistant, "Let me look.", calls, std::nullopt }));
    EXPECT_EQ(messages[1].tool_call_id, "call-1");
    EXPECT_EQ(messages[2], (assistant::ChatMessage { Role::Tool, "Cancelled by the user.", std::nullopt, "call-2" }));
    EXPECT_EQ(messages[3], (assistant::ChatMessage { Role::Assistant, "The lease runs for two", std::nullopt, std::nullopt }));
}

// The words that came before a failure stay above its message.
TEST(Pump, AFailureComesAfterTheWordsItInterrupted)
{
    PumpFixture app;
    auto agent = app.begin_run();
    agent.send({ AgentEvent::ContentDelta { "Half of" } });
    agent.send({ AgentEvent::Error { "The provider's answer could not be read: the transfer broke off." } });
    agent.send({ AgentStatus { AgentStatus::Kind::Failed, {} } });
    agent.send({ AgentEvent::Finished {} });
    app.pump();
    auto const& entries = app.assistant.chat_entries;
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(assistant_text(entries[0]), "Half of");
    ASSERT_TRUE(std::holds_alternative<ChatEntry::Error>(entries[1].value));
    EXPECT_FALSE(app.assistant.running());
}

TEST(Pump, AChannelDroppedWithoutFinishedEndsTheRun)
{
    PumpFixture app;
    auto a = app.open("/docs/a.docx", "alpha");
    {
        auto agent = app.begin_run();
        agent.send({ AgentStatus { AgentStatus::Kind::Streaming, {} } });
        agent.send({ AgentEvent::ContentDelta { "half an answer" } });
        agent.send(tool_result_with("call-1", edit_action(0, "x ")));
    }
    app.pump();
    EXPECT_FALSE(app.assistant.running());
    EXPECT_FALSE(app.assistant.agent_events);
    EXPECT_EQ(app.assistant.agent_status, AgentStatus {});
    // The tool's entry, then the streamed text that never became a final message.
    ASSERT_EQ(app.assistant.chat_entries.size(), 2u);
    EXPECT_TRUE(std::holds_alternative<ChatEntry::Tool>(app.assistant.chat_entries[0].value));
    EXPECT_EQ(assistant_text(app.assistant.chat_entries[1]), "half an answer");
    EXPECT_EQ(redline_count(app.documents), 1u);
}

TEST(Pump, CompareAddsOneRedlineToTheRightAndChangesNeitherSide)
{
    PumpFixture app;
    auto a = app.open("/docs/a.docx", "the old text");
    auto b = app.open("/docs/b.docx", "the new text");
    auto a_before = saved(a.read()->docx);
    auto b_before = saved(b.read()->docx);
    auto agent = app.begin_run();
    agent.send(tool_result_with("call-1", DocumentAction { DocumentAction::Compare { 0, 1 } }, DocumentAction { DocumentAction::Compare { 0, 9 } }));
    app.pump();
    EXPECT_EQ(app.documents.unique_documents().size(), 3u);
    ASSERT_EQ(app.documents.panes.size(), 2u);
    auto redline = app.documents.panes[1].tabs.at(0);
    // Named after both sides: another name than the redline of the edits of b.
    EXPECT_EQ(redline.read()->file_name, "redline.a vs b.docx");
    EXPECT_EQ(saved(redline.read()->docx), saved(document::build_redline(*b.read(), a.read()->docx).docx));
    EXPECT_EQ(saved(a.read()->docx), a_before);
    EXPECT_EQ(saved(b.read()->docx), b_before);
    // A document compared with itself takes one lock.
    agent.send(tool_result_with("call-2", DocumentAction { DocumentAction::Compare { 1, 1 } }));
    app.pump();
    EXPECT_EQ(app.documents.unique_documents().size(), 4u);
}

TEST(Pump, ACompareIsBuiltOnAWorkerWhileTheWindowGoesOn)
{
    PumpFixture app;
    std::vector<std::function<void()>> jobs;
    int wakes = 0;
    app.redline_work.set_worker([&](std::function<void()> job) { jobs.push_back(std::move(job)); }, [&] { ++wakes; });
    auto a = app.open("/docs/a.docx", "the old text");
    auto b = app.open("/docs/b.docx", "the new text");
    auto agent = app.begin_run();
    agent.send(tool_result_with("call-1", DocumentAction { DocumentAction::Compare { 0, 1 } }));
    app.pump();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_TRUE(app.redline_work.pending());
    EXPECT_EQ(app.documents.unique_documents().size(), 2u) << "nothing opens before the worker is done";
    // The window goes on: an edit goes in while the redline is built, and stays.
    app.editor.queue_request(b, typing("later "));
    EXPECT_EQ(app.editor.drain(), 1u);
    app.pump();
    EXPECT_EQ(app.documents.unique_documents().size(), 2u);
    jobs.front()();
    EXPECT_EQ(wakes, 1) << "the worker wakes the window";
    app.pump();
    EXPECT_FALSE(app.redline_work.pending());
    ASSERT_EQ(app.documents.panes.size(), 2u);
    auto redline = app.documents.panes[1].tabs.at(0);
    EXPECT_EQ(redline.read()->file_name, "redline.a vs b.docx");
    EXPECT_EQ(body_text(redline), "the oldnew textpowered with Quarvel ") << "the sides as they were when asked, without the later edit";
    EXPECT_EQ(body_text(b), "later the new text");
}

TEST(Pump, CreateDocumentOpensOnlyTheCreatedDocument)
{
    PumpFixture app;
    app.open("/docs/a.docx", "alpha");
    auto agent = app.begin_run();
    DocumentAction::CreateDocument create;
    create.document = std::make_unique<docx::Docx>(cursor::test::make_document(document::test::paragraph_xml("drafted")));
    create.filename = "draft.docx";
    agent.send(tool_result_with("call-1"));
    std::vector<DocumentAction> actions;
    actions.push_back(DocumentAction { std::move(create) });
    agent.send(tool_result("call-2", std::move(actions)));
    app.pump();
    auto open = app.documents.unique_documents();
    ASSERT_EQ(open.size(), 2u);
    auto created = open[0].read()->file_name == "draft.docx" ? open[0] : open[1];
    EXPECT_EQ(created.read()->file_name, "draft.docx");
    EXPECT_TRUE(app.commands.focus_asked(created));
    EXPECT_EQ(body_text(created), "drafted");
}

TEST(Pump, FocusAsksForTheFocusOfADocumentNotActive)
{
    PumpFixture app;
    auto a = app.open("/docs/a.docx", "alpha");
    auto b = app.open("/docs/b.docx", "beta");
    app.documents.set_shown(b, true);
    auto agent = app.begin_run();
    agent.send(tool_result_with("call-1", DocumentAction { DocumentAction::Focus { 0 } }, DocumentAction { DocumentAction::Focus { 1 } }));
    app.pump();
    EXPECT_TRUE(app.commands.focus_asked(a));
    EXPECT_FALSE(app.commands.focus_asked(b));
}

TEST(Pump, TheCaretFormattingStepRunsBetweenTermsAndAgentEvents)
{
    PumpFixture app;
    int refreshed = 0;
    app.state.hooks.refresh_caret_formatting = [&] { ++refreshed; };
    app.pump();
    app.pump();
    EXPECT_EQ(refreshed, 2);
}

TEST(Pump, ClosedDocumentsLeaveTheDefinedTermIndex)
{
    PumpFixture app;
    auto a = app.open("/docs/a.docx", "The \"Borrower\" pays.");
    app.pump();
    ASSERT_TRUE(app.defined_terms.terms_of(a));
    EXPECT_FALSE(app.defined_terms.changed());
    a.write()->annotations = document::Annotations {};
    app.documents.close(a, app::DocumentManager::FocusNext::No);
    auto b = app.open("/docs/b.docx", "text");
    b.write()->annotations = document::Annotations {};
    app.pump();
    EXPECT_FALSE(app.defined_terms.terms_of(a));
    EXPECT_FALSE(app.defined_terms.changed());
    // The open documents' highlights are found again against the new matcher.
    EXPECT_FALSE(b.read()->annotations);
}

// A run played by a thread of its own: each tool call waits for the context answer, as the
// agent does.
TEST(Pump, AScriptedAgentThreadSeesEachActionBeforeItsNextCall)
{
    PumpFixture app;
    auto a = app.open("/docs/a.docx", "alpha");
    auto agent = app.begin_run();
    std::vector<std::string> seen;
    std::thread run([&seen, agent = std::move(agent)]() mutable {
        for (int call = 0; call < 3; ++call) {
            agent.send({ AgentEvent::ToolCalls { { assistant::ToolCall { "call-" + std::to_string(call), "function", "replace_paragraph", "{}" } }, std::nullopt } });
            agent.send({ AgentStatus { AgentStatus::Kind::Executing, "replace_paragraph" } });
            agent.send({ AgentEvent::ContextRequest {} });
            auto context = agent.contexts.receive();
            if (!context || !*context)
                return;
            auto const& document = (*context)->documents.at(0);
            uint64_t read_at = 0;
            {
                auto access = document.handle.read();
                seen.push_back(cursor::elements_text(access->docx.document.body.children));
                read_at = access->change_count();
            }
            agent.send(tool_result_with("call-" + std::to_string(call), edit_action(document.index, std::to_string(call) + " ", read_at)));
        }
        agent.send({ AgentEvent::FinalMessage { "All done." } });
        agent.send({ AgentStatus { AgentStatus::Kind::Done, {} } });
        agent.send({ AgentEvent::Finished {} });
    });
    app.pump_until([&] { return !app.assistant.running(); });
    run.join();
    EXPECT_EQ(seen, (std::vector<std::string> { "alpha", "0 alpha", "1 0 alpha" }));
    EXPECT_EQ(body_text(a), "2 1 0 alpha");
    EXPECT_EQ(redline_count(app.documents), 1u);
    // Three calls with their answers, then the final answer.
    EXPECT_EQ(app.assistant.conversation->history.messages.size(), 7u);
}

}
