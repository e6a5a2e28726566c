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

// The phrase of a status ("Too Many Requests" for 429); empty for a code without a known one.
std::string_view status_reason(long status);
// "429 Too Many Requests"; a code without a known phrase gives "<unknown status code>".
std::string status_with_reason(long status);

// A failed model call: where it failed, its message and, when the provider answered with a
// failure status, that status and the body.
struct ExchangeFailure {
    enum class Kind : uint8_t {
        // The request could not be built (a token that cannot be sent).
        Request,
        // No answer: the address, the connection, a time limit.
        Connection,
        // An answer with a status outside 200..299.
        Status,
        // A success answer whose stream could not be read or reported an error.
        Stream,
        // A success answer that held no chat-completions stream at all (empty, a web page).
        NoStream,
        // The provider broke off its answer with an error of its own (the message is its).
        Reported,
        // The stream of an answer that asks for tools ended before the answer did: the calls
        // may lack something and are not made.
        CutOff,
    };
    Kind kind { Kind::Request };
    std::string message;
    long status { 0 };
    std::string body;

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
