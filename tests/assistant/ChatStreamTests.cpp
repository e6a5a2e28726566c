#include "assistant/ChatStream.h"
#include "TreeStream.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <random>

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
        // Pieces that were not JSON and were passed over.
        size_t unreadable { 0 };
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
        { "payloads that are not JSON are skipped and counted",
            { "data: {", "data: not json", R"(data: {"choices":[{"delta":{"content":"z"}}]})", "data: 17", "data: []" }, "z", {}, { "z" }, std::nullopt, 2 },
        { "keys of the wrong kind are ignored",
            { R"(data: {"choices":[{"delta":{"content":5,"tool_calls":{"index":0}}}]})", R"(data: {"choices":[{"delta":{"tool_calls":[{"index":-1,"id":"neg","function":{"name":7}}]}}]})" },
            "", { call("neg", "", "{}") }, {}, std::nullopt },
        { "payload blanks are trimmed",
            { R"(data: {"choices":[{"delta":{"content":"yes"}}]})", "data:    [DONE]   ", R"(data: {"choices":[{"delta":{"content":"no"}}]})" }, "yes", {}, { "yes" }, std::nullopt },
    };
    for (auto const& c : cases) {
        auto result = run_lines(c.lines);
        ASSERT_FALSE(result.response.is_error()) << c.what << ": " << result.response.error().message();
        EXPECT_EQ(result.response->text, c.text) << c.what;
        EXPECT_EQ(result.response->tool_calls, c.calls) << c.what;
        EXPECT_EQ(result.pieces, c.pieces) << c.what;
        EXPECT_EQ(result.response->usage, c.usage) << c.what;
        EXPECT_EQ(result.response->unreadable_pieces, c.unreadable) << c.what;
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
        // Bodies from which nothing of an answer could be read say what they held.
        { {}, "the answer was empty" },
        { { "data: [DONE]" }, "the answer was empty" },
        { { "data: {\"choices\":[{\"delta\":", "data: <html>" }, "none of the 2 pieces of the answer was JSON" },
        { { R"({"choices":[{"message":{"content":"whole"}}]})" }, "the answer is not a chat-completions stream (content type none); it begins \"{\"choices\":[{\"message\":{\"content\":\"whole\"}}]}\"" },
        { { "{", R"(  "error": {"message": "Invalid model: gpt-9", "type": "invalid_request_error"})", "}" }, "the provider answered: Invalid model: gpt-9" },
        { { "<!DOCTYPE html>", "<html><body>Sign in to the network</body></html>" }, "the answer is not a chat-completions stream (content type none); it begins \"<!DOCTYPE html> <html><body>Sign in to the network</body></html>\"" },
    };
    for (auto const& c : cases) {
        auto result = run_lines(c.lines);
        ASSERT_TRUE(result.response.is_error()) << c.message;
        EXPECT_EQ(result.response.error().message(), c.message);
    }
    // A stream that brings nothing of the answer for a mebibyte is given up; keep-alives in
    // between are fine.
    std::vector<std::string> idle(ChatStream::max_idle_bytes / 16 + 1, ": keep-alive 0123");
    auto endless = run_lines(idle);
    ASSERT_TRUE(endless.response.is_error());
    EXPECT_EQ(endless.response.error().message(), "the provider sent more than 1024 KiB without any of the answer");
    std::vector<std::string> alive;
    for (size_t i = 0; i < 3 * ChatStream::max_idle_bytes / 16 / 1000; ++i) {
        alive.insert(alive.end(), 1000, ": keep-alive 0123");
        alive.push_back(R"(data: {"choices":[{"delta":{"content":"."}}]})");
    }
    auto kept = run_lines(alive);
    ASSERT_FALSE(kept.response.is_error()) << kept.response.error().message();
    EXPECT_EQ(kept.response->text, std::string(alive.size() / 1001, '.'));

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


