#include "assistant/AgentRun.h"
#include "assistant/tools/ToolRegistry.h"
#include "support/LoopbackHttpServer.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace quarvel::assistant {

namespace {

using quarvel::test::LoopbackHttpServer;
using quarvel::test::StubRequest;
using quarvel::test::StubResponse;

class EchoTool final : public Tool {
public:
    ToolDefinition definition() const override { return { "echo", "Repeats its arguments.", {}, true }; }
    stdx::ErrorOr<ToolOutput> execute(nlohmann::json const& arguments, ToolContext const&) const override
    {
        if (arguments.is_object() && arguments.contains("fail"))
            return stdx::Report("asked to fail");
        return ToolOutput { "echo " + arguments.dump(), {} };
    }
};

std::string chunk(nlohmann::json delta, std::optional<std::string> finish = std::nullopt)
{
    nlohmann::json choice { { "delta", std::move(delta) } };
    if (finish)
        choice["finish_reason"] = *finish;
    return "data: " + nlohmann::json { { "choices", { choice } } }.dump() + "\n\n";
}

StubResponse text_answer(std::vector<std::string> pieces)
{
    StubResponse response;
    response.content_type = "text/event-stream";
    for (auto const& piece : pieces)
        response.pieces.push_back(chunk({ { "content", piece } }));
    response.pieces.push_back("data: [DONE]\n\n");
    return response;
}

struct Call {
    std::string id;
    std::string name;
    std::string arguments;
};

StubResponse tool_answer(std::vector<Call> calls, std::string text = {})
{
    StubResponse response;
    response.content_type = "text/event-stream";
    if (!text.empty())
        response.pieces.push_back(chunk({ { "content", text } }));
    for (size_t i = 0; i < calls.size(); ++i) {
        nlohmann::json call { { "index", i }, { "id", calls[i].id }, { "type", "function" }, { "function", { { "name", calls[i].name }, { "arguments", calls[i].arguments } } } };
        response.pieces.push_back(chunk({ { "tool_calls", { call } } }));
    }
    response.pieces.push_back(chunk(nlohmann::json::object(), "tool_calls"));
    response.pieces.push_back("data: {\"choices\":[],\"usage\":{\"prompt_tokens\":10,\"completion_tokens\":2,\"total_tokens\":12}}\n\ndata: [DONE]\n\n");
    return response;
}

std::string describe(AgentEvent const& event)
{
    return std::visit(
        [](auto const& payload) -> std::string {
            using Payload = std::decay_t<decltype(payload)>;
            if constexpr (std::is_same_v<Payload, AgentEvent::ContentDelta>)
                return "delta " + payload.text;
            else if constexpr (std::is_same_v<Payload, AgentEvent::FinalMessage>)
                return "final " + payload.text;
            else if constexpr (std::is_same_v<Payload, AgentEvent::ToolCalls>)
                return "calls " + std::to_string(payload.tool_calls.size()) + (payload.content ? " " + *payload.content : std::string());
            else if constexpr (std::is_same_v<Payload, AgentEvent::ToolResult>)
                return "result " + payload.name + ": " + payload.content;
            else if constexpr (std::is_same_v<Payload, AgentEvent::ContextRequest>)
                return "context?";
            else if constexpr (std::is_same_v<Payload, Usage>)
                return "usage " + std::to_string(payload.total_tokens);
            else if constexpr (std::is_same_v<Payload, AgentEvent::Finished>)
                return "finished";
            else if constexpr (std::is_same_v<Payload, AgentEvent::Error>)
                return "error " + payload.text;
            else
                return "status " + std::to_string(static_cast<int>(payload.kind)) + (payload.tool.empty() ? std::string() : " " + payload.tool);
        },
        event.value);
}

struct Run {
    std::vector<std::string> events;
    std::vector<std::chrono::seconds> sleeps;
};

// A whole run on this thread against the stub; `contexts` are the interface's answers, given
// in advance (nothing is the cancel message).
Run run_against(LoopbackHttpServer& server, std::vector<ContextAnswer> contexts, uint64_t max_rounds = 20, Provider provider = {})
{
    auto channels = RunChannels::make();
    for (auto& context : contexts)
        (void)channels.contexts.send(std::move(context));
    auto registry = std::make_shared<ToolRegistry>();
    registry->register_tool(std::make_unique<EchoTool>());
    Run run;
    Agent agent;
    agent.events = std::move(channels.events);
    agent.contexts = std::move(channels.context_receiver);
    provider.kind = ProviderKind::Custom;
    provider.configuration.url = server.origin() + "/v1/chat/completions";
    provider.configuration.query_parameters.clear();
    agent.provider = std::move(provider);
    agent.history.push(ChatMessage { Role::User, "Hello", std::nullopt, std::nullopt });
    agent.tools = registry;
    agent.max_rounds = max_rounds;
    agent.limits.low_speed_time = std::chrono::seconds(30);
    agent.sleep = [&](std::chrono::seconds wait) { run.sleeps.push_back(wait); };
    agent_thread_main(std::move(agent));
    while (auto event = channels.event_receiver.try_receive())
        run.events.push_back(describe(*event));
    EXPECT_TRUE(channels.event_receiver.is_disconnected());
    return run;
}

using Seconds = std::vector<std::chrono::seconds>;
using Texts = std::vector<std::string>;

}

