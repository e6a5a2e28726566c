#include "assistant/ChatStream.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace quarvel::assistant {

namespace {

struct Streamed {
    stdx::ErrorOr<LlmResponse> response { stdx::Report("not run") };
    std::vector<std::string> pieces;
};

Streamed run_lines(std::vector<std::string> const& lines)
{
    Streamed out;
    ChatStream stream([&](std::string_view piece) { out.pieces.emplace_back(piece); });
    for (auto const& line : lines) {
        auto taken = stream.take_line(line);
        if (taken.is_error()) {
            out.response = taken.release_error();
            return out;
        }
        if (!taken.value())
            break;
    }
    out.response = stream.finish();
    return out;
}

ToolCall call(std::string id, std::string name, std::string arguments, std::string type = "function")
{
    return ToolCall { std::move(id), std::move(type), std::move(name), std::move(arguments) };
}

}

TEST(ChatStream, ScriptsAssembleIntoAnswers)
{
    struct Case {
        char const* what;
        std::vector<std::string> lines;
        std::string text;
        std::vector<ToolCall> calls;
        std::vector<std::string> pieces;
        std::optional<Usage> usage;
    };
    std::vector<Case> cases = {
        { "text in pieces",
            { R"(data: {"choices":[{"delta":{"content":"Hel"}}]})", "", R"(data: {"choices":[{"delta":{"content":"lo"},"finish_reason":"stop"}]})", "data: [DONE]" },
            "Hello", {}, { "Hel", "lo" }, std::nullopt },
        { "fragments of one call",
            { R"(data: {"choices":[{"delta":{"tool_calls":[{"index":0,"id":"call_1","type":"function","function":{"name":"read_"}}]}}]})",
                R"(data: {"choices":[{"delta":{"tool_calls":[{"index":0,"function":{"name":"document","arguments":"{\"document_"}}]}}]})",
                R"(data: {"choices":[{"delta":{"tool_calls":[{"index":0,"function":{"arguments":"index\":0}"}}]},"finish_reason":"tool_calls"}]})",
                "data: [DONE]" },
            "", { call("call_1", "read_document", R"({"document_index":0})") }, {}, std::nullopt },
        { "fragments at indices 0 and 2",
            { R"(data: {"choices":[{"delta":{"tool_calls":[{"index":0,"id":"a","function":{"name":"list_documents"}}]}}]})",
                R"(data: {"choices":[{"delta":{"tool_calls":[{"index":2,"id":"c","type":"custom","function":{"name":"search_text","arguments":"{}"}}]}}]})" },
            "", { call("a", "list_documents", "{}"), call("", "", "{}"), call("c", "search_text", "{}", "custom") }, {}, std::nullopt },
        { "text with a call",
            { R"(data: {"choices":[{"delta":{"content":"Let me look."}}]})", R"(data: {"choices":[{"delta":{"tool_calls":[{"id":"x","function":{"name":"list_documents"}}]}}]})" },
            "Let me look.", { call("x", "list_documents", "{}") }, { "Let me look." }, std::nullopt },
        { "stop without text", { R"(data: {"choices":[{"delta":{},"finish_reason":"stop"}]})", "data: [DONE]" }, "", {}, {}, std::nullopt },
        { "usage beside choices is not counted, the last usage chunk wins",
            { R"(data: {"choices":[{"delta":{"content":"a"}}],"usage":{"prompt_tokens":99,"completion_tokens":99,"total_tokens":99}})",
                R"(data: {"choices":[],"usage":{"prompt_tokens":1,"completion_tokens":2,"total_tokens":3}})",
                R"(data: {"usage":{"prompt_tokens":10,"completion_tokens":20,"total_tokens":30}})" },
            "a", {}, { "a" }, Usage { 10, 20, 30 } },
        { "usage counts of the wrong kind are zero, large ones keep their low bits",
            { R"(data: {"usage":{"prompt_tokens":-1,"completion_tokens":"2","total_tokens":4294967301}})" }, "", {}, {}, Usage { 0, 0, 5 } },
        { "usage that is no object", { R"(data: {"usage":7})" }, "", {}, {}, Usage { 0, 0, 0 } },
        { "data without a blank, [DONE] included",
            { R"(data:{"choices":[{"delta":{"content":"x"}}]})", "data:[DONE]", R"(data: {"choices":[{"delta":{"content":"after"}}]})" }, "x", {}, { "x" }, std::nullopt },
        { "events, ids and comments are skipped",
            { ": keep-alive", "event: message", "id: 3", "retry: 10", R"(data: {"choices":[{"delta":{"content":"y"}}]})" }, "y", {}, { "y" }, std::nullopt },
        { "payloads that are not JSON are skipped",
            { "data: {", "data: not json", R"(data: {"choices":[{"delta":{"content":"z"}}]})", "data: 17", "data: []" }, "z", {}, { "z" }, std::nullopt },
        { "keys of the wrong kind are ignored",
            { R"(data: {"choices":[{"delta":{"content":5,"tool_calls":{"index":0}}}]})", R"(data: {"choices":[{"delta":{"tool_calls":[{"index":-1,"id":"neg","function":{"name":7}}]}}]})" },
            "", { call("neg", "", "{}") }, {}, std::nullopt },
        { "a body that does not stream", { R"({"choices":[{"message":{"content":"whole"}}]})" }, "", {}, {}, std::nullopt },
        { "payload blanks are trimmed", { "data:    [DONE]   ", R"(data: {"choices":[{"delta":{"content":"no"}}]})" }, "", {}, {}, std::nullopt },
    };
    for (auto const& c : cases) {
        auto result = run_lines(c.lines);
        ASSERT_FALSE(result.response.is_error()) << c.what << ": " << result.response.error().message();
        EXPECT_EQ(result.response->text, c.text) << c.what;
        EXPECT_EQ(result.response->tool_calls, c.calls) << c.what;
        EXPECT_EQ(result.pieces, c.pieces) << c.what;
        EXPECT_EQ(result.response->usage, c.usage) << c.what;
    }
}