// What each chunk of a stream gives, on JSON that a tree parser reads in its own ways:
// escapes, bad text, members named twice (the last one counts), values of the wrong kind,
// members the stream does not know (however deep), and text after the value.
TEST(ChatStream, ReadsTrickyChunksLikeATreeParser)
{
    struct Case {
        char const* what;
        std::vector<std::string> lines;
        std::string text;
        std::vector<ToolCall> calls;
        std::optional<Usage> usage;
        // The failure's message, when the call fails.
        char const* failure { nullptr };
    };
    auto content = [](std::string const& json_text) { return R"(data: {"choices":[{"delta":{"content":")" + json_text + R"("}}]})"; };
    std::string const deep_array = std::string(3000, '[') + std::string(3000, ']');
    std::string deep_object;
    for (int i = 0; i < 2000; ++i)
        deep_object += R"({"content":)";
    deep_object += "null" + std::string(2000, '}');
    std::string long_message;
    for (int i = 0; i < 1500; ++i)
        long_message += "\xC3\xA9";
    // 2,000 bytes would end inside a character: the message keeps 1,999.
    std::string const long_failure = "the provider reported an error: a" + long_message.substr(0, 1998);
    std::vector<Case> cases = {
        { "simple escapes", { content(R"(a\"b\\c\/d\be\ff\ng\rh\ti)") }, "a\"b\\c/d\be\ff\ng\rh\ti" },
        { "\\u escapes, a surrogate pair, upper-case digits", { content(R"(\u00e9\u0436 \ud83d\ude00 \uD83D\uDE00 \u20AC)") }, "\xC3\xA9\xD0\xB6 \xF0\x9F\x98\x80 \xF0\x9F\x98\x80 \xE2\x82\xAC" },
        { "an escaped NUL", { content(R"(a\u0000b)") }, std::string("a\0b", 3) },
        { "text beside the escapes kept in bulk", { content("caf\xC3\xA9 \\\"x\\\" \xE2\x80\x94 end") }, "caf\xC3\xA9 \"x\" \xE2\x80\x94 end" },
        { "a lone high surrogate skips the chunk", { content(R"(\ud83d)"), content("ok") }, "ok" },
        { "a lone low surrogate skips the chunk", { content(R"(\ude00)"), content("ok") }, "ok" },
        { "a high surrogate before another escape skips the chunk", { content(R"(\ud83d\u0041)"), content(R"(\ud83d\n)"), content("ok") }, "ok" },
        { "bad escapes skip the chunk", { content(R"(\x)"), content(R"(\u12)"), content(R"(\u12G4)"), content(R"(\)"), content(R"(\U0041)"), content("ok") }, "ok" },
        { "a raw control character in a string skips the chunk", { content("a\tb"), content(std::string("a\0b", 3)), content("a\x1F"), content("a\x7F") }, "a\x7F" },
        { "a name spelt with escapes", { R"(data: {"choices":[{"d\u0065lta":{"con\u0074ent":"esc"}}]})" }, "esc" },
        { "a byte order mark before the value", { "data: \xEF\xBB\xBF{\"choices\":[{\"delta\":{\"content\":\"bom\"}}]}", "data: \xEF\xBB\xBF\xEF\xBB\xBF{\"choices\":[{\"delta\":{\"content\":\"two\"}}]}", "data: {\"choices\":[{\"delta\":{\"content\":\"in\"}}]}\xEF\xBB\xBF" }, "bom" },
        { "white space inside the value", { "data: { \"choices\" :\t[ {\r\"delta\" : { \"content\" : \"sp\" } } ] }", "data: {\f\"choices\":[{\"delta\":{\"content\":\"ff\"}}]}" }, "sp" },
        { "text after the value skips the chunk", { content("a") + " x", content("b") + "{}", content("c") + ",", R"(data: {"choices":[{"delta":{"content":"d"}}],})", content("ok") }, "ok" },
        { "a value cut short skips the chunk", { R"(data: {"choices":[{"delta":{"content":"a"}})", R"(data: {"choices":[{"delta":{"content":"a)", R"(data: {"choices")", content("ok") }, "ok" },
        { "bad words and numbers skip the chunk",
            { R"(data: {"x":nul,"choices":[{"delta":{"content":"a"}}]})", R"(data: {"x":True,"choices":[{"delta":{"content":"b"}}]})", R"(data: {"x":01,"choices":[{"delta":{"content":"c"}}]})",
                R"(data: {"x":1.,"choices":[{"delta":{"content":"d"}}]})", R"(data: {"x":-,"choices":[{"delta":{"content":"e"}}]})", R"(data: {"x":+1,"choices":[{"delta":{"content":"f"}}]})",
                R"(data: {"x":.5,"choices":[{"delta":{"content":"g"}}]})", R"(data: {"x":1e,"choices":[{"delta":{"content":"h"}}]})", R"(data: {'x':1,"choices":[{"delta":{"content":"i"}}]})",
                R"(data: {"x":1e-999,"y":-0.0e-7,"z":123456789012345678901234567890,"w":-9223372036854775809,"v":0e999999999999999999999,"choices":[{"delta":{"content":"ok"}}]})" },
            "ok" },
        { "a number past the range of a double skips the chunk",
            { R"(data: {"x":1e999,"choices":[{"delta":{"content":"a"}}]})", R"(data: {"x":[{"y":-1.8e308}],"choices":[{"delta":{"content":"b"}}]})",
                R"(data: {"choices":[{"delta":{"content":"c"}}],"x":1)" + std::string(400, '0') + "}",
                R"(data: {"x":1.7976931348623157e308,"y":-1.7976931348623158e308,"choices":[{"delta":{"content":"ok"}}]})" },
            "ok" },
        { "members named twice: the last one counts",
            { R"(data: {"choices":[{"delta":{"content":"a","content":"b"}}]})", R"(data: {"choices":[{"delta":{"content":"c","content":5}}]})",
                R"(data: {"choices":[{"delta":{"content":"d"}}],"choices":[{"delta":{"content":"e"}}]})",
                R"(data: {"choices":[{"delta":{"tool_calls":[{"id":"t"}]}}],"choices":[{"delta":{"content":"f"}}]})",
                R"(data: {"choices":[{"delta":{"content":"g"},"delta":{"role":"assistant"}}]})",
                R"(data: {"choices":[{"delta":{"content":"h"}}],"choices":[],"usage":{"total_tokens":1},"usage":{"total_tokens":2}})" },
            "bef", {}, Usage { 0, 0, 2 } },
        { "members named twice in tool calls",
            { R"(data: {"choices":[{"delta":{"tool_calls":[{"index":3,"index":1,"id":"a","id":"b","type":"x","type":null,"function":{"name":"n1"},"function":{"name":"n2","arguments":"{}","arguments":"[]"}}]}}]})",
                R"(data: {"choices":[{"delta":{"tool_calls":[{"index":1,"index":"1","id":"z"}]}}]})" },
            "", { call("z", "", "{}"), call("b", "n2", "[]") } },
        { "the last finish reason that is a text counts",
            { R"(data: {"choices":[{"finish_reason":"tool_calls","finish_reason":null}]})", R"(data: {"choices":[{"finish_reason":"stop"}]})" }, "" },
        { "a finish reason named twice ends on tool_calls",
            { R"(data: {"choices":[{"finish_reason":"stop","finish_reason":"tool_calls"}]})" }, "", {}, std::nullopt, "finish_reason is 'tool_calls' but no tool call fragments in stream" },
        { "members the stream does not know, nested",
            { R"(data: {"id":"c1","x":{"choices":[{"delta":{"content":"no"}}],"a":[1,{"b":[[],{}]}],"c":"\u00e9\n"},"choices":[{"logprobs":{"content":[{"token":"no","bytes":[1,2]}]},"delta":{"role":"assistant","content":"ok","extra":{"content":"no"},"refusal":null}}]})",
                R"(data: {"choices":[{"delta":{"content":"A"}},{"delta":{"content":"no"}},7,null]})", R"(data: {"choices":[{"delta":{"content":"B"}},{"delta":{"content":"\x"}}]})" },
            "okA" },
        { "unknown values nested deeply are passed over", { R"(data: {"x":)" + deep_array + R"(,"choices":[{"delta":{"content":"deep"}}]})", R"(data: {"x":)" + deep_object + R"(,"choices":[{"delta":{"content":"er"}}]})" }, "deeper" },
        { "choices of the wrong kind",
            { R"(data: {"choices":[5,{"delta":{"content":"no"}}],"usage":{"total_tokens":9}})", R"(data: {"choices":[null]})", R"(data: {"choices":[{"delta":null}]})", R"(data: {"choices":[{"delta":[{"content":"no"}]}]})",
                R"(data: {"choices":{"0":{"delta":{"content":"no"}}}})", R"(data: {"choices":null,"usage":{"prompt_tokens":4}})" },
            "", {}, Usage { 4, 0, 0 } },
        { "null and empty content", { R"(data: {"choices":[{"delta":{"content":null}}]})", content(""), R"(data: {"choices":[{"delta":{"content":["no"]}}]})" }, "" },
        { "usage of null counts zero", { R"(data: {"usage":{"prompt_tokens":1}})", R"(data: {"choices":[],"usage":null})" }, "", {}, Usage { 0, 0, 0 } },
        { "usage counts that are not unsigned integers",
            { R"(data: {"usage":{"prompt_tokens":1.0,"completion_tokens":true,"total_tokens":-0,"x":{"total_tokens":5}}})" }, "", {}, Usage { 0, 0, 0 } },
        { "usage counts at the edges",
            { R"(data: {"usage":{"prompt_tokens":18446744073709551615,"completion_tokens":18446744073709551616,"total_tokens":4294967296}})" }, "", {}, Usage { 4294967295u, 0, 0 } },
        { "a chunk that is no object", { R"(data: [{"choices":[{"delta":{"content":"no"}}]}])", R"(data: "text")", "data: null", "data: true" }, "" },
        // A provider that fails mid-stream says so in an "error" member: the call fails with it.
        { "an error object fails the call",
            { content("partial "), R"(data: {"error":{"message":"The server is overloaded","type":"server_error","code":null}})", content("never") }, "", {}, std::nullopt,
            "the provider reported an error: The server is overloaded" },
        { "an error text fails the call", { R"(data: {"error":"bad","choices":[{"delta":{"content":"x"}}]})" }, "", {}, std::nullopt, "the provider reported an error: bad" },
        { "an error without a message", { R"(data: {"error":{"message":7,"code":500}})" }, "", {}, std::nullopt, "the provider reported an error" },
        { "a long error message is cut between characters", { R"(data: {"error":{"message":"a)" + long_message + R"("}})" }, "", {}, std::nullopt, long_failure.c_str() },
        { "an error member of another kind is passed over",
            { R"(data: {"error":null,"choices":[{"delta":{"content":"x"}}]})", R"(data: {"error":[],"choices":[{"delta":{"content":"y"}}]})", R"(data: {"error":"no","error":false})" }, "xy" },
        { "indices that are not unsigned integers are 0",
            { R"(data: {"choices":[{"delta":{"tool_calls":[{"index":1.0,"id":"a"},{"index":1e0,"type":"t"},{"index":-0,"function":{"name":"n"}},{"index":18446744073709551616,"function":{"arguments":"1"}},{"index":"2"},{"index":null},{"index":true}]}}]})" },
            "", { call("a", "n", "1", "t") } },
        { "tool calls of the wrong kind",
            { R"(data: {"choices":[{"delta":{"tool_calls":[5,null,{"index":2,"id":"c","function":"x"},{"index":1,"function":{"name":null,"arguments":{"a":1}}},{"index":3,"function":{"name":["no"],"arguments":7}}]}}]})" },
            "", { call("", "", "{}"), call("", "", "{}"), call("c", "", "{}"), call("", "", "{}") } },
        { "arguments split mid-escape and names in pieces",
            { R"(data: {"choices":[{"delta":{"tool_calls":[{"index":0,"id":"q","function":{"name":"sea","arguments":"{\"query\":\"a \\"}}]}}]})",
                R"(data: {"choices":[{"delta":{"tool_calls":[{"index":0,"function":{"name":"rch_","arguments":"u00e9\\n\"}"}}]}}]})",
                R"(data: {"choices":[{"delta":{"tool_calls":[{"index":0,"id":"r","type":"function","function":{"name":"text"}}]}}]})" },
            "", { call("r", "search_text", "{\"query\":\"a \\u00e9\\n\"}") } },
        { "text and a call in one chunk", { R"(data: {"choices":[{"delta":{"content":"t","tool_calls":[{"id":"i","function":{"name":"list_documents"}}]},"finish_reason":"tool_calls"}]})" }, "t", { call("i", "list_documents", "{}") } },
        { "the highest index", { R"(data: {"choices":[{"delta":{"tool_calls":[{"index":0,"id":"a"},{"index":18446744073709551615}]}}]})" }, "", {}, std::nullopt, "tool call index 18446744073709551615 is out of range" },
        { "a line that is not UTF-8 fails the call",
            { content("ok"), "data: {\"choices\":[{\"delta\":{\"content\":\"\xC0\xAF\"}}]}" }, "", {}, std::nullopt, "stream did not contain valid UTF-8" },
        { "an encoded surrogate fails the call", { content("\xED\xA0\x80") }, "", {}, std::nullopt, "stream did not contain valid UTF-8" },
        { "a code point past U+10FFFF fails the call", { content("\xF4\x90\x80\x80") }, "", {}, std::nullopt, "stream did not contain valid UTF-8" },
    };
    for (auto const& c : cases) {
        auto result = run_lines(c.lines);
        if (c.failure) {
            ASSERT_TRUE(result.response.is_error()) << c.what;
            EXPECT_EQ(result.response.error().message(), c.failure) << c.what;
            continue;
        }
        ASSERT_FALSE(result.response.is_error()) << c.what << ": " << result.response.error().message();
        EXPECT_EQ(result.response->text, c.text) << c.what;
        EXPECT_EQ(result.response->tool_calls, c.calls) << c.what;
        EXPECT_EQ(result.response->usage, c.usage) << c.what;
        std::string joined;
        for (auto const& piece : result.pieces)
            joined += piece;
        EXPECT_EQ(joined, c.text) << c.what;
    }
}

