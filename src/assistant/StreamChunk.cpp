#include "assistant/StreamChunk.h"

#include "stdx/JsonReader.h"
#include "stdx/Utf8.h"

#include <charconv>
#include <limits>

namespace quarvel::assistant {

namespace {

using Kind = stdx::JsonReader::Kind;

// As the tree parser the stream follows: no limit on nesting (skipping never recurses), and no
// number past the range of a double.
constexpr stdx::JsonRules chunk_rules { std::numeric_limits<size_t>::max(), stdx::JsonNumbers::Finite };

// A number's value when it is written as an integer of 0 or more within 64 bits (no sign, no
// fraction, no exponent): what a tree parser keeps as an unsigned number.
stdx::ErrorOr<std::optional<uint64_t>> read_unsigned_number(stdx::JsonReader& reader)
{
    if (reader.peek() != Kind::Number) {
        TRY(reader.skip_value());
        return std::optional<uint64_t> {};
    }
    std::string_view const text = TRY(reader.read_number());
    uint64_t value = 0;
    auto const [end, problem] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (problem != std::errc() || end != text.data() + text.size())
        return std::optional<uint64_t> {};
    return std::optional<uint64_t> { value };
}

// A member that counts only as a string: `has` says whether it was one.
stdx::ErrorOr<void> read_text(stdx::JsonReader& reader, bool& has, std::string& text)
{
    has = reader.peek() == Kind::String;
    if (has)
        return reader.read_string(text);
    TRY(reader.skip_value());
    return {};
}

stdx::ErrorOr<void> read_function(stdx::JsonReader& reader, StreamChunk::Call& call, std::string& name)
{
    TRY(reader.enter_object());
    bool first = true;
    while (TRY(reader.next_member(first, name))) {
        if (name == "name")
            TRY(read_text(reader, call.has_name, call.name));
        else if (name == "arguments")
            TRY(read_text(reader, call.has_arguments, call.arguments));
        else
            TRY(reader.skip_value());
    }
    return {};
}

stdx::ErrorOr<void> read_call(stdx::JsonReader& reader, StreamChunk::Call& call, std::string& name)
{
    TRY(reader.enter_object());
    bool first = true;
    while (TRY(reader.next_member(first, name))) {
        if (name == "index") {
            call.index = TRY(read_unsigned_number(reader));
        } else if (name == "id") {
            TRY(read_text(reader, call.has_id, call.id));
        } else if (name == "type") {
            TRY(read_text(reader, call.has_type, call.type));
        } else if (name == "function") {
            call.has_name = false;
            call.has_arguments = false;
            if (reader.peek() == Kind::Object)
                TRY(read_function(reader, call, name));
            else
                TRY(reader.skip_value());
        } else {
            TRY(reader.skip_value());
        }
    }
    return {};
}

}

stdx::ErrorOr<Usage> parse_usage(stdx::JsonReader& reader)
{
    Usage usage;
    if (reader.peek() != Kind::Object) {
        TRY(reader.skip_value());
        return usage;
    }
    TRY(reader.enter_object());
    std::string name;
    bool first = true;
    while (TRY(reader.next_member(first, name))) {
        uint32_t* count = name == "prompt_tokens" ? &usage.prompt_tokens
            : name == "completion_tokens"         ? &usage.completion_tokens
            : name == "total_tokens"              ? &usage.total_tokens
                                                  : nullptr;
        if (!count) {
            TRY(reader.skip_value());
            continue;
        }
        auto const value = TRY(read_unsigned_number(reader));
        *count = value ? static_cast<uint32_t>(*value) : 0;
    }
    return usage;
}

stdx::ErrorOr<void> StreamChunk::read(std::string_view payload)
{
    has_choice = false;
    has_finish_reason = false;
    has_content = false;
    calls.clear();
    usage.reset();
    error.reset();
    // A byte order mark may open the text, as tree parsers allow.
    if (payload.starts_with("\xEF\xBB\xBF"))
        payload.remove_prefix(3);
    stdx::JsonReader reader(payload, chunk_rules);
    if (reader.peek() != Kind::Object) {
        TRY(reader.skip_value());
        return reader.expect_end();
    }
    TRY(reader.enter_object());
    bool first = true;
    while (TRY(reader.next_member(first, m_name))) {
        if (m_name == "choices")
            TRY(read_choices(reader));
        else if (m_name == "usage")
            usage = TRY(parse_usage(reader));
        else if (m_name == "error")
            TRY(read_error(reader));
        else
            TRY(reader.skip_value());
    }
    return reader.expect_end();
}

stdx::ErrorOr<void> StreamChunk::read_error(stdx::JsonReader& reader)
{
    error.reset();
    switch (reader.peek()) {
    case Kind::String:
        error.emplace();
        return reader.read_string(*error);
    case Kind::Object: {
        error.emplace();
        TRY(reader.enter_object());
        bool first = true;
        bool has_message = false;
        while (TRY(reader.next_member(first, m_name))) {
            if (m_name == "message")
                TRY(read_text(reader, has_message, *error));
            else
                TRY(reader.skip_value());
        }
        if (!has_message)
            error->clear();
        return {};
    }
    default:
        TRY(reader.skip_value());
        return {};
    }
}

std::string stream_error_text(std::string_view message)
{
    constexpr size_t longest = 2000;
    message = message.substr(0, stdx::character_boundary(message, longest));
    if (message.empty())
        return "the provider reported an error";
    return "the provider reported an error: " + std::string(message);
}

stdx::ErrorOr<void> StreamChunk::read_choices(stdx::JsonReader& reader)
{
    has_choice = false;
    has_finish_reason = false;
    has_content = false;
    calls.clear();
    if (reader.peek() != Kind::Array) {
        TRY(reader.skip_value());
        return {};
    }
    TRY(reader.enter_array());
    bool first = true;
    while (TRY(reader.next_element(first))) {
        // Only the first choice is read.
        if (!has_choice && reader.peek() == Kind::Object)
            TRY(read_choice(reader));
        else
            TRY(reader.skip_value());
        has_choice = true;
    }
    return {};
}

stdx::ErrorOr<void> StreamChunk::read_choice(stdx::JsonReader& reader)
{
    TRY(reader.enter_object());
    bool first = true;
    while (TRY(reader.next_member(first, m_name))) {
        if (m_name == "finish_reason") {
            TRY(read_text(reader, has_finish_reason, finish_reason));
        } else if (m_name == "delta") {
            has_content = false;
                    calls.clear();
            if (reader.peek() == Kind::Object)
                TRY(read_delta(reader));
            else
                TRY(reader.skip_value());
        } else {
            TRY(reader.skip_value());
        }
    }
    return {};
}

stdx::ErrorOr<void> StreamChunk::read_delta(stdx::JsonReader& reader)
{
    TRY(reader.enter_object());
    bool first = true;
    while (TRY(reader.next_member(first, m_name))) {
        if (m_name == "content") {
            TRY(read_text(reader, has_content, content));
        } else if (m_name == "tool_calls") {
            calls.clear();
            if (reader.peek() == Kind::Array)
                TRY(read_calls(reader));
            else
                TRY(reader.skip_value());
        } else {
            TRY(reader.skip_value());
        }
    }
    return {};
}

stdx::ErrorOr<void> StreamChunk::read_calls(stdx::JsonReader& reader)
{
    TRY(reader.enter_array());
    bool first = true;
    while (TRY(reader.next_element(first))) {
        Call& call = calls.emplace_back();
        // An element that is no object still takes a place, at index 0.
        if (reader.peek() == Kind::Object)
            TRY(read_call(reader, call, m_name));
        else
            TRY(reader.skip_value());
    }
    return {};
}

}
