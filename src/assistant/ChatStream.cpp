#include "assistant/ChatStream.h"

#include "assistant/Provider.h"
#include "stdx/Utf8.h"

#include <nlohmann/json.hpp>

namespace quarvel::assistant {

namespace {

using Json = nlohmann::json;

Json const* member(Json const& object, char const* key)
{
    if (!object.is_object())
        return nullptr;
    auto found = object.find(key);
    return found == object.end() ? nullptr : &*found;
}

std::string const* string_member(Json const& object, char const* key)
{
    Json const* value = member(object, key);
    return value && value->is_string() ? &value->get_ref<std::string const&>() : nullptr;
}

uint32_t count_member(Json const& usage, char const* key)
{
    Json const* value = member(usage, key);
    if (!value || !value->is_number_unsigned())
        return 0;
    return static_cast<uint32_t>(value->get<uint64_t>());
}

}

std::optional<Usage> parse_usage(Json const& chunk)
{
    Json const* usage = member(chunk, "usage");
    if (!usage)
        return std::nullopt;
    return Usage { count_member(*usage, "prompt_tokens"), count_member(*usage, "completion_tokens"), count_member(*usage, "total_tokens") };
}

ChatStream::ChatStream(std::function<void(std::string_view)> on_text)
    : m_on_text(std::move(on_text))
{
}

stdx::ErrorOr<void> ChatStream::append_limited(std::string& to, std::string const& piece)
{
    if (piece.size() > max_text - to.size())
        return stdx::Report("the answer is longer than " + std::to_string(max_text) + " bytes");
    to += piece;
    return {};
}

stdx::ErrorOr<bool> ChatStream::take_line(std::string_view line)
{
    if (!stdx::is_valid_utf8(line))
        return stdx::Report("stream did not contain valid UTF-8");
    if (line.empty() || line.front() == ':')
        return true;
    std::string_view payload;
    if (line.starts_with("data: "))
        payload = line.substr(6);
    else if (line.starts_with("data:"))
        payload = line.substr(5);
    else
        return true;
    payload = trim_white_space(payload);
    if (payload == "[DONE]")
        return false;
    Json chunk = Json::parse(payload.begin(), payload.end(), nullptr, false);
    if (chunk.is_discarded())
        return true;
    if (auto taken = take_chunk(chunk); taken.is_error())
        return taken.release_error();
    return true;
}

stdx::ErrorOr<void> ChatStream::take_chunk(Json const& chunk)
{
    Json const* choices = member(chunk, "choices");
    if (choices && choices->is_array() && !choices->empty())
        return take_choice_chunk(choices->front());
    if (auto usage = parse_usage(chunk))
        m_usage = usage;
    return {};
}

stdx::ErrorOr<void> ChatStream::take_choice_chunk(Json const& choice)
{
    if (auto const* reason = string_member(choice, "finish_reason"))
        m_finish_reason = *reason;
    Json const* delta = member(choice, "delta");
    if (!delta)
        return {};
    if (auto const* content = string_member(*delta, "content"); content && !content->empty()) {
        if (auto appended = append_limited(m_content, *content); appended.is_error())
            return appended;
        m_on_text(*content);
    }
    Json const* calls = member(*delta, "tool_calls");
    if (!calls || !calls->is_array())
        return {};
    for (auto const& call : *calls) {
        size_t index = 0;
        if (Json const* given = member(call, "index"); given && given->is_number_unsigned()) {
            uint64_t wanted = given->get<uint64_t>();
            if (wanted >= max_tool_calls)
                return stdx::Report("tool call index " + std::to_string(wanted) + " is out of range");
            index = static_cast<size_t>(wanted);
        }
        if (m_fragments.size() <= index)
            m_fragments.resize(index + 1);
        Fragment& fragment = m_fragments[index];
        if (auto const* id = string_member(call, "id"))
            fragment.id = *id;
        if (auto const* type = string_member(call, "type"))
            fragment.call_type = *type;
        Json const* function = member(call, "function");
        if (!function)
            continue;
        if (auto const* name = string_member(*function, "name")) {
            if (auto appended = append_limited(fragment.name, *name); appended.is_error())
                return appended;
        }
        if (auto const* arguments = string_member(*function, "arguments")) {
            if (arguments->size() > max_text - m_argument_bytes)
                return stdx::Report("the tool call arguments are longer than " + std::to_string(max_text) + " bytes");
            m_argument_bytes += arguments->size();
            fragment.arguments += *arguments;
        }
    }
    return {};
}

stdx::ErrorOr<LlmResponse> ChatStream::finish()
{
    LlmResponse response;
    response.usage = m_usage;
    if (!m_fragments.empty()) {
        for (auto& fragment : m_fragments) {
            ToolCall call;
            call.id = std::move(fragment.id);
            call.call_type = fragment.call_type.empty() ? std::string("function") : std::move(fragment.call_type);
            call.name = std::move(fragment.name);
            call.arguments = fragment.arguments.empty() ? std::string("{}") : std::move(fragment.arguments);
            response.tool_calls.push_back(std::move(call));
        }
        m_fragments.clear();
        response.text = std::move(m_content);
        return response;
    }
    if (m_finish_reason == "tool_calls")
        return stdx::Report("finish_reason is 'tool_calls' but no tool call fragments in stream");
    response.text = std::move(m_content);
    return response;
}

}