TEST(AgentRun, AFinalAnswerStreamsAndFinishes)
{
    LoopbackHttpServer server(LoopbackHttpServer::scripted({ text_answer({ "Hel", "lo" }) }));
    auto run = run_against(server, {});
    EXPECT_EQ(run.events, (Texts { "status 1", "status 2", "delta Hel", "delta lo", "final Hello", "status 4", "finished" }));
    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].target, "/v1/chat/completions");
    EXPECT_EQ(*requests[0].header("content-type"), "application/json");
    auto body = nlohmann::json::parse(requests[0].body);
    EXPECT_EQ(body["messages"], nlohmann::json::parse(R"([{"content":"Hello","role":"user"}])"));
    EXPECT_EQ(body["stream"], true);
}

TEST(AgentRun, BusyAnswersAreRetriedAfterGrowingSleeps)
{
    StubResponse busy { 429, "slow down" };
    LoopbackHttpServer server(LoopbackHttpServer::scripted({ busy, busy, busy, text_answer({ "ok" }) }));
    auto run = run_against(server, {});
    EXPECT_EQ(run.sleeps, (Seconds { std::chrono::seconds(1), std::chrono::seconds(2), std::chrono::seconds(4) }));
    EXPECT_EQ(server.requests().size(), 4u);
    EXPECT_EQ(run.events.back(), "finished");
    EXPECT_EQ(run.events[run.events.size() - 3], "final ok");

    LoopbackHttpServer always_busy(LoopbackHttpServer::scripted({ busy }));
    auto failed = run_against(always_busy, {});
    EXPECT_EQ(failed.sleeps.size(), 3u);
    EXPECT_EQ(always_busy.requests().size(), 4u);
    EXPECT_EQ(failed.events, (Texts { "status 1", "error The provider is busy or its limit for this account is reached (429 Too Many Requests): slow down. Try again later.", "status 5", "finished" }));
}

TEST(AgentRun, OnlyTheStatusDecidesARetry)
{
    struct Case {
        StubResponse answer;
        size_t sleeps;
    };
    Case const cases[] = {
        { { 400, "quota 5000 exceeded; retry 429 503" }, 0 },
        { { 401, "bad key" }, 0 },
        { { 418, "" }, 0 },
        { { 500, "" }, 3 },
        { { 502, "" }, 3 },
        { { 503, "" }, 3 },
        { { 504, "" }, 3 },
        { { 501, "" }, 0 },
    };
    for (auto const& c : cases) {
        LoopbackHttpServer server(LoopbackHttpServer::scripted({ c.answer }));
        auto run = run_against(server, {});
        EXPECT_EQ(run.sleeps.size(), c.sleeps) << c.answer.status;
        EXPECT_EQ(server.requests().size(), c.sleeps + 1) << c.answer.status;
        EXPECT_EQ(run.events.back(), "finished");
    }
    LoopbackHttpServer reasonless(LoopbackHttpServer::scripted({ { 599, "odd" } }));
    EXPECT_EQ(run_against(reasonless, {}).events[1], "error The provider failed (599): odd. Try again later.");
}