TEST(ChatStream, FailuresCarryTheirMessages)
{
    struct Case {
        std::vector<std::string> lines;
        std::string message;
    };
    std::vector<Case> cases = {
        { { R"(data: {"choices":[{"delta":{},"finish_reason":"tool_calls"}]})" }, "finish_reason is 'tool_calls' but no tool call fragments in stream" },
        { { R"(data: {"choices":[{"delta":{"content":"a"}}]})", "data: \xff\xfe" }, "stream did not contain valid UTF-8" },
        { { "\xc3" }, "stream did not contain valid UTF-8" },
        { { R"(data: {"choices":[{"delta":{"tool_calls":[{"index":128}]}}]})" }, "tool call index 128 is out of range" },
    };
    for (auto const& c : cases) {
        auto result = run_lines(c.lines);
        ASSERT_TRUE(result.response.is_error()) << c.message;
        EXPECT_EQ(result.response.error().message(), c.message);
    }
    auto highest = run_lines({ R"(data: {"choices":[{"delta":{"tool_calls":[{"index":127,"id":"last"}]}}]})" });
    ASSERT_FALSE(highest.response.is_error());
    EXPECT_EQ(highest.response->tool_calls.size(), 128u);
}

TEST(ChatStream, TextAndArgumentsStopAtTheirCap)
{
    std::string piece(1024 * 1024, 'a');
    std::string line = "data: " + nlohmann::json { { "choices", { { { "delta", { { "content", piece } } } } } } }.dump();
    std::vector<std::string> lines(ChatStream::max_text / piece.size(), line);
    auto full = run_lines(lines);
    ASSERT_FALSE(full.response.is_error());
    EXPECT_EQ(full.response->text.size(), ChatStream::max_text);
    lines.push_back(R"(data: {"choices":[{"delta":{"content":"b"}}]})");
    auto over = run_lines(lines);
    ASSERT_TRUE(over.response.is_error());

    std::string arguments_line = "data: " + nlohmann::json { { "choices", { { { "delta", { { "tool_calls", { { { "index", 1 }, { "function", { { "arguments", piece } } } } } } } } } } } }.dump();
    std::vector<std::string> argument_lines(ChatStream::max_text / piece.size() + 1, arguments_line);
    EXPECT_TRUE(run_lines(argument_lines).response.is_error());
}

}
