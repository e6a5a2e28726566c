#pragma once

#include "assistant/Agent.h"
#include "assistant/Provider.h"
#include "platform/HttpClient.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace quarvel::assistant {

class ToolRegistry;

// The state of one run, moved into its thread, which owns it alone from then on.
struct Agent {
    stdx::ChannelSender<AgentEvent> events;
    stdx::ChannelReceiver<ContextAnswer> contexts;
    // A copy of the selected provider, its token already resolved once.
    Provider provider;
    // A copy of the conversation with the system message set; never written back.
    ConversationHistory history;
    std::shared_ptr<ToolRegistry const> tools;
    std::optional<platform::HttpClient> client;
    uint64_t max_rounds { 20 };
    uint32_t max_retries { 3 };
    Usage usage;

    // The client's limits: 240 s for the status and for each read of the stream.
    platform::HttpLimits limits { default_limits() };
    // The wait before a retry; by default it sleeps, ending early on cancel.
    std::function<void(std::chrono::seconds)> sleep;
    // Set by the interface on cancel and at exit: a transfer in progress is abandoned.
    std::shared_ptr<std::atomic<bool>> cancel { std::make_shared<std::atomic<bool>>(false) };

    static platform::HttpLimits default_limits();

    // Builds the client and runs; without a client the run ends with the channels closed.
    static void start(Agent);
    // The loop: model calls, tool calls, until an answer, a limit, a failure or a cancel.
    static void run(Agent&);
};

// The thread body of a run: nothing escapes it, and every run ends with Finished.
void agent_thread_main(Agent);

// What a tool call gives the model when it cannot be carried out.
std::string unknown_tool_text(std::string_view name);

}
