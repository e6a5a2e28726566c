#pragma once

#include "assistant/Agent.h"
#include "assistant/StreamChunk.h"
#include "stdx/ErrorOr.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quarvel::assistant {

// The result of one successful model call: answer text, or tool calls with an optional text.
struct LlmResponse {
    std::string text;
    // Not empty for an answer that asks for tools.
    std::vector<ToolCall> tool_calls;
    std::optional<Usage> usage;
    // Pieces of the stream that were not JSON and were passed over: the answer may lack
    // something.
    size_t unreadable_pieces { 0 };
    // The stream ended with neither a finish reason nor its end marker: the connection closed
    // in the middle of the answer, which may lack its end.
    bool cut_off { false };

    bool is_text() const { return tool_calls.empty(); }
    // The text that came with tool calls: absent when it was empty.
    std::optional<std::string> tool_text() const
    {
        if (text.empty())
            return std::nullopt;
        return text;
    }
};

// The trimmed payload of a "data:" line of a server-sent event stream (with or without the blank
// after the colon); none for empty, comment and other field lines.
std::optional<std::string_view> event_data(std::string_view line);

// Reads the server-sent events of one streamed chat-completions answer line by line and
// assembles it. Answer text is handed to `on_text` piece by piece as its line arrives.
class ChatStream {
public:
    static constexpr size_t max_text = 8 * 1024 * 1024;
    static constexpr size_t max_tool_calls = 128;
    // A stream that goes on this long without bringing anything of the answer (keep-alive
    // comments, empty deltas, other lines) is given up.
    static constexpr size_t max_idle_bytes = 1024 * 1024;

    explicit ChatStream(std::function<void(std::string_view)> on_text);

    // One line of the body, without its line break. False once the end marker was read;
    // an error fails the call.
    stdx::ErrorOr<bool> take_line(std::string_view line);
    // The answer, at the end marker or the end of the body. A body from which no chunk could
    // be read (empty, not an event stream, only pieces that are not JSON) fails with what it
    // held instead; `content_type` is the answer's, for the message.
    stdx::ErrorOr<LlmResponse> finish(std::string_view content_type = {});
    // No chunk has been read so far.
    bool read_nothing() const { return m_chunks == 0; }
    // The provider ended the answer with an error of its own; its message, empty when it gave
    // none.
    std::optional<std::string> const& provider_error() const { return m_provider_error; }

private:
    struct Fragment {
        std::string id;
        std::string call_type;
        std::string name;
        std::string arguments;
    };

    stdx::ErrorOr<void> take_choice_chunk();
    stdx::ErrorOr<void> append_limited(std::string& to, std::string const& piece);

    std::function<void(std::string_view)> m_on_text;
    std::string m_content;
    std::vector<Fragment> m_fragments;
    std::optional<std::string> m_finish_reason;
    std::optional<Usage> m_usage;
    size_t m_argument_bytes { 0 };
    size_t m_chunks { 0 };
    size_t m_unreadable { 0 };
    size_t m_idle_bytes { 0 };
    bool m_done { false };
    // The last line was a piece that was not JSON: at the end of a stream cut off, the piece
    // that was cut.
    bool m_last_unreadable { false };
    std::optional<std::string> m_provider_error;
    // The start of the lines that were no event-stream lines, for the message of a body that
    // was none.
    std::string m_other_text;
    // The chunk being read, kept for its buffers.
    StreamChunk m_chunk;
};

}
