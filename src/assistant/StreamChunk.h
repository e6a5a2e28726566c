#pragma once

#include "assistant/Agent.h"
#include "stdx/ErrorOr.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quarvel::stdx {
class JsonReader;
}

namespace quarvel::assistant {

// The members of one streamed chunk that the answer is assembled from, read in one pass without
// building a tree. The chunk is read as a parsed tree would hold it: a member named twice counts
// with its last value, a member of the wrong kind counts as absent, and a payload that is not
// JSON (unknown members included, however deep) is refused whole. A `has_*` flag says that its
// text was present and a string.
struct StreamChunk {
    struct Call {
        // The "index" when it is an integer of 0 or more within 64 bits.
        std::optional<uint64_t> index;
        bool has_id { false };
        std::string id;
        bool has_type { false };
        std::string type;
        bool has_name { false };
        std::string name;
        bool has_arguments { false };
        std::string arguments;
    };

    // "choices" holds a non-empty array; the members below come from its first element.
    bool has_choice { false };
    bool has_finish_reason { false };
    std::string finish_reason;
    bool has_content { false };
    std::string content;
    // "delta" then "tool_calls" is an array; `calls` holds its elements in order.
    std::vector<Call> calls;
    // The chunk has a "usage" member.
    std::optional<Usage> usage;
    // The chunk has an "error" member that is an object or a string: the provider failed the
    // answer mid-stream. Its "message" (or the string itself), empty when there is none.
    std::optional<std::string> error;

    // Reads a payload into this chunk, reusing its buffers; on failure the chunk holds nothing
    // to be used.
    stdx::ErrorOr<void> read(std::string_view payload);

private:
    stdx::ErrorOr<void> read_choices(stdx::JsonReader&);
    stdx::ErrorOr<void> read_choice(stdx::JsonReader&);
    stdx::ErrorOr<void> read_delta(stdx::JsonReader&);
    stdx::ErrorOr<void> read_calls(stdx::JsonReader&);
    stdx::ErrorOr<void> read_error(stdx::JsonReader&);

    // The name of the member being read, kept for its buffer.
    std::string m_name;
};

// What a call fails with when the provider reports an error in the stream; a long message is cut
// at a character boundary.
std::string stream_error_text(std::string_view message);

// The counts of a "usage" value where the reader stands: a count that is not an integer of 0 or
// more is 0, a larger one keeps its low 32 bits, and a value that is no object gives all three 0.
stdx::ErrorOr<Usage> parse_usage(stdx::JsonReader&);

}
