#pragma once

// Streamed chat-completions answers for a stub provider on a loopback port.

#include "support/LoopbackHttpServer.h"

#include <nlohmann/json.hpp>

#include <string>

namespace quarvel::test {

// One tool call, streamed.
inline StubResponse chat_tool_call(std::string id, std::string name, std::string arguments)
{
    StubResponse response;
    response.content_type = "text/event-stream";
    nlohmann::json call { { "index", 0 }, { "id", id }, { "function", { { "name", name }, { "arguments", arguments } } } };
    nlohmann::json chunk { { "choices", { { { "delta", { { "tool_calls", { call } } } } } } } };
    response.pieces = { "data: " + chunk.dump() + "\n\n", "data: [DONE]\n\n" };
    return response;
}

// A final answer, streamed in one piece.
inline StubResponse chat_answer(std::string text)
{
    StubResponse response;
    response.content_type = "text/event-stream";
    nlohmann::json chunk { { "choices", { { { "delta", { { "content", text } } } } } } };
    response.pieces = { "data: " + chunk.dump() + "\n\n", "data: [DONE]\n\n" };
    return response;
}

}
