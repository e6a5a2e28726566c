/*
 * Tests the assistant panel from its small helpers up to whole conversations. The helpers for
 * trimming, the Enter key, text scale, context gauge and token file are called directly with
 * tables of cases. The fixture tests type into the panel and draw frames, then look at the chat
 * entries, the input box and the stored history, which must agree on whether something was sent. A
 * loopback server plays the provider for the streamed answer; the test of New Chat holds the run's
 * channels itself, so it can speak as a run that was abandoned.
 */
#include "PanelFixture.h"
#include "support/LoopbackHttpServer.h"

#include <nlohmann/json.hpp>
#include <sys/stat.h>

namespace quarvel::app::test {

namespace {

using assistant::AgentEvent;
using assistant::ChatEntry;
using assistant::ChatMessage;
using assistant::Provider;
using assistant::ProviderKind;
using assistant::Role;
using platform::Key;
using platform::Modifiers;
using quarvel::test::LoopbackHttpServer;
using quarvel::test::StubResponse;

// Builds a reply of server-sent events: one "data:" event for each text, ended by a blank line,
// then the [DONE] event that closes the stream.
StubResponse streamed(std::vector<std::string> const& texts)
{
    StubResponse response;
    response.content_type = "text/event-stream";
    for (auto const& text : texts) {
        // nlohmann::json makes an object of a brace list whose elements are all pairs starting
        // with a string, and an array of other lists. So "choices" becomes an array of one object,
        // whose "delta" holds the content.
        nlohmann::json chunk { { "choices", { { { "delta", { { "content", text } } } } } } };
        response.pieces.push_back("data: " + chunk.dump() + "\n\n");
    }
    response.pieces.push_back("data: [DONE]\n\n");
    return response;
}

Provider custom_at(LoopbackHttpServer const& server)
{
    Provider provider;
    provider.kind = ProviderKind::Custom;
    provider.configuration = {};
    provider.configuration.name = "Custom";
    provider.configuration.url = server.origin() + "/v1/chat/completions";
    provider.configuration.model = "test";
    provider.configuration.token = "sk-test";
    return provider;
}

// Gives the last entry if it is of the asked kind, else null. The pointer leads into the vector,
// so it must be used before another entry is added.
template<typename Variant>
Variant const* last_as(std::vector<ChatEntry> const& entries)
{
    // back() on an empty vector is undefined, so this case is answered first.
    if (entries.empty())
        return nullptr;
    return std::get_if<Variant>(&entries.back().value);
}

}

class Assistant : public PanelFixture {
protected:
    // The input box takes the keyboard.
    void focus_input()
    {
        // The command is only queued here; the frames that follow carry it out and give the box
        // the keyboard.
        application->commands.push(app::command::FocusAssistantInput {});
        frames(2);
        // A failed ASSERT leaves this helper but not the test that called it, which goes on with
        // its next line.
        ASSERT_TRUE(application->tools.assistant_panel.input_has_focus);
    }
    void press_enter(Modifiers modifiers = Modifiers::none())
    {
        // The key has to be in the queue before the frame that looks for it is drawn.
        input.push_key_press(Key::Enter, modifiers);
        frame();
    }
};

TEST(AssistantInput, TheMessageLosesItsWhiteSpaceAtBothEnds)
{
    struct Case {
        std::string typed;
        std::string sent;
    };
    // White space here includes the no-break space, the ideographic space and the line separator,
    // written as UTF-8 bytes. A line break inside the text stays, and so does a letter of two
    // bytes at the end. One literal is split before "Clause" because C is a hex digit and would be
    // read as part of the escape.
    Case const cases[] = {
        { "  hello \n", "hello" },
        { "  \n\t ", "" },
        { "", "" },
        { "\xc2\xa0\xe3\x80\x80" "Clause 4\xe2\x80\xa8", "Clause 4" },
        { "two\nlines\n", "two\nlines" },
        { "\xc3\xa4 ", "\xc3\xa4" },
    };
    for (auto const& entry : cases) {
        std::string box = entry.typed;
        EXPECT_EQ(AssistantPanel::take_message(box), entry.sent) << entry.typed;
        // The box itself is cut down to the same text, so blanks alone leave it empty.
        EXPECT_EQ(box, entry.sent);
    }
}

TEST(AssistantInput, EnterSendsUnlessShiftOrAltIsHeld)
{
    struct Case {
        std::vector<platform::KeyPress> presses;
        bool sends;
    };
    // Either Enter key sends, also with the command modifier; Shift and Alt hold it back, and an
    // empty queue sends nothing.
    Case const cases[] = {
        { {}, false },
        { { { Key::Enter, Modifiers::none() } }, true },
        { { { Key::KeypadEnter, Modifiers::none() } }, true },
        { { { Key::Enter, Modifiers::command() } }, true },
        { { { Key::Enter, Modifiers::shift() } }, false },
        { { { Key::Enter, Modifiers::alt() } }, false },
        { { { Key::A, Modifiers::none() } }, false },
    };
    for (auto const& entry : cases) {
        platform::InputQueue queue;
        for (auto const& press : entry.presses)
            queue.push_key_press(press.key, press.modifiers);
        EXPECT_EQ(AssistantPanel::enter_sends(queue), entry.sends);
    }
}

TEST(AssistantInput, TheTextScaleStaysWithinHalfAndThreefold)
{
    // The second argument is a factor, and the product is held between 0.5 and 3: 2.5 * 2 = 5
    // gives 3, and 0.6 * 0.5 = 0.3 gives 0.5.
    EXPECT_FLOAT_EQ(AssistantPanel::scaled(1.0f, 1.5f), 1.5f);
    EXPECT_FLOAT_EQ(AssistantPanel::scaled(2.5f, 2.0f), 3.0f);
    EXPECT_FLOAT_EQ(AssistantPanel::scaled(0.6f, 0.5f), 0.5f);
    // A factor that is zero, negative or infinite leaves the scale as it was, instead of sending
    // it to a bound.
    EXPECT_FLOAT_EQ(AssistantPanel::scaled(1.0f, 0.0f), 1.0f);
    EXPECT_FLOAT_EQ(AssistantPanel::scaled(1.0f, -2.0f), 1.0f);
    EXPECT_FLOAT_EQ(AssistantPanel::scaled(1.0f, std::numeric_limits<float>::infinity()), 1.0f);
    float scale = 1.0f;
    // Steps of 1.1 pass 3 at the twelfth (1.1 to the power 11 is about 2.85, to the power 12 about
    // 3.14); the remaining ones must not move it.
    for (int step = 0; step < 100; ++step)
        scale = AssistantPanel::scaled(scale, 1.1f);
    EXPECT_FLOAT_EQ(scale, 3.0f);
}

// Each message costs bytes / 4 + 4 tokens; the gauge shows from 95.5 per cent of the budget.
TEST(AssistantGauge, HiddenAt95499AndShownAt95500)
{
    assistant::ConversationHistory history;
    // Turns the cost formula round: 95,499 tokens need (95,499 - 4) * 4 = 381,980 bytes. The count
    // must be at least 4, or the unsigned subtraction wraps to a huge length.
    auto message_of = [](uint64_t tokens) { return ChatMessage { Role::User, std::string((tokens - 4) * 4, 'x'), std::nullopt, std::nullopt }; };
    history.messages = { message_of(95'499) };
    EXPECT_EQ(AssistantPanel::context_gauge(history), std::nullopt);
    history.messages = { message_of(95'500) };
    // The shown number is rounded: 95.5 per cent reads 96.
    EXPECT_EQ(AssistantPanel::context_gauge(history), 96u);
    // Costs are summed over the messages: 60,000 + 40,000 fills the budget exactly.
    history.messages = { message_of(60'000), message_of(40'000) };
    EXPECT_EQ(AssistantPanel::context_gauge(history), 100u);
    // With a budget of zero there is no share to work out, so the gauge stays hidden.
    history.token_budget = 0;
    EXPECT_EQ(AssistantPanel::context_gauge(history), std::nullopt);
}

TEST(AssistantGauge, TheUserIsToldWhatTrimmingTook)
{
    assistant::ConversationHistory history;
    history.token_budget = 1000;
    history.push(ChatMessage { Role::User, std::string("Summarise the lease"), std::nullopt, std::nullopt });
    EXPECT_EQ(AssistantPanel::trimming_notice(history), std::nullopt);
    history.push(ChatMessage { Role::Assistant, std::nullopt, std::vector<assistant::ToolCall> { { "A", "function", "read_document", "{}" } }, std::nullopt });
    // This result costs 6000 / 4 + 4 = 1504 tokens, more than the whole budget of 1000, so it has
    // to be shortened. Its "A" ties it to the call pushed just before.
    history.push(ChatMessage { Role::Tool, std::string(6000, 'x'), std::nullopt, "A" });
    EXPECT_EQ(AssistantPanel::trimming_notice(history), std::optional<std::string_view>("Long tool results were shortened to fit the context window"));
    // This message takes 3000 / 4 + 4 = 754 of the 1000 tokens, and older messages have to go.
    // That notice then takes the place of the one about shortened results.
    history.push(ChatMessage { Role::User, std::string(3000, 'y'), std::nullopt, std::nullopt });
    EXPECT_EQ(AssistantPanel::trimming_notice(history), std::optional<std::string_view>("Earlier messages were left out to fit the context window"));
    history.clear();
    EXPECT_EQ(AssistantPanel::trimming_notice(history), std::nullopt);
}

TEST(AssistantToken, OnlyASmallRegularFileGivesTheToken)
{
    quarvel::test::TemporaryDirectory folder("quarvel-token-file");
    auto const small = folder.path() / "token";
    quarvel::test::write_text(small, "  sk-file\n");
    auto const large = folder.path() / "large";
    // One byte over the limit is refused, while the file of exactly the limit below is accepted.
    quarvel::test::write_text(large, std::string(Provider::max_token_file_size + 1, 'k'));
    auto const largest = folder.path() / "largest";
    quarvel::test::write_text(largest, std::string(Provider::max_token_file_size, 'k'));
    auto const pipe = folder.path() / "pipe";
    // Opening a named pipe for reading normally blocks until a writer comes, and none does here: a
    // loader that opened the path without looking at its type would hang.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    auto const binary = folder.path() / "binary";
    // These two bytes are not valid UTF-8.
    quarvel::test::write_text(binary, "\xff\xfe");

    struct Case {
        std::string path;
        bool usable;
    };
    Case const cases[] = {
        { small.string(), true },
        { largest.string(), true },
        { large.string(), false },
        { pipe.string(), false },
        { folder.string(), false },
        { (folder.path() / "missing").string(), false },
        { binary.string(), false },
        { "", false },
    };
    for (auto const& entry : cases) {
        Provider provider;
        provider.kind = ProviderKind::OpenAI;
        provider.configuration = {};
        provider.set_token_path(entry.path);
        // The result is the problem in words, or empty on success; a token must be set in just the
        // cases without a problem.
        auto problem = AssistantPanel::load_token_file(provider);
        EXPECT_EQ(!problem, entry.usable) << entry.path << ": " << problem.value_or("");
        EXPECT_EQ(provider.configuration.token.has_value(), entry.usable) << entry.path;
    }
    Provider provider;
    provider.kind = ProviderKind::OpenAI;
    provider.set_token_path(small.string());
    ASSERT_FALSE(AssistantPanel::load_token_file(provider));
    // The blanks and the newline around the token in the file are gone.
    EXPECT_EQ(provider.configuration.token, "sk-file");
}

TEST_F(Assistant, AnUnusableTokenFileIsAnErrorEntryAndNoRun)
{
    quarvel::test::TemporaryDirectory folder("quarvel-token-dir");
    application->storage.provider.kind = ProviderKind::OpenAI;
    // A folder stands in for the token file, so loading fails before a run can begin.
    application->storage.provider.set_token_path(folder.string());
    focus_input();
    type("Summarise the lease");
    press_enter();
    EXPECT_FALSE(application->background.assistant.running());
    ASSERT_EQ(application->background.assistant.chat_entries.size(), 1u);
    auto const* error = last_as<ChatEntry::Error>(application->background.assistant.chat_entries);
    ASSERT_NE(error, nullptr);
    EXPECT_NE(error->text.find("a folder"), std::string::npos) << error->text;
    // Nothing typed is lost.
    EXPECT_EQ(application->tools.assistant_panel.input, "Summarise the lease");
    // The refused message stays out of the history too, so sending it again does not store it
    // twice.
    EXPECT_TRUE(application->background.assistant.conversation->history.messages.empty());
}

TEST_F(Assistant, BlanksOnlySendNothingAndEmptyTheBox)
{
    focus_input();
    type("   ");
    press_enter();
    EXPECT_TRUE(application->background.assistant.chat_entries.empty());
    EXPECT_FALSE(application->background.assistant.running());
    // Unlike after a failed token file, the box is emptied here, although nothing was sent.
    EXPECT_EQ(application->tools.assistant_panel.input, "");
}

TEST_F(Assistant, ShiftEnterSendsNothing)
{
    focus_input();
    type("hello");
    press_enter(Modifiers::shift());
    EXPECT_TRUE(application->background.assistant.chat_entries.empty());
    EXPECT_FALSE(application->background.assistant.running());
    EXPECT_EQ(application->tools.assistant_panel.input, "hello");
}

// Typed, sent with Enter, streamed back: the answer becomes an entry, and the run's system
// message lists the open document as the active one.
TEST_F(Assistant, AStreamedAnswerBecomesAnEntry)
{
    // The answer comes in two pieces that must be joined into one entry.
    LoopbackHttpServer server(LoopbackHttpServer::scripted({ streamed({ "The lease ", "runs **two** years." }) }));
    application->storage.provider = custom_at(server);
    // The file name holds a line break on purpose: the system message must show it as a space, or
    // the document's list item would fall apart into two lines.
    open_document("/docs/Lease\n2024.docx", "The term is two years.");
    focus_input();
    type("  How long is the term? ");
    press_enter();
    EXPECT_EQ(application->tools.assistant_panel.input, "");
    ASSERT_TRUE(application->background.assistant.running());
    // Looked at before the run is pumped, because the answer's entry would take its place as the
    // last one.
    auto const* user = last_as<ChatEntry::User>(application->background.assistant.chat_entries);
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(user->text, "How long is the term?");

    pump_until([&] { return !application->background.assistant.running(); });
    auto const* answer = last_as<ChatEntry::Assistant>(application->background.assistant.chat_entries);
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer->text, "The lease runs **two** years.");
    // Drawn as Markdown, parsed once however many frames show it.
    frames(3);
    EXPECT_EQ(application->tools.assistant_panel.markdown_cache.size(), 1u);
    EXPECT_EQ(application->tools.assistant_panel.markdown_cache.parses(), 1u);

    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    auto body = nlohmann::json::parse(requests[0].body);
    // The system message comes first in the request and the trimmed question second.
    std::string system = body["messages"][0]["content"];
    EXPECT_NE(system.find("\n- **[0]** `Lease 2024.docx` — 1 paragraphs (active)\n"), std::string::npos) << system;
    EXPECT_EQ(body["messages"][1]["content"], "How long is the term?");
}

// New Chat during a run cancels it: its later answers would otherwise land in the new chat
// and its tool messages break the new history.
TEST_F(Assistant, NewChatDuringARunCancelsIt)
{
    // No provider is involved: the run gets one end of each channel and the test keeps the others,
    // to send late events and to see the cancellation.
    auto channels = assistant::RunChannels::make();
    application->background.assistant.begin_run(std::move(channels.event_receiver), std::move(channels.contexts));
    application->background.assistant.chat_entries.push_back({ ChatEntry::User { "Draft a clause" } });
    application->background.assistant.conversation->push(ChatMessage { Role::User, "Draft a clause", std::nullopt, std::nullopt });
    application->background.assistant.streaming_text = "Here is";

    AssistantPanel::new_chat(application->panel_targets());
    EXPECT_FALSE(application->background.assistant.running());
    EXPECT_TRUE(application->background.assistant.chat_entries.empty());
    EXPECT_TRUE(application->background.assistant.streaming_text.empty());
    EXPECT_TRUE(application->background.assistant.conversation->history.messages.empty());
    // The run was told to stop.
    auto cancel = channels.context_receiver.try_receive();
    ASSERT_TRUE(cancel.has_value());
    EXPECT_FALSE(cancel->has_value());

    // What the abandoned run still sends never arrives.
    (void)channels.events.send(AgentEvent { AgentEvent::ToolResult { "c1", "insert_paragraph", "Inserted.", {} } });
    (void)channels.events.send(AgentEvent { AgentEvent::FinalMessage { "Done." } });
    // A run still attached would have its two events taken up here and turned into entries or
    // messages.
    application->pump_background();
    frame();
    EXPECT_TRUE(application->background.assistant.chat_entries.empty());
    EXPECT_TRUE(application->background.assistant.conversation->history.messages.empty());
}

TEST_F(Assistant, PinchingOverThePanelScalesItsTextWithinBounds)
{
    for (int step = 0; step < 20; ++step) {
        // The pointer at x = 1100 is over the panel. Twenty steps of 1.5 would go far past the
        // upper bound, so the scale has to stop there.
        input.push(platform::InputEvent::zoom(1.5f));
        toolkit.frame({ 1100, 300 }, false, [&] { application->update(context); });
        // The toolkit is driven directly here, so the queue is emptied by hand, lest the same
        // pinch be there for the next frame.
        input.clear();
    }
    EXPECT_FLOAT_EQ(application->tools.assistant_panel.text_scale, AssistantPanel::max_text_scale);
    // Not over the panel: nothing changes.
    input.push(platform::InputEvent::zoom(0.1f));
    // At x = 600 the pointer is beside the panel. Had the pinch counted, 3 * 0.1 = 0.3 would have
    // brought the scale down to the lower bound of 0.5.
    toolkit.frame({ 600, 300 }, false, [&] { application->update(context); });
    input.clear();
    EXPECT_FLOAT_EQ(application->tools.assistant_panel.text_scale, AssistantPanel::max_text_scale);
}

TEST_F(Assistant, TheCloseButtonHidesThePanel)
{
    // The panel must have been laid out before the click; the point is a fixed place in the
    // fixture's window and has to follow if the button moves.
    frames(2);
    click({ 1255, 66 });
    EXPECT_FALSE(application->tools.assistant_visible);
}

}