// A NUL byte is no JSON white space: a chunk with one after its value is passed over, by the
// stream and by the tree's reading alike.
TEST(ChatStream, ANulByteAfterTheValueSkipsTheChunkInBothReadings)
{
    std::string const chunk = R"({"choices":[{"delta":{"content":"a"}}]})";
    std::vector<std::string> const lines {
        "data: " + chunk + std::string(1, '\0'),
        "data: " + chunk + std::string("\0tail", 5),
        "data: " + chunk + std::string(" \0 ", 3),
        R"(data: {"choices":[{"delta":{"content":"ok"}}]})",
    };
    auto result = run_lines(lines);
    ASSERT_FALSE(result.response.is_error()) << result.response.error().message();
    EXPECT_EQ(result.response->text, "ok");
    EXPECT_EQ(quarvel::assistant::test::trace_through_stream(lines), quarvel::assistant::test::trace_through_tree(lines));
}

// Bodies that are no event stream, or hold no chunk: the tree's reading gives the message the
// stream gives (the fuzzer's one-byte body 0x0e among them).
TEST(ChatStream, BodiesWithoutAChunkReadAsThroughATree)
{
    std::vector<std::vector<std::string>> const bodies = {
        { std::string(1, '\x0e') },
        { "" },
        { "", ": keep-alive", "event: ping", "id: 7", "retry: 100", "" },
        { "<html><body>Bad Gateway</body></html>" },
        { R"({"error":{"message":"The model is overloaded."}})" },
        { "Too many requests", "data: not json" },
        { "data: {}", "data: {\"choices\":[]}" },
        { "line one", ": comment", "line two", "data: [DONE]" },
    };
    for (auto const& lines : bodies) {
        std::string const expected = quarvel::assistant::test::trace_through_tree(lines);
        EXPECT_EQ(quarvel::assistant::test::trace_through_stream(lines), expected) << lines.front();
    }
    EXPECT_NE(quarvel::assistant::test::trace_through_tree({ std::string(1, '\x0e') }).find("the provider answered"), std::string::npos)
        << quarvel::assistant::test::trace_through_tree({ std::string(1, '\x0e') });

    // A megabyte and more of lines that bring nothing is given up in both readings.
    std::vector<std::string> idle(20000, ": keep-alive padding padding padding padding padding padding");
    idle.push_back(R"(data: {"choices":[{"delta":{"content":"late"}}]})");
    auto const idle_trace = quarvel::assistant::test::trace_through_tree(idle);
    EXPECT_NE(idle_trace.find("without any of the answer"), std::string::npos) << idle_trace;
    EXPECT_EQ(quarvel::assistant::test::trace_through_stream(idle), idle_trace);
}

