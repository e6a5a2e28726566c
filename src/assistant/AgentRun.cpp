#include "assistant/AgentRun.h"

#include "assistant/ChatRequest.h"
#include "assistant/InterfaceText.h"
#include "assistant/ProviderErrors.h"
#include "assistant/tools/ToolRegistry.h"

#include <nlohmann/json.hpp>

#include <exception>
#include <thread>

namespace quarvel::assistant {

namespace {

void send(Agent const& agent, AgentEvent event)
{
    // A closed channel (the interface moved on) discards the event; the run goes on.
    (void)agent.events.send(std::move(event));
}

void send_status(Agent const& agent, AgentStatus::Kind kind, std::string tool = {})
{
    send(agent, AgentEvent { AgentStatus { kind, std::move(tool) } });
}

uint32_t add_wrapping(uint32_t a, uint32_t b)
{
    return static_cast<uint32_t>(static_cast<uint64_t>(a) + b);
}

// The model call with its retries; nothing when it failed for good (already reported).
std::optional<LlmResponse> call_model(Agent& agent)
{
    for (uint32_t attempt = 0;; ++attempt) {
        if (agent.cancel->load())
            return std::nullopt;
        ExchangeResult result = exchange(agent.provider, *agent.client, agent.history, *agent.tools, agent.events, agent.cancel.get());
        if (result.response)
            return std::move(result.response);
        if (agent.cancel->load())
            return std::nullopt;
        if (result.failure.is_retryable() && attempt < agent.max_retries) {
            agent.sleep(std::chrono::seconds(uint64_t(1) << std::min<uint32_t>(attempt, 16)));
            continue;
        }
        send(agent, AgentEvent { AgentEvent::Error { failure_text(result.failure, agent.provider) } });
        send_status(agent, AgentStatus::Kind::Failed);
        return std::nullopt;
    }
}

std::string unreadable_text(size_t pieces)
{
    return std::to_string(pieces) + (pieces == 1 ? " piece" : " pieces") + " of the provider's answer could not be read (not JSON); the answer may be incomplete.";
}

ToolOutput run_tool(Agent const& agent, ToolCall const& call, ToolContext const& context)
{
    Tool const* tool = agent.tools->find(call.name);
    if (!tool)
        return { unknown_tool_text(call.name), {} };
    nlohmann::json arguments;
    try {
        arguments = nlohmann::json::parse(call.arguments);
    } catch (nlohmann::json::exception const& error) {
        return { std::string("Failed to parse arguments: ") + error.what(), {} };
    }
    auto output = tool->execute(arguments, context);
    if (output.is_error())
        return { "Tool execution error: " + output.error().message(), {} };
    return output.release_value();
}

enum class CallOutcome : uint8_t {
    Done,
    Cancelled,
};

CallOutcome carry_out(Agent& agent, ToolCall const& call)
{
    send_status(agent, AgentStatus::Kind::Executing, call.name);
    send(agent, AgentEvent { AgentEvent::ContextRequest {} });
    auto answer = agent.contexts.receive();
    if (!answer || !*answer || agent.cancel->load())
        return CallOutcome::Cancelled;
    ToolOutput output = run_tool(agent, call, **answer);
    agent.history.push(ChatMessage { Role::Tool, output.text, std::nullopt, call.id });
    send(agent, AgentEvent { AgentEvent::ToolResult { call.id, call.name, std::move(output.text), std::move(output.actions) } });
    return CallOutcome::Done;
}

}

std::string unknown_tool_text(std::string_view name)
{
    return "Unknown tool: " + std::string(name);
}

platform::HttpLimits Agent::default_limits()
{
    platform::HttpLimits limits;
    limits.low_speed_bytes = 1;
    limits.low_speed_time = std::chrono::seconds(240);
    // Error bodies are kept up to this size.
    limits.max_body = 64 * 1024;
    // A line holds one chunk: at most the whole answer text, escaped, with its frame.
    limits.max_line = 2 * ChatStream::max_text + 64 * 1024;
    return limits;
}

namespace {

// Ends a run that failed outside the exchange, so the panel shows why and goes idle.
void end_failed(stdx::ChannelSender<AgentEvent>& events, std::string text)
{
    (void)events.send(AgentEvent { AgentEvent::Error { std::move(text) } });
    (void)events.send(AgentEvent { AgentStatus { AgentStatus::Kind::Failed, {} } });
    (void)events.send(AgentEvent { AgentEvent::Finished {} });
}

}

void Agent::start(Agent agent)
{
    auto client = platform::HttpClient::create(agent.limits);
    if (client.is_error()) {
        end_failed(agent.events, std::string(interface_text("tools.assistant.failed")) + ": " + client.error().chain());
        return;
    }
    agent.client.emplace(client.release_value());
    agent.usage = {};
    if (!agent.sleep) {
        auto cancel = agent.cancel;
        agent.sleep = [cancel](std::chrono::seconds wait) {
            auto until = std::chrono::steady_clock::now() + wait;
            while (!cancel->load() && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
        };
    }
    run(agent);
}

void Agent::run(Agent& agent)
{
    for (uint64_t round = 0; round < agent.max_rounds; ++round) {
        send_status(agent, AgentStatus::Kind::Thinking);
        auto response = call_model(agent);
        if (!response) {
            send(agent, AgentEvent { AgentEvent::Finished {} });
            return;
        }
        if (response->usage) {
            agent.usage.prompt_tokens = add_wrapping(agent.usage.prompt_tokens, response->usage->prompt_tokens);
            agent.usage.completion_tokens = add_wrapping(agent.usage.completion_tokens, response->usage->completion_tokens);
            agent.usage.total_tokens = add_wrapping(agent.usage.total_tokens, response->usage->total_tokens);
            send(agent, AgentEvent { agent.usage });
        }
        // What was passed over is said after the answer, not silently dropped.
        auto tell_unreadable = [&] {
            if (response->unreadable_pieces > 0)
                send(agent, AgentEvent { AgentEvent::Error { unreadable_text(response->unreadable_pieces) } });
        };
        if (response->is_text()) {
            agent.history.push(ChatMessage { Role::Assistant, response->text, std::nullopt, std::nullopt });
            send(agent, AgentEvent { AgentEvent::FinalMessage { std::move(response->text) } });
            tell_unreadable();
            if (response->cut_off)
                send(agent, AgentEvent { AgentEvent::Error { cut_off_text() } });
            send_status(agent, AgentStatus::Kind::Done);
            send(agent, AgentEvent { AgentEvent::Finished {} });
            return;
        }
        auto text = response->tool_text();
        agent.history.push(ChatMessage { Role::Assistant, text, response->tool_calls, std::nullopt });
        send(agent, AgentEvent { AgentEvent::ToolCalls { response->tool_calls, text } });
        if (text)
            send(agent, AgentEvent { AgentEvent::ContentDelta { *text } });
        tell_unreadable();
        for (auto const& call : response->tool_calls) {
            if (carry_out(agent, call) == CallOutcome::Cancelled) {
                send(agent, AgentEvent { AgentEvent::Finished {} });
                return;
            }
        }
    }
    send(agent, AgentEvent { AgentEvent::Error { "Maximum tool-call rounds reached." } });
    send_status(agent, AgentStatus::Kind::Failed);
    send(agent, AgentEvent { AgentEvent::Finished {} });
}

void agent_thread_main(Agent agent)
{
    // The channel ends live here, so that a failure below can still be reported.
    auto events = agent.events;
    try {
        Agent::start(std::move(agent));
    } catch (std::exception const& error) {
        end_failed(events, std::string(interface_text("tools.assistant.failed")) + ": " + error.what());
    } catch (...) {
        end_failed(events, std::string(interface_text("tools.assistant.failed")));
    }
}

}
