#include "assistant/ChatRequest.h"
#include "assistant/ProviderErrors.h"
#include "translations/CurrentLocale.h"

#include <gtest/gtest.h>

namespace quarvel::assistant {

TEST(ProviderErrors, TheProvidersOwnMessageIsReadFromItsBody)
{
    struct Case {
        char const* body;
        std::optional<std::string> message;
    };
    Case const cases[] = {
        { R"({"error":{"message":"Incorrect API key provided: sk-test.","type":"invalid_request_error","code":"invalid_api_key"}})", "Incorrect API key provided: sk-test." },
        { R"({"type":"error","error":{"type":"authentication_error","message":"invalid x-api-key"}})", "invalid x-api-key" },
        { R"([{"error":{"code":400,"message":"API key not valid.","status":"INVALID_ARGUMENT"}}])", "API key not valid." },
        { R"({"error":"model not found"})", "model not found" },
        { R"({"message":"Rate limit exceeded"})", "Rate limit exceeded" },
        { R"({"detail":"Not Found"})", "Not Found" },
        { "  upstream connect error\nor disconnect\n", "upstream connect error" },
        { "{\"error\":{\"message\":\"line one\\nline\\ttwo\"}}", "line one line two" },
        { R"({"error":{"code":500}})", std::nullopt },
        { R"({"error":{"message":""}})", std::nullopt },
        { "<html><body><h1>502 Bad Gateway</h1></body></html>", std::nullopt },
        { "{not json", std::nullopt },
        { "", std::nullopt },
        { "\xff\xfe", std::nullopt },
    };
    for (auto const& c : cases)
        EXPECT_EQ(provider_message(c.body), c.message) << c.body;
    // A long message is cut between characters.
    auto cut = provider_message("{\"error\":\"" + std::string(399, 'a') + "\xc3\xa9\xc3\xa9\"}");
    ASSERT_TRUE(cut);
    EXPECT_EQ(*cut, std::string(399, 'a') + "\xe2\x80\xa6");
}

TEST(ProviderErrors, EachFailureSaysWhatWentWrongAndWhatToCheck)
{
    Provider custom;
    custom.kind = ProviderKind::Custom;
    custom.configuration.url = "http://127.0.0.1:9/v1/chat/completions";
    Provider relay;
    using Kind = ExchangeFailure::Kind;
    auto status = [](long code, std::string body) { return ExchangeFailure { Kind::Status, "LLM API returned ...", code, std::move(body) }; };
    struct Case {
        ExchangeFailure failure;
        Provider const* provider;
        char const* text;
    };
    Case const cases[] = {
        { status(401, R"({"error":{"message":"Incorrect API key provided: sk-test."}})"), &custom,
            "The provider refused the token (401 Unauthorized): Incorrect API key provided: sk-test. Check the token in Settings." },
        { status(403, ""), &custom, "The provider refused the token (403 Forbidden). Check the token in Settings." },
        { status(404, R"({"error":{"message":"The model `gpt-9` does not exist"}})"), &custom,
            "The provider has nothing at this address (404 Not Found): The model `gpt-9` does not exist. Check the address and the model in Settings." },
        { status(429, "slow down"), &custom, "The provider is busy or its limit for this account is reached (429 Too Many Requests): slow down. Try again later." },
        { status(503, "<html>Service Unavailable</html>"), &custom, "The provider failed (503 Service Unavailable). Try again later." },
        { status(400, R"({"error":{"message":"Invalid schema for function 'x'"}})"), &custom, "The provider refused the request (400 Bad Request): Invalid schema for function 'x'." },
        { status(401, ""), &relay, "The provider refused the token (401 Unauthorized)." },
        { { Kind::Connection, "HTTP request failed: Failed to connect to 127.0.0.1 port 9 after 0 ms: Couldn't connect to server", 0, {} }, &custom,
            "The provider could not be reached at http://127.0.0.1:9/v1/chat/completions: Failed to connect to 127.0.0.1 port 9 after 0 ms: Couldn't connect to server. Check the address in Settings and the network connection." },
        { { Kind::Connection, "HTTP request failed: Could not resolve host: relay", 0, {} }, &relay,
            "The provider could not be reached: Could not resolve host: relay. Check the network connection." },
        { { Kind::NoStream, "the answer is not a chat-completions stream (content type text/html); it begins \"<html>\"", 0, {} }, &custom,
            "The provider's answer could not be read: the answer is not a chat-completions stream (content type text/html); it begins \"<html>\". Check the address in Settings." },
        { { Kind::Stream, "stream did not contain valid UTF-8", 0, {} }, &custom, "The provider's answer could not be read: stream did not contain valid UTF-8." },
        { { Kind::Reported, "The server is overloaded", 0, {} }, &custom, "The provider broke off its answer: The server is overloaded. Try again later." },
        { { Kind::Reported, "", 0, {} }, &custom, "The provider broke off its answer. Try again later." },
        { { Kind::Request, "invalid token", 0, {} }, &custom, "The token in Settings holds characters a token cannot have. Check the token in Settings." },
    };
    for (auto const& c : cases) {
        EXPECT_EQ(failure_text(c.failure, *c.provider), c.text) << c.failure.message;
        // Never the raw body.
        if (!c.failure.body.empty() && c.failure.body.front() == '{') {
            EXPECT_EQ(failure_text(c.failure, *c.provider).find('{'), std::string::npos);
        }
    }
}

// A provider that repeats the token it refused, in any kind of failure: the chat never shows
// the token, nor a piece of it where the message is cut.
TEST(ProviderErrors, TheTokenSentIsNeverShownBack)
{
    using Kind = ExchangeFailure::Kind;
    std::string const token = "sk-live-ABCDEF987654";
    Provider custom;
    custom.kind = ProviderKind::Custom;
    custom.configuration.url = "http://127.0.0.1:9/v1/chat/completions";
    custom.configuration.token = "  " + token + "\n";
    struct Case {
        ExchangeFailure failure;
        std::string text;
    };
    Case const cases[] = {
        { { Kind::Status, "", 401, R"({"error":{"message":"Incorrect API key provided: sk-live-ABCDEF987654."}})" },
            "The provider refused the token (401 Unauthorized): Incorrect API key provided: ********. Check the token in Settings." },
        { { Kind::Status, "", 400, "bad key sk-live-ABCDEF987654 and sk-live-ABCDEF987654 again" }, "The provider refused the request (400 Bad Request): bad key ******** and ******** again." },
        { { Kind::Reported, "key sk-live-ABCDEF987654 revoked", 0, {} }, "The provider broke off its answer: key ******** revoked. Try again later." },
        { { Kind::Stream, "sk-live-ABCDEF987654", 0, {} }, "The provider's answer could not be read: ********." },
        // Where the message is cut to length, the token would be cut in half.
        { { Kind::Status, "", 401, std::string(390, 'a') + " sk-live-ABCDEF987654" },
            "The provider refused the token (401 Unauthorized): " + std::string(390, 'a') + " ********. Check the token in Settings." },
    };
    for (auto const& c : cases) {
        auto const text = failure_text(c.failure, custom);
        EXPECT_EQ(text, c.text) << c.failure.message << c.failure.body;
        EXPECT_EQ(text.find("sk-live"), std::string::npos) << text;
    }
    // Without a token, the provider's words stay as they are.
    custom.configuration.token.reset();
    EXPECT_EQ(failure_text({ Kind::Reported, "key sk-live-ABCDEF987654 revoked", 0, {} }, custom),
        "The provider broke off its answer: key sk-live-ABCDEF987654 revoked. Try again later.");
}

// The panel shows the failures in the interface's language; what the provider said stays as
// it said it.
TEST(ProviderErrors, FailuresAreToldInTheInterfacesLanguage)
{
    struct LocaleReset {
        ~LocaleReset() { translations::set_current_locale("en"); }
    } reset;
    Provider custom;
    custom.kind = ProviderKind::Custom;
    custom.configuration.url = "http://127.0.0.1:9/v1/chat/completions";
    translations::set_current_locale("de");
    EXPECT_EQ(failure_text({ ExchangeFailure::Kind::Status, "", 429, R"({"error":{"message":"slow down"}})" }, custom),
        "Der Anbieter ist ausgelastet oder das Limit für dieses Konto ist erreicht (429 Too Many Requests): slow down. Versuchen Sie es später erneut.");
    EXPECT_EQ(failure_text({ ExchangeFailure::Kind::Connection, "HTTP request failed: refused", 0, {} }, custom),
        "Der Anbieter ist nicht erreichbar unter http://127.0.0.1:9/v1/chat/completions: refused. Prüfen Sie die Adresse in den Einstellungen und die Netzwerkverbindung.");
    translations::set_current_locale("ja");
    EXPECT_EQ(failure_text({ ExchangeFailure::Kind::Reported, "", 0, {} }, custom), "プロバイダーが応答を中断しました。後でもう一度お試しください。");
}

}
