#pragma once

#include "assistant/AgentRun.h"
#include "assistant/SystemPrompt.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quarvel::assistant {

// What a run may be given besides its defaults (tests shorten the limits and record sleeps).
struct RunOptions {
    uint64_t max_rounds { 20 };
    uint32_t max_retries { 3 };
    platform::HttpLimits limits { Agent::default_limits() };
    std::function<void(std::chrono::seconds)> sleep;
};

// The interface's ends of a run.
struct RunEnds {
    stdx::ChannelReceiver<AgentEvent> events;
    stdx::ChannelSender<ContextAnswer> contexts;
    std::shared_ptr<std::atomic<bool>> cancel;
};

// The user sends a message: the trimmed input goes into the shared conversation, and a run on
// a thread of its own gets a copy of it with the system message, the registered tools and a
// copy of the provider whose token has been resolved here; its system message lists the open
// documents (system_prompt). Nothing when the input is blank.
std::optional<RunEnds> start_run(SharedConversation&, std::string_view input, Provider const& selected, std::vector<PromptDocument> const& open_documents, RunOptions const& = {});

// The user cancels: the run gets the cancel message and abandons a transfer in progress.
void cancel_run(stdx::ChannelSender<ContextAnswer> const&, std::atomic<bool>& cancel);

}
