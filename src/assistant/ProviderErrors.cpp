#include "assistant/ProviderErrors.h"

#include "assistant/ChatRequest.h"
#include "assistant/InterfaceText.h"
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

// The full stop of the language a text is written in: the ideographic one for Chinese and
// Japanese, the danda for Hindi, else ".".
std::string_view full_stop_of(std::string_view text)
{
    for (size_t at = 0; at < text.size();) {
        auto decoded = stdx::decode_utf8(text, at);
        if (!decoded)
            break;
        at += decoded->length;
        char32_t const c = decoded->code_point;
        if ((c >= 0x3040 && c <= 0x30FF) || (c >= 0x4E00 && c <= 0x9FFF))
            return "\xE3\x80\x82";
        if (c >= 0x0900 && c <= 0x097F)
            return "\xE0\xA5\xA4";
    }
    return ".";
}

std::string with_message(std::string lead, std::optional<std::string> const& message, std::string_view advice)
{
    std::string_view const full_stop = full_stop_of(lead);
    if (message)
        lead += ": " + *message;
    bool const ended = lead.ends_with('.') || lead.ends_with('!') || lead.ends_with('?') || lead.ends_with("\xE3\x80\x82") || lead.ends_with("\xE0\xA5\xA4");
    if (!ended)
        lead += full_stop;
    if (!advice.empty()) {
        // Chinese and Japanese sentences follow each other without a space.
        if (!lead.ends_with("\xE3\x80\x82"))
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

// Shorter tokens are no keys, and masking them would garble the provider's words.
constexpr size_t shortest_masked_token = 4;

// The text with every copy of the token sent masked: providers repeat a refused key.
std::string without_token(std::string text, std::string_view token)
{
    if (token.size() < shortest_masked_token)
        return text;
    static constexpr std::string_view mask = "********";
    for (size_t at = text.find(token); at != std::string::npos; at = text.find(token, at + mask.size()))
        text.replace(at, token.size(), mask);
    return text;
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

std::string cut_off_text()
{
    return with_message(std::string(interface_text("tools.assistant.provider.cut_off")), std::nullopt, interface_text("tools.assistant.provider.try_later"));
}

namespace {

std::string composed_failure_text(ExchangeFailure const& failure, Provider const& provider)
{
    bool const own_address = !provider.is_relay();
    std::string_view const check_address = interface_text(own_address ? "tools.assistant.provider.check_address_and_network" : "tools.assistant.provider.check_network");
    std::string_view const try_later = interface_text("tools.assistant.provider.try_later");
    switch (failure.kind) {
    case ExchangeFailure::Kind::Request:
        if (failure.message == "invalid token")
            return std::string(interface_text("tools.assistant.provider.invalid_token"));
        return with_message(std::string(interface_text("tools.assistant.provider.request_failed")), one_line(failure.message), {});
    case ExchangeFailure::Kind::Connection: {
        std::string lead(interface_text("tools.assistant.provider.unreachable"));
        if (own_address && !provider.configuration.url.empty())
            lead = std::string(interface_text("tools.assistant.provider.unreachable_at")) + " " + one_line(provider.configuration.url);
        return with_message(std::move(lead), one_line(connection_detail(failure.message)), check_address);
    }
    case ExchangeFailure::Kind::Stream:
        return with_message(std::string(interface_text("tools.assistant.provider.unreadable")), one_line(failure.message), {});
    case ExchangeFailure::Kind::Reported: {
        auto said = one_line(failure.message);
        return with_message(std::string(interface_text("tools.assistant.provider.broke_off")), said.empty() ? std::nullopt : std::optional(said), try_later);
    }
    case ExchangeFailure::Kind::CutOff:
        return cut_off_text();
    case ExchangeFailure::Kind::NoStream:
        return with_message(std::string(interface_text("tools.assistant.provider.unreadable")), one_line(failure.message), own_address ? interface_text("tools.assistant.provider.check_address") : std::string_view());
    case ExchangeFailure::Kind::Status:
        break;
    }
    auto const said = provider_message(failure.body);
    auto const words = " (" + status_words(failure.status) + ")";
    switch (failure.status) {
    case 401:
    case 403:
        return with_message(std::string(interface_text("tools.assistant.provider.token_refused")) + words, said, own_address ? interface_text("tools.assistant.provider.check_token") : std::string_view());
    case 404:
        return with_message(std::string(interface_text("tools.assistant.provider.not_found")) + words, said, own_address ? interface_text("tools.assistant.provider.check_address_and_model") : std::string_view());
    case 429:
        return with_message(std::string(interface_text("tools.assistant.provider.busy")) + words, said, try_later);
    default:
        if (failure.status >= 500)
            return with_message(std::string(interface_text("tools.assistant.provider.failed")) + words, said, try_later);
        return with_message(std::string(interface_text("tools.assistant.provider.request_refused")) + words, said, {});
    }
}

}

std::string failure_text(ExchangeFailure const& failure, Provider const& provider)
{
    std::string const sent = provider.configuration.token.value_or(std::string());
    std::string_view const token = trim_white_space(sent);
    // Masked before the text is cut to length, so that no piece of the token is left.
    ExchangeFailure masked = failure;
    masked.message = without_token(std::move(masked.message), token);
    masked.body = without_token(std::move(masked.body), token);
    return without_token(composed_failure_text(masked, provider), token);
}

}
