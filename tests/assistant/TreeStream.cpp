#include "TreeStream.h"

#include "assistant/ChatStream.h"
#include "assistant/Provider.h"
#include "assistant/ProviderErrors.h"
#include "stdx/Utf8.h"

#include <nlohmann/json.hpp>

namespace quarvel::assistant::test {

namespace {

// The stream read through a parsed JSON tree: what the answers must equal on any input.
class TreeStream {
public:
    explicit TreeStream(std::function<void(std::string_view)> on_text)
        : m_on_text(std::move(on_text))
    {
    }

    stdx::ErrorOr<bool> take_line(std::string_view line)
    {
        if (!stdx::is_valid_utf8(line))
            return stdx::Report("stream did not contain valid UTF-8");
        m_last_unreadable = false;
        // A line that brought nothing of the answer: a stream of only such lines is given up.
        auto idle = [&]() -> stdx::ErrorOr<bool> {
            m_idle_bytes += line.size() + 1;
            if (m_idle_bytes > ChatStream::max_idle_bytes)
                return stdx::Report("the provider sent more than " + std::to_string(ChatStream::max_idle_bytes / 1024) + " KiB without any of the answer");
            return true;
        };
        auto const payload = event_data(line);
        if (!payload) {
            // Lines that are no part of an event stream (an error page, say) are kept for the
            // message of a body that held no chunk.
            bool const field = line.starts_with("event:") || line.starts_with("id:") || line.starts_with("retry:");
            if (!line.empty() && !line.starts_with(":") && !field && m_other_text.size() < kept_other_text)
                m_other_text.append(line.substr(0, kept_other_text - m_other_text.size())).push_back('\n');
            return idle();
        }
        if (*payload == "[DONE]") {
            m_done = true;
            return false;
        }
        // JSON text holds no NUL byte (a string escapes it), so a payload with one is not JSON;
        // the tree's parser would take a NUL after the value for the end of its input.
        if (payload->find('\0') != std::string_view::npos) {
            ++m_unreadable;
            m_last_unreadable = true;
            return idle();
        }
        Json chunk = Json::parse(payload->begin(), payload->end(), nullptr, false);
        if (chunk.is_discarded()) {
            ++m_unreadable;
            m_last_unreadable = true;
            return idle();
        }
        ++m_chunks;
        bool brought = false;
        if (auto taken = take_chunk(chunk, brought); taken.is_error())
            return taken.release_error();
        if (!brought)
            return idle();
        m_idle_bytes = 0;
        return true;
    }

    stdx::ErrorOr<LlmResponse> finish()
    {
        // Every line here is a data line: a stream without a chunk held only pieces that were
        // not JSON, or nothing.
        if (m_chunks == 0) {
            if (m_unreadable > 0)
                return stdx::Report("none of the " + std::to_string(m_unreadable) + " pieces of the answer was JSON");
            if (m_other_text.empty())
                return stdx::Report("the answer was empty");
            if (auto said = provider_message(m_other_text))
                return stdx::Report("the provider answered: " + *said);
            return stdx::Report("the answer is not a chat-completions stream (content type none); it begins \"" + one_line(m_other_text, 80) + "\"");
        }
        LlmResponse response;
        response.usage = m_usage;
        // Without its end marker the stream was cut: its last piece, unreadable, is one cut.
        response.cut_off = !m_done && !m_finish_reason;
        response.unreadable_pieces = m_unreadable - (!m_done && m_last_unreadable ? 1 : 0);
        for (auto& fragment : m_fragments) {
            fragment.call_type = fragment.call_type.empty() ? "function" : fragment.call_type;
            fragment.arguments = fragment.arguments.empty() ? "{}" : fragment.arguments;
            response.tool_calls.push_back(fragment);
        }
        if (m_fragments.empty() && m_finish_reason == "tool_calls")
            return stdx::Report("finish_reason is 'tool_calls' but no tool call fragments in stream");
        response.text = m_content;
        return response;
    }

private:
    using Json = nlohmann::json;

    static Json const* member(Json const& object, char const* key)
    {
        if (!object.is_object())
            return nullptr;
        auto found = object.find(key);
        return found == object.end() ? nullptr : &*found;
    }
    static std::string const* string_member(Json const& object, char const* key)
    {
        Json const* value = member(object, key);
        return value && value->is_string() ? &value->get_ref<std::string const&>() : nullptr;
    }
    static uint32_t count_member(Json const& usage, char const* key)
    {
        Json const* value = member(usage, key);
        return value && value->is_number_unsigned() ? static_cast<uint32_t>(value->get<uint64_t>()) : 0;
    }

