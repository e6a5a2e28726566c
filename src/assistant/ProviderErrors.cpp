#include "assistant/ProviderErrors.h"

#include "assistant/ChatRequest.h"
#include "assistant/Provider.h"
#include "stdx/Utf8.h"

#include <nlohmann/json.hpp>

namespace quarvel::assistant {

namespace {

std::optional<std::string> text_member(nlohmann::json const& object, char const* name)
{
    auto found = object.find(name);
    if (found == object.end() || !found->is_string() || found->get_ref<std::string const&>().empty())
        return std::nullopt;
    return found->get<std::string>();
}

std::optional<std::string> message_of(nlohmann::json const& value, int depth)
{
    if (depth > 3)
        return std::nullopt;
    if (value.is_array())
        return value.empty() ? std::nullopt : message_of(value.front(), depth + 1);
    if (!value.is_object())
        return std::nullopt;
    if (auto error = value.find("error"); error != value.end()) {
        if (error->is_string() && !error->get_ref<std::string const&>().empty())
            return error->get<std::string>();
        if (auto inner = message_of(*error, depth + 1))
            return inner;
    }
    for (auto const* name : { "message", "detail", "error_description" }) {
        if (auto text = text_member(value, name))
            return text;
    }
    return std::nullopt;
}

std::string with_message(std::string lead, std::optional<std::string> const& message, std::string_view advice)
{
    if (message)
        lead += ": " + *message;
    if (!lead.ends_with('.') && !lead.ends_with('!') && !lead.ends_with('?'))
        lead += '.';
    if (!advice.empty()) {
        lead += ' ';
        lead += advice;
    }
    return lead;
}

std::string status_words(long status)
{
    auto reason = status_reason(status);
    return reason.empty() ? std::to_string(status) : std::to_string(status) + " " + std::string(reason);
}

// The client's message without the prefix it puts before the library's.
std::string_view connection_detail(std::string_view message)
{
    constexpr std::string_view prefix = "HTTP request failed: ";
    if (message.starts_with(prefix))
        message.remove_prefix(prefix.size());
    return message;
}

}

std::string one_line(std::string_view text, size_t longest)
{
    std::string out;
    bool blank = false;
    for (char c : trim_white_space(text)) {
        bool const space = static_cast<unsigned char>(c) < 0x20 || c == ' ';
        if (space && blank)
            continue;
        blank = space;
        out += space ? ' ' : c;
    }
    if (out.size() > longest) {
        out.resize(stdx::character_boundary(out, longest));
        out += "\xe2\x80\xa6";
    }
    return out;
}

std::optional<std::string> provider_message(std::string_view body)
{
    auto trimmed = trim_white_space(body);
    if (trimmed.empty() || !stdx::is_valid_utf8(trimmed))
        return std::nullopt;
    if (trimmed.front() == '{' || trimmed.front() == '[') {
        auto parsed = nlohmann::json::parse(trimmed, nullptr, false);
        if (parsed.is_discarded())
            return std::nullopt;
        auto message = message_of(parsed, 0);
        if (!message)
            return std::nullopt;
        auto line = one_line(*message);
        return line.empty() ? std::nullopt : std::optional(line);
    }
    // A web page says nothing a user could read here.
    if (trimmed.front() == '<')
        return std::nullopt;
    auto line = one_line(trimmed.substr(0, trimmed.find('\n')));
    return line.empty() ? std::nullopt : std::optional(line);
}

std::string failure_text(ExchangeFailure const& failure, Provider const& provider)
{
    bool const own_address = !provider.is_relay();
    std::string_view const check_address = own_address ? "Check the address in Settings and the network connection." : "Check the network connection.";
    switch (failure.kind) {
    case ExchangeFailure::Kind::Request:
        if (failure.message == "invalid token")
            return "The token in Settings holds characters a token cannot have. Check the token in Settings.";
        return with_message("The request to the provider could not be made", one_line(failure.message), {});
    case ExchangeFailure::Kind::Connection: {
        std::string lead = "The provider could not be reached";
        if (own_address && !provider.configuration.url.empty())
            lead += " at " + one_line(provider.configuration.url);
        return with_message(std::move(lead), one_line(connection_detail(failure.message)), check_address);
    }
    case ExchangeFailure::Kind::Stream:
        return with_message("The provider's answer could not be read", one_line(failure.message), {});
    case ExchangeFailure::Kind::Reported: {
        auto said = one_line(failure.message);
        return with_message("The provider broke off its answer", said.empty() ? std::nullopt : std::optional(said), "Try again later.");
    }
    case ExchangeFailure::Kind::NoStream:
        return with_message("The provider's answer could not be read", one_line(failure.message), own_address ? "Check the address in Settings." : std::string_view());
    case ExchangeFailure::Kind::Status:
        break;
    }
    auto const said = provider_message(failure.body);
    auto const words = " (" + status_words(failure.status) + ")";
    switch (failure.status) {
    case 401:
    case 403:
        return with_message("The provider refused the token" + words, said, own_address ? "Check the token in Settings." : std::string_view());
    case 404:
        return with_message("The provider has nothing at this address" + words, said, own_address ? "Check the address and the model in Settings." : std::string_view());
    case 429:
        return with_message("The provider is busy or its limit for this account is reached" + words, said, "Try again later.");
    default:
        if (failure.status >= 500)
            return with_message("The provider failed" + words, said, "Try again later.");
        return with_message("The provider refused the request" + words, said, {});
    }
}

}
