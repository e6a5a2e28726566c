#include "assistant/ChatStream.h"

#include "assistant/Provider.h"
#include "assistant/ProviderErrors.h"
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

namespace {

constexpr size_t kept_other_text = 64 * 1024;

// A field line of an event stream that carries no data ("event:", "id:", "retry:").
bool is_event_field(std::string_view line)
{
    return line.starts_with("event:") || line.starts_with("id:") || line.starts_with("retry:");
}

}

stdx::ErrorOr<bool> ChatStream::take_line(std::string_view line)
{
    if (!stdx::is_valid_utf8(line))
        return stdx::Report("stream did not contain valid UTF-8");
    m_last_unreadable = false;
    // A line that brought nothing of the answer.
    auto idle = [&]() -> stdx::ErrorOr<bool> {
        m_idle_bytes += line.size() + 1;
        if (m_idle_bytes > max_idle_bytes)
            return stdx::Report("the provider sent more than " + std::to_string(max_idle_bytes / 1024) + " KiB without any of the answer");
        return true;
    };
    auto const data = event_data(line);
    if (!data) {
        if (!line.empty() && !line.starts_with(":") && !is_event_field(line) && m_other_text.size() < kept_other_text)
            m_other_text.append(line.substr(0, kept_other_text - m_other_text.size())).push_back('\n');
        return idle();
    }
    std::string_view const payload = *data;
    if (payload == "[DONE]") {
        m_done = true;
        return false;
    }
    // A payload that is not JSON is passed over, and counted.
    if (m_chunk.read(payload).is_error()) {
        ++m_unreadable;
        m_last_unreadable = true;
        return idle();
    }
    ++m_chunks;
    if (m_chunk.error) {
        m_provider_error = *m_chunk.error;
        return stdx::Report(stream_error_text(*m_chunk.error));
    }
    bool brought = false;
    if (m_chunk.has_choice) {
        brought = m_chunk.has_finish_reason || (m_chunk.has_content && !m_chunk.content.empty()) || !m_chunk.calls.empty();
        if (auto taken = take_choice_chunk(); taken.is_error())
            return taken.release_error();
    } else if (m_chunk.usage) {
        brought = true;
        m_usage = m_chunk.usage;
    }
    if (!brought)
        return idle();
    m_idle_bytes = 0;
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

stdx::ErrorOr<LlmResponse> ChatStream::finish(std::string_view content_type)
{
    if (m_chunks == 0) {
        if (m_unreadable > 0)
            return stdx::Report("none of the " + std::to_string(m_unreadable) + " pieces of the answer was JSON");
        if (m_other_text.empty())
            return stdx::Report("the answer was empty");
        if (auto said = provider_message(m_other_text))
            return stdx::Report("the provider answered: " + *said);
        std::string type = content_type.empty() ? std::string("none") : one_line(content_type, 80);
        return stdx::Report("the answer is not a chat-completions stream (content type " + type + "); it begins \"" + one_line(m_other_text, 80) + "\"");
    }
    LlmResponse response;
    response.usage = m_usage;
    response.cut_off = !m_done && !m_finish_reason;
    // A piece at the end of a stream that stopped short of its end marker is one cut in two,
    // no garbage of the provider's.
    response.unreadable_pieces = m_unreadable - (!m_done && m_last_unreadable ? 1 : 0);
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
