#include "assistant/ChatRequest.h"

#include "assistant/tools/ToolRegistry.h"
#include "stdx/Utf8.h"

#include <nlohmann/json.hpp>

namespace quarvel::assistant {

namespace {

using Json = nlohmann::json;

char const* role_name(Role role)
{
    switch (role) {
    case Role::System:
        return "system";
    case Role::User:
        return "user";
    case Role::Assistant:
        return "assistant";
    case Role::Tool:
        return "tool";
    }
    return "user";
}

Json message_to_json(ChatMessage const& message)
{
    Json out = Json::object();
    if (message.content)
        out["content"] = *message.content;
    out["role"] = role_name(message.role);
    if (message.tool_call_id)
        out["tool_call_id"] = *message.tool_call_id;
    if (message.tool_calls) {
        Json calls = Json::array();
        for (auto const& call : *message.tool_calls) {
            Json function = Json::object();
            function["arguments"] = call.arguments;
            function["name"] = call.name;
            Json object = Json::object();
            object["function"] = std::move(function);
            object["id"] = call.id;
            object["type"] = call.call_type;
            calls.push_back(std::move(object));
        }
        out["tool_calls"] = std::move(calls);
    }
    return out;
}

bool is_clean_token(std::string_view token)
{
    for (unsigned char c : token) {
        if ((c < 0x20 && c != '\t') || c == 0x7F)
            return false;
    }
    return true;
}

}

std::string request_body(ConversationHistory const& history, ToolRegistry const& tools, ProviderConfiguration const& configuration)
{
    Json messages = Json::array();
    if (history.system)
        messages.push_back(message_to_json(*history.system));
    for (auto const& message : history.messages)
        messages.push_back(message_to_json(message));
    Json body = Json::object();
    body["messages"] = std::move(messages);
    if (configuration.model)
        body["model"] = *configuration.model;
    body["stream"] = true;
    Json definitions = tools.to_json();
    if (!definitions.empty()) {
        body["tool_choice"] = "auto";
        body["tools"] = std::move(definitions);
    }
    // Text that is not UTF-8 is written with replacement characters rather than failing.
    return body.dump(-1, ' ', false, Json::error_handler_t::replace);
}

stdx::ErrorOr<platform::HttpRequest> build_request(Provider& provider, ConversationHistory const& history, ToolRegistry const& tools)
{
    platform::HttpRequest request;
    request.method = platform::HttpMethod::Post;
    request.content_type = "application/json";
    if (auto token = provider.resolve_token()) {
        std::string_view trimmed = trim_white_space(*token);
        if (!is_clean_token(trimmed))
            return stdx::Report("invalid token");
        request.headers.push_back({ "authorization", "Bearer " + std::string(trimmed) });
    }
    auto const& configuration = provider.configuration;
    if (provider.is_relay()) {
        std::vector<platform::QueryPair> pairs;
        for (auto const& parameter : configuration.query_parameters)
            pairs.push_back({ parameter.key, parameter.value });
        request.url = platform::HttpClient::with_query(configuration.url, pairs);
    } else {
        request.url = configuration.url;
    }
    request.body = request_body(history, tools, configuration);
    return request;
}

std::string_view status_reason(long status)
{
    switch (status) {
#define QUARVEL_HTTP_STATUS(code, text) \
    case code:                          \
        return text;
#include "assistant/HttpStatuses.def"
#undef QUARVEL_HTTP_STATUS
    default:
        return {};
    }
}

std::string status_with_reason(long status)
{
    auto const reason = status_reason(status);
    return std::to_string(status) + " " + std::string(reason.empty() ? "<unknown status code>" : reason);
}

bool ExchangeFailure::is_retryable() const
{
    return status == 429 || status == 500 || status == 502 || status == 503 || status == 504;
}

ExchangeResult exchange(Provider& provider, platform::HttpClient& client, ConversationHistory const& history, ToolRegistry const& tools, stdx::ChannelSender<AgentEvent> const& events, std::atomic<bool> const* cancel)
{
    ExchangeResult result;
    auto request = build_request(provider, history, tools);
    if (request.is_error()) {
        result.failure.kind = ExchangeFailure::Kind::Request;
        result.failure.message = request.error().message();
        return result;
    }
    ChatStream stream([&](std::string_view piece) { events.send(AgentEvent { AgentEvent::ContentDelta { std::string(piece) } }); });
    std::optional<stdx::Report> stream_error;
    bool ended = false;
    bool answered = false;
    platform::HttpLineHandler handler {
        [&](long) {
            answered = true;
            events.send(AgentEvent { AgentStatus { AgentStatus::Kind::Streaming, {} } });
        },
        [&](std::string_view line) {
            if (ended)
                return true;
            auto taken = stream.take_line(line);
            if (taken.is_error()) {
                stream_error = taken.release_error();
                return false;
            }
            ended = !taken.value();
            return true;
        },
    };
    auto answer = client.stream(*request, handler, cancel);
    auto fail = [&](ExchangeFailure::Kind kind, std::string message) {
        result.failure.kind = kind;
        result.failure.message = std::move(message);
    };
    if (stream_error) {
        if (auto const& said = stream.provider_error())
            fail(ExchangeFailure::Kind::Reported, *said);
        else
            fail(ExchangeFailure::Kind::Stream, stream_error->message());
        return result;
    }
    if (answer.is_error()) {
        // A transfer that failed once the provider answered broke off the stream.
        fail(answered ? ExchangeFailure::Kind::Stream : ExchangeFailure::Kind::Connection, answer.error().message());
        return result;
    }
    if (!answer->is_success()) {
        std::string body = stdx::is_valid_utf8(answer->body) ? answer->body : stdx::to_valid_utf8(answer->body);
        fail(ExchangeFailure::Kind::Status, "LLM API returned " + status_with_reason(answer->status) + ": " + body);
        result.failure.status = answer->status;
        result.failure.body = std::move(body);
        return result;
    }
    auto const* content_type = answer->header("content-type");
    auto response = stream.finish(content_type ? std::string_view(*content_type) : std::string_view());
    if (response.is_error()) {
        fail(stream.read_nothing() ? ExchangeFailure::Kind::NoStream : ExchangeFailure::Kind::Stream, response.error().message());
        return result;
    }
    if (response->cut_off && !response->is_text()) {
        fail(ExchangeFailure::Kind::CutOff, {});
        return result;
    }
    result.response = response.release_value();
    return result;
}

}