TEST(AgentRun, AConnectionFailureIsReportedWithoutRetry)
{
    auto channels = RunChannels::make();
    auto registry = std::make_shared<ToolRegistry>();
    Agent agent;
    agent.events = std::move(channels.events);
    agent.contexts = std::move(channels.context_receiver);
    agent.provider.kind = ProviderKind::OpenAI;
    std::string const address = "http://127.0.0.1:" + std::to_string(LoopbackHttpServer::closed_port()) + "/v1";
    agent.provider.configuration.url = address;
    agent.tools = registry;
    size_t sleeps = 0;
    agent.sleep = [&](std::chrono::seconds) { ++sleeps; };
    agent_thread_main(std::move(agent));
    std::vector<std::string> events;
    while (auto event = channels.event_receiver.try_receive())
        events.push_back(describe(*event));
    EXPECT_EQ(sleeps, 0u);
    ASSERT_EQ(events.size(), 4u);
    // Where it tried, why it failed and what to check, without the client's own prefix.
    EXPECT_TRUE(events[1].starts_with("error The provider could not be reached at " + address + ": ")) << events[1];
    EXPECT_TRUE(events[1].ends_with(". Check the address in Settings and the network connection.")) << events[1];
    EXPECT_EQ(events[1].find("HTTP request failed"), std::string::npos) << events[1];
    EXPECT_EQ(events.back(), "finished");
}

TEST(AgentRun, ToolRoundsFeedTheirResultsBack)
{
    LoopbackHttpServer server(LoopbackHttpServer::scripted({ tool_answer({ { "c1", "echo", R"({"a":1})" } }, "Looking."), text_answer({ "Done." }) }));
    auto run = run_against(server, { ToolContext {} });
    EXPECT_EQ(run.events, (Texts { "status 1", "status 2", "delta Looking.", "usage 12", "calls 1 Looking.", "delta Looking.", "status 3 echo", "context?", "result echo: echo {\"a\":1}", "status 1", "status 2", "delta Done.", "final Done.", "status 4", "finished" }));
    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    auto messages = nlohmann::json::parse(requests[1].body)["messages"];
    EXPECT_EQ(messages, nlohmann::json::parse(R"([{"content":"Hello","role":"user"},
        {"content":"Looking.","role":"assistant","tool_calls":[{"function":{"arguments":"{\"a\":1}","name":"echo"},"id":"c1","type":"function"}]},
        {"content":"echo {\"a\":1}","role":"tool","tool_call_id":"c1"}])"));
}

TEST(AgentRun, BadCallsAnswerTheModelAndTheRunGoesOn)
{
    LoopbackHttpServer server(LoopbackHttpServer::scripted({ tool_answer({ { "a", "nope", "{}" }, { "b", "Echo", "{}" }, { "c", "echo", "{" }, { "d", "echo", "[]" }, { "e", "echo", "2" }, { "f", "echo", R"({"fail":true})" } }), text_answer({ "fine" }) }));
    auto run = run_against(server, std::vector<ContextAnswer>(6, ToolContext {}));
    std::vector<std::string> results;
    for (auto const& event : run.events) {
        if (event.starts_with("result "))
            results.push_back(event);
    }
    ASSERT_EQ(results.size(), 6u);
    EXPECT_EQ(results[0], "result nope: Unknown tool: nope");
    EXPECT_EQ(results[1], "result Echo: Unknown tool: Echo");
    EXPECT_TRUE(results[2].starts_with("result echo: Failed to parse arguments: ")) << results[2];
    EXPECT_EQ(results[3], "result echo: echo []");
    EXPECT_EQ(results[4], "result echo: echo 2");
    EXPECT_EQ(results[5], "result echo: Tool execution error: asked to fail");
    EXPECT_EQ(run.events.back(), "finished");
    EXPECT_EQ(server.requests().size(), 2u);
}

