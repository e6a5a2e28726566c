#pragma once

#include "assistant/Agent.h"
#include "assistant/ChatStream.h"
#include "assistant/Provider.h"
#include "platform/HttpClient.h"
#include "stdx/ErrorOr.h"

#include <atomic>
#include <string>
#include <vector>

namespace quarvel::assistant {

class ToolRegistry;

// The request body: keys sorted by bytes, written compactly.
std::string request_body(ConversationHistory const&, ToolRegistry const&, ProviderConfiguration const&);
// The POST of a model call: the body, the relay's query pairs, the bearer token of every other
// provider. A token with a control byte fails with "invalid token", before any header is built.
stdx::ErrorOr<platform::HttpRequest> build_request(Provider&, ConversationHistory const&, ToolRegistry const&);

// "429 Too Many Requests"; a code without a known phrase gives "<unknown status code>".
std::string status_with_reason(long status);

// A failed model call: its message and, when the provider answered, the HTTP status.
struct ExchangeFailure {
    std::string message;
    long status { 0 };

    // The provider is busy or failing for now: 429, 500, 502, 503, 504.
    bool is_retryable() const;
};

struct ExchangeResult {
    std::optional<LlmResponse> response;
    ExchangeFailure failure;
};

// One streamed model call: sends the status Streaming once the provider answered with
// success, and every piece of answer text as it arrives.
ExchangeResult exchange(Provider&, platform::HttpClient&, ConversationHistory const&, ToolRegistry const&, stdx::ChannelSender<AgentEvent> const& events, std::atomic<bool> const* cancel);

}