// Chunks of real streams, cut and spliced at random: the stream reads each exactly as a tree
// parser reads it.
TEST(ChatStream, MutatedChunksReadAsThroughATree)
{
    std::vector<std::string> const seeds = {
        R"({"id":"chatcmpl-1","object":"chat.completion.chunk","created":1700000000,"model":"gpt-4o","choices":[{"index":0,"delta":{"role":"assistant","content":"The \"Tenant\" shall\n"},"logprobs":null,"finish_reason":null}]})",
        R"({"choices":[{"delta":{"content":"caf\u00e9 \ud83d\ude00 \u2014 caf\u00e9 \u00e9 \\ \/"}}],"usage":null})",
        R"({"choices":[{"delta":{"tool_calls":[{"index":0,"id":"call_1","type":"function","function":{"name":"read_document","arguments":"{\"document_index\":"}}]}}]})",
        R"({"choices":[{"delta":{"tool_calls":[{"index":1,"function":{"arguments":"0}"}},{"index":2,"id":"c","function":{"name":"x"}}]},"finish_reason":"tool_calls"}]})",
        R"({"choices":[],"usage":{"prompt_tokens":12,"completion_tokens":3,"total_tokens":15,"details":{"cached":[1,2.5e3,-4]}}})",
        R"({"error":{"message":"overloaded","type":"server_error","param":null,"code":503}})",
        R"({"choices":[{"content_filter_results":{"hate":{"filtered":false,"severity":"safe"}},"delta":{"content":"ok"},"finish_reason":"stop","index":0}],"created":-1.5E+2})",
    };
    std::vector<std::string> const pieces = {
        "{", "}", "[", "]", "\"", ",", ":", "\\", "\\u", "\\ud83d", "\\ude00", "\\u00", "0", "-", ".", "e", "1e999", "-1e400", "1e-400", "null", "true", " ",
        "\"content\":", "\"index\":", "\"usage\":", "\"choices\":", "\"tool_calls\":", "\"delta\":", "\"function\":", "\"arguments\":", "\"finish_reason\":",
        "\xEF\xBB\xBF", "\xC3\xA9", "\"x\"", "[]", "{}", "18446744073709551615", "18446744073709551616", "127", "128", "-0", "1.5", "\t", "\x01", "\"tool_calls\"",
    };
    std::mt19937 random(38);
    auto below = [&](size_t n) { return static_cast<size_t>(random() % n); };
    auto mutate = [&](std::string text) {
        for (size_t steps = 1 + below(3); steps > 0; --steps) {
            size_t const at = below(text.size() + 1);
            switch (below(4)) {
            case 0:
                text.erase(at, 1 + below(3));
                break;
            case 1:
            case 2:
                text.insert(at, pieces[below(pieces.size())]);
                break;
            default: {
                size_t const from = below(text.size() + 1);
                text.insert(at, text.substr(from, below(20)));
                break;
            }
            }
        }
        return text;
    };
    size_t differing = 0;
    for (int run = 0; run < 4000; ++run) {
        std::vector<std::string> lines;
        for (size_t count = 1 + below(6); count > 0; --count) {
            std::string const& seed = seeds[below(seeds.size())];
            lines.push_back((below(2) ? "data: " : "data:") + (below(4) ? mutate(seed) : seed));
        }
        std::string const expected = quarvel::assistant::test::trace_through_tree(lines);
        std::string const got = quarvel::assistant::test::trace_through_stream(lines);
        if (got != expected && ++differing <= 5) {
            std::string joined;
            for (auto const& line : lines)
                joined += line + '\n';
            ADD_FAILURE() << joined << "expected:\n" << expected << "\ngot:\n" << got;
        }
    }
    EXPECT_EQ(differing, 0u);
}

}