TEST(AgentRun, TheRoundLimitEndsTheRunVisibly)
{
    LoopbackHttpServer server(LoopbackHttpServer::scripted({ tool_answer({ { "x", "echo", "{}" } }) }));
    auto run = run_against(server, std::vector<ContextAnswer>(25, ToolContext {}));
    EXPECT_EQ(server.requests().size(), 20u);
    EXPECT_EQ(std::count(run.events.begin(), run.events.end(), "result echo: echo {}"), 20);
    EXPECT_EQ(std::count(run.events.begin(), run.events.end(), "error Maximum tool-call rounds reached."), 1);
    ASSERT_GE(run.events.size(), 3u);
    EXPECT_EQ(run.events[run.events.size() - 3], "error Maximum tool-call rounds reached.");
    EXPECT_EQ(run.events.back(), "finished");

    LoopbackHttpServer unused(LoopbackHttpServer::scripted({ text_answer({ "never" }) }));
    auto none = run_against(unused, {}, 0);
    EXPECT_EQ(none.events, (Texts { "error Maximum tool-call rounds reached.", "status 5", "finished" }));
    EXPECT_TRUE(unused.requests().empty());
}

TEST(AgentRun, CancelAtTheSecondOfThreeCallsStopsTheRest)
{
    LoopbackHttpServer server(LoopbackHttpServer::scripted({ tool_answer({ { "1", "echo", "{}" }, { "2", "echo", "{}" }, { "3", "echo", "{}" } }) }));
    auto run = run_against(server, { ToolContext {}, std::nullopt, ToolContext {} });
    EXPECT_EQ(std::count(run.events.begin(), run.events.end(), "result echo: echo {}"), 1);
    EXPECT_EQ(std::count(run.events.begin(), run.events.end(), "context?"), 2);
    EXPECT_EQ(run.events.back(), "finished");
    EXPECT_EQ(server.requests().size(), 1u);
}

TEST(AgentRun, AClosedContextChannelEndsTheRun)
{
    LoopbackHttpServer server(LoopbackHttpServer::scripted({ tool_answer({ { "1", "echo", "{}" } }) }));
    auto channels = RunChannels::make();
    auto registry = std::make_shared<ToolRegistry>();
    registry->register_tool(std::make_unique<EchoTool>());
    Agent agent;
    agent.events = std::move(channels.events);
    agent.contexts = std::move(channels.context_receiver);
    agent.provider.kind = ProviderKind::Custom;
    agent.provider.configuration.url = server.origin() + "/v1";
    agent.tools = registry;
    // The interface is gone: neither end of its channels is held any more.
    channels.contexts = {};
    channels.event_receiver = {};
    agent_thread_main(std::move(agent));
    EXPECT_EQ(server.requests().size(), 1u);
}

TEST(AgentRun, AnEmptyAnswerIsAnEmptyFinalMessage)
{
    StubResponse empty;
    empty.pieces = { "data: {\"choices\":[{\"delta\":{},\"finish_reason\":\"stop\"}]}\n\n" };
    LoopbackHttpServer server(LoopbackHttpServer::scripted({ empty }));
    EXPECT_EQ(run_against(server, {}).events, (Texts { "status 1", "status 2", "final ", "status 4", "finished" }));
}

TEST(AgentRun, ToolCallsAnnouncedButNotSentFailTheCall)
{
    StubResponse broken;
    broken.pieces = { "data: {\"choices\":[{\"delta\":{},\"finish_reason\":\"tool_calls\"}]}\n\n" };
    LoopbackHttpServer server(LoopbackHttpServer::scripted({ broken }));
    auto run = run_against(server, {});
    EXPECT_EQ(run.events, (Texts { "status 1", "status 2", "error The provider's answer could not be read: finish_reason is 'tool_calls' but no tool call fragments in stream.", "status 5", "finished" }));
}

