/*
 * Compares the text StorageWriter produces with literal JSON, byte for byte, so member order,
 * spacing and escaping are all fixed. One test takes a default Storage, one a record with each
 * member changed, and one calls append_string alone for the escaping of strings.
 */
#include "quarvel/storage/StorageWriter.h"

#include <gtest/gtest.h>

using namespace quarvel::app;

namespace {

std::string default_record_text()
{
    // The order, the missing blanks and the written-out nulls are part of what is checked.
    // Formatting marks is the one flag that is true by default.
    std::string text = "{\"install_id\":\"\",\"folders\":[],\"files\":[],\"language\":null,"
                       "\"identity\":{\"first_name\":null,\"last_name\":null,\"organization\":null},"
                       "\"organization\":null,\"dark_mode\":false,\"formatting_marks\":true,\"blackline_mode\":false,"
                       "\"active_folder\":null,\"panels\":[],"
                       "\"provider\":{\"Quarvel\":{\"name\":\"Quarvel\",\"token\":null,\"model\":null,\"url\":\"";
    text += relay_url();
    text += "\",\"query_parameters\":[[\"id\",\"anonymous\"]],\"location\":\"Memory\",\"payload_type\":\"Json\"}},"
            "\"clean_exit\":false,\"openai_api_key\":null}";
    return text;
}

}

TEST(StorageWriter, WritesTheDefaultRecordByteForByte)
{
    // The expected text takes its address from relay_url() too, so the comparison below would pass
    // with any address. These two checks fix its scheme and its path.
    EXPECT_TRUE(relay_url().starts_with("https://"));
    EXPECT_TRUE(relay_url().ends_with("/assistant-streaming"));
    EXPECT_EQ(StorageWriter::to_json(Storage {}), default_record_text());
}

TEST(StorageWriter, WritesEveryMemberInOrderWithoutSecrets)
{
    // Each member gets a value other than its default, so one that is skipped or swapped with
    // another shows in the text.
    Storage storage;
    storage.install_id = "0123456789abcdef";
    storage.folders = { "/work/a", "/work/b" };
    storage.files = { "/work/a/x.docx" };
    storage.language = "de";
    storage.identity = { "Ann", std::nullopt, "Firm" };
    storage.organization = "Org";
    storage.dark_mode = true;
    storage.formatting_marks = false;
    storage.blackline_mode = true;
    storage.active_folder = "/work/a";
    storage.panels = { { "/work/a/x.docx", "/work/a/y.pdf" }, {} };
    storage.provider.kind = ProviderKind::Custom;
    // The second value is the token. It and the API key set below must both come out as null,
    // while the path of the token file is written.
    storage.provider.configuration = { "Mine", "sk-secret", "gpt", "https://example.test/v1", { { "a", "1" }, { "b", "2" } },
        TokenLocation::file("/keys/token"), PayloadType::Form };
    storage.clean_exit = true;
    storage.openai_api_key = "sk-other";
    EXPECT_EQ(StorageWriter::to_json(storage),
        "{\"install_id\":\"0123456789abcdef\",\"folders\":[\"/work/a\",\"/work/b\"],\"files\":[\"/work/a/x.docx\"],\"language\":\"de\","
        "\"identity\":{\"first_name\":\"Ann\",\"last_name\":null,\"organization\":\"Firm\"},\"organization\":\"Org\","
        "\"dark_mode\":true,\"formatting_marks\":false,\"blackline_mode\":true,\"active_folder\":\"/work/a\","
        "\"panels\":[[\"/work/a/x.docx\",\"/work/a/y.pdf\"],[]],"
        "\"provider\":{\"Custom\":{\"name\":\"Mine\",\"token\":null,\"model\":\"gpt\",\"url\":\"https://example.test/v1\","
        "\"query_parameters\":[[\"a\",\"1\"],[\"b\",\"2\"]],\"location\":{\"File\":\"/keys/token\"},\"payload_type\":\"Form\"}},"
        "\"clean_exit\":true,\"openai_api_key\":null}");
}

TEST(StorageWriter, EscapesOnlyWhatJsonRequires)
{
    struct Case {
        // A std::string and not a char pointer, because one case contains a NUL byte, at which a C
        // string would end.
        std::string text;
        char const* json;
    };
    // Slashes, 0x7F and valid multi-byte characters pass through unchanged. A lone lead byte such
    // as 0xC3 becomes one replacement character.
    Case const cases[] = {
        { "plain", "\"plain\"" },
        { "a\"b\\c", "\"a\\\"b\\\\c\"" },
        { "\b\t\n\f\r", "\"\\b\\t\\n\\f\\r\"" },
        { std::string("\x00\x01\x1f", 3), "\"\\u0000\\u0001\\u001f\"" },
        { "/slash and \x7f", "\"/slash and \x7f\"" },
        { "Müller ∑ 😀", "\"Müller ∑ 😀\"" },
        // Bytes that are not UTF-8 would make the file unreadable; they become U+FFFD.
        { "a\xff" "b", "\"a\xEF\xBF\xBD" "b\"" },
        { "\xC3", "\"\xEF\xBF\xBD\"" },
    };
    for (auto const& c : cases) {
        // Starts empty for each case, so the result is exactly one quoted string.
        std::string out;
        StorageWriter::append_string(out, c.text);
        EXPECT_EQ(out, c.json);
    }
}
