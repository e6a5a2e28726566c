#include "assistant/ChatStream.h"

#include "assistant/Provider.h"
#include "stdx/Utf8.h"

namespace quarvel::assistant {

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

std::optional<std::string_view> event_data(std::string_view line)
{
    if (line.starts_with("data: "))
        return trim_white_space(line.substr(6));
    if (line.starts_with("data:"))
        return trim_white_space(line.substr(5));
    return std::nullopt;
}

stdx::ErrorOr<bool> ChatStream::take_line(std::string_view line)
{
    if (!stdx::is_valid_utf8(line))
        return stdx::Report("stream did not contain valid UTF-8");
    auto const data = event_data(line);
    if (!data)
        return true;
    std::string_view const payload = *data;
    if (payload == "[DONE]")
        return false;
    // A payload that is not JSON is passed over.
    if (m_chunk.read(payload).is_error())
        return true;
    if (m_chunk.error)
        return stdx::Report(stream_error_text(*m_chunk.error));
    if (m_chunk.has_choice) {
        if (auto taken = take_choice_chunk(); taken.is_error())
            return taken.release_error();
    } else if (m_chunk.usage) {
        m_usage = m_chunk.usage;
    }
    return true;
}

stdx::ErrorOr<void> ChatStream::take_choice_chunk()
{
    if (m_chunk.has_finish_reason)
        m_finish_reason = m_chunk.finish_reason;
    if (m_chunk.has_content && !m_chunk.content.empty()) {
        if (auto appended = append_limited(m_content, m_chunk.content); appended.is_error())
            return appended;
        m_on_text(m_chunk.content);
    }
    for (auto const& call : m_chunk.calls) {
        size_t index = 0;
        if (call.index) {
            if (*call.index >= max_tool_calls)
                return stdx::Report("tool call index " + std::to_string(*call.index) + " is out of range");
            index = static_cast<size_t>(*call.index);
        }
        if (m_fragments.size() <= index)
            m_fragments.resize(index + 1);
        Fragment& fragment = m_fragments[index];
        if (call.has_id)
            fragment.id = call.id;
        if (call.has_type)
            fragment.call_type = call.type;
        if (call.has_name) {
            if (auto appended = append_limited(fragment.name, call.name); appended.is_error())
                return appended;
        }
        if (call.has_arguments) {
            if (call.arguments.size() > max_text - m_argument_bytes)
                return stdx::Report("the tool call arguments are longer than " + std::to_string(max_text) + " bytes");
            m_argument_bytes += call.arguments.size();
            fragment.arguments += call.arguments;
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