TEST(AgentRun, CancellingAbortsATransferInProgress)
{
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    LoopbackHttpServer server([&](StubRequest const&) {
        StubResponse stalled;
        stalled.pieces = { chunk({ { "content", "partial" } }) };
        stalled.stall_after_body = true;
        // The user cancels once the first piece is on its way.
        stalled.before_piece = [&](size_t) { *cancel = true; };
        return stalled;
    });
    auto channels = RunChannels::make();
    Agent agent;
    agent.events = std::move(channels.events);
    agent.contexts = std::move(channels.context_receiver);
    agent.provider.kind = ProviderKind::Custom;
    agent.provider.configuration.url = server.origin() + "/v1";
    agent.tools = std::make_shared<ToolRegistry>();
    agent.limits.low_speed_time = std::chrono::seconds(600);
    agent.cancel = cancel;
    auto started = std::chrono::steady_clock::now();
    agent_thread_main(std::move(agent));
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30));
    std::vector<std::string> events;
    while (auto event = channels.event_receiver.try_receive())
        events.push_back(describe(*event));
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back(), "finished");
}

// A stream that ends in the middle of its last event (the connection closed, the server went)
// is told: a text keeps what came and the chat says it was cut off; calls that came with a cut
// stream are not made. Once the event's line is whole the answer is complete, whatever of the
// end marker follows.
TEST(AgentRun, AnAnswerCutAtAnyByteOfItsLastEventSaysSo)
{
    std::string const cut_off = "error The answer was cut off before its end. Try again later.";
    std::string const text_end = chunk({ { "content", "is two years." } }, "stop");
    std::string const tail = text_end + "data: [DONE]\n\n";
    size_t const line_end = text_end.find('\n');
    for (size_t at = 0; at < tail.size(); ++at) {
        SCOPED_TRACE("text cut after " + std::to_string(at) + " bytes: " + tail.substr(0, at));
        StubResponse answer;
        answer.content_type = "text/event-stream";
        answer.pieces = { chunk({ { "content", "The term " } }) };
        if (at > 0)
            answer.pieces.push_back(tail.substr(0, at));
        LoopbackHttpServer server(LoopbackHttpServer::scripted({ answer }));
        auto const events = run_against(server, {}).events;
        if (at < line_end)
            EXPECT_EQ(events, (Texts { "status 1", "status 2", "delta The term ", "final The term ", cut_off, "status 4", "finished" }));
        else
            EXPECT_EQ(events, (Texts { "status 1", "status 2", "delta The term ", "delta is two years.", "final The term is two years.", "status 4", "finished" }));
    }

    nlohmann::json const call { { "index", 0 }, { "id", "c1" }, { "type", "function" }, { "function", { { "name", "echo" }, { "arguments", R"({"a":1})" } } } };
    std::string const calls_end = chunk(nlohmann::json::object(), "tool_calls");
    size_t const calls_line_end = calls_end.find('\n');
    for (size_t at = 0; at < calls_end.size(); ++at) {
        SCOPED_TRACE("calls cut after " + std::to_string(at) + " bytes: " + calls_end.substr(0, at));
        StubResponse answer;
        answer.content_type = "text/event-stream";
        answer.pieces = { chunk({ { "tool_calls", { call } } }) };
        if (at > 0)
            answer.pieces.push_back(calls_end.substr(0, at));
        LoopbackHttpServer server(LoopbackHttpServer::scripted({ answer, text_answer({ "ok" }) }));
        auto const events = run_against(server, { ToolContext {} }).events;
        if (at < calls_line_end) {
            EXPECT_EQ(events, (Texts { "status 1", "status 2", cut_off, "status 5", "finished" }));
            EXPECT_EQ(server.requests().size(), 1u);
        } else {
            ASSERT_GE(events.size(), 6u);
            EXPECT_EQ(events[3], "status 3 echo");
            EXPECT_EQ(events[5], R"(result echo: echo {"a":1})");
            EXPECT_EQ(events.back(), "finished");
        }
    }
}

}