    // `brought`: the chunk held something of the answer (a finish reason, text, tool calls, or
    // the usage).
    stdx::ErrorOr<void> take_chunk(Json const& chunk, bool& brought)
    {
        if (Json const* error = member(chunk, "error"); error && (error->is_string() || error->is_object())) {
            std::string const* message = error->is_string() ? &error->get_ref<std::string const&>() : string_member(*error, "message");
            return stdx::Report(stream_error_text(message ? *message : std::string()));
        }
        Json const* choices = member(chunk, "choices");
        if (choices && choices->is_array() && !choices->empty()) {
            Json const& choice = choices->front();
            Json const* delta = member(choice, "delta");
            auto const* content = delta ? string_member(*delta, "content") : nullptr;
            Json const* calls = delta ? member(*delta, "tool_calls") : nullptr;
            brought = string_member(choice, "finish_reason") || (content && !content->empty()) || (calls && calls->is_array() && !calls->empty());
            return take_choice(choice);
        }
        if (Json const* usage = member(chunk, "usage")) {
            brought = true;
            m_usage = Usage { count_member(*usage, "prompt_tokens"), count_member(*usage, "completion_tokens"), count_member(*usage, "total_tokens") };
        }
        return {};
    }

    stdx::ErrorOr<void> take_choice(Json const& choice)
    {
        if (auto const* reason = string_member(choice, "finish_reason"))
            m_finish_reason = *reason;
        Json const* delta = member(choice, "delta");
        if (!delta)
            return {};
        if (auto const* content = string_member(*delta, "content"); content && !content->empty()) {
            if (content->size() > ChatStream::max_text - m_content.size())
                return stdx::Report("the answer is longer than " + std::to_string(ChatStream::max_text) + " bytes");
            m_content += *content;
            m_on_text(*content);
        }
        Json const* calls = member(*delta, "tool_calls");
        if (!calls || !calls->is_array())
            return {};
        for (auto const& call : *calls) {
            size_t index = 0;
            if (Json const* given = member(call, "index"); given && given->is_number_unsigned()) {
                if (given->get<uint64_t>() >= ChatStream::max_tool_calls)
                    return stdx::Report("tool call index " + std::to_string(given->get<uint64_t>()) + " is out of range");
                index = given->get<size_t>();
            }
            if (m_fragments.size() <= index)
                m_fragments.resize(index + 1);
            ToolCall& fragment = m_fragments[index];
            if (auto const* id = string_member(call, "id"))
                fragment.id = *id;
            if (auto const* type = string_member(call, "type"))
                fragment.call_type = *type;
            Json const* function = member(call, "function");
            if (!function)
                continue;
            if (auto const* name = string_member(*function, "name"))
                fragment.name += *name;
            if (auto const* arguments = string_member(*function, "arguments"))
                fragment.arguments += *arguments;
        }
        return {};
    }

    std::function<void(std::string_view)> m_on_text;
    std::string m_content;
    std::vector<ToolCall> m_fragments;
    std::optional<std::string> m_finish_reason;
    std::optional<Usage> m_usage;
    size_t m_chunks { 0 };
    size_t m_unreadable { 0 };
    size_t m_idle_bytes { 0 };
    bool m_done { false };
    bool m_last_unreadable { false };
    std::string m_other_text;
    static constexpr size_t kept_other_text = 64 * 1024;
};

// Everything a run of lines shows: each line's outcome, the pieces of text, the answer.
template<typename Stream>
std::string trace(std::vector<std::string> const& lines)
{
    std::string trace;
    Stream stream([&](std::string_view piece) { (trace += "piece ") += piece; trace += '\n'; });
    for (auto const& line : lines) {
        auto taken = stream.take_line(line);
        if (taken.is_error())
            return trace + "error " + taken.error().message();
        if (!taken.value())
            break;
    }
    auto response = stream.finish();
    if (response.is_error())
        return trace + "error " + response.error().message();
    trace += "text " + response->text + '\n';
    for (auto const& call : response->tool_calls)
        trace += "call " + call.id + '|' + call.call_type + '|' + call.name + '|' + call.arguments + '\n';
    if (response->unreadable_pieces > 0)
        trace += "unreadable " + std::to_string(response->unreadable_pieces) + '\n';
    if (response->cut_off)
        trace += "cut off\n";
    if (response->usage)
        trace += "usage " + std::to_string(response->usage->prompt_tokens) + ' ' + std::to_string(response->usage->completion_tokens) + ' ' + std::to_string(response->usage->total_tokens);
    return trace;
}

}

std::string trace_through_tree(std::vector<std::string> const& lines) { return trace<TreeStream>(lines); }

std::string trace_through_stream(std::vector<std::string> const& lines) { return trace<ChatStream>(lines); }

}
