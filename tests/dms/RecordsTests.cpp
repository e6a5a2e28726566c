#include "dms/Records.h"

#include <gtest/gtest.h>

using namespace quarvel::dms;

TEST(TokenResponse, ReadsStrictly)
{
    struct Case {
        char const* body;
        // The lifetime read, or the start of the refusal.
        std::optional<uint64_t> expires_in;
        char const* refusal;
    };
    Case const cases[] = {
        { R"({"access_token":"a","refresh_token":"r","token_type":"bearer","expires_in":3600})", 3600, nullptr },
        { R"({"access_token":"a","scope":"admin","refresh_token":"r","extra":{"x":[1,{"y":null}]},"token_type":"bearer","expires_in":0})", 0, nullptr },
        { R"(["a","r","bearer",18446744073709551615])", 18446744073709551615ull, nullptr },
        { " \n{\"access_token\":\"a\",\"refresh_token\":\"r\",\"token_type\":\"t\",\"expires_in\":5}\r\n\t ", 5, nullptr },
        { R"({"access_token":"a","refresh_token":"r","token_type":"bearer","expires_in":3600.0})", std::nullopt, "a fraction where an integer is expected" },
        { R"({"access_token":"a","refresh_token":"r","token_type":"bearer","expires_in":-1})", std::nullopt, "a negative number" },
        { R"({"access_token":"a","refresh_token":"r","token_type":"bearer","expires_in":"3600"})", std::nullopt, "expected a number" },
        { R"({"access_token":"a","refresh_token":"r","token_type":"bearer","expires_in":18446744073709551616})", std::nullopt, "a number out of range" },
        { R"({"access_token":"a","token_type":"bearer","expires_in":3600})", std::nullopt, "missing field 'refresh_token'" },
        { R"({"access_token":"a","access_token":"b","refresh_token":"r","token_type":"bearer","expires_in":1})", std::nullopt, "duplicate field 'access_token'" },
        { R"({"access_token":"a","refresh_token":"r","token_type":"bearer","expires_in":1} x)", std::nullopt, "text after the value" },
        { R"({"access_token":"a","refresh_token":"r","token_type":"bearer","expires_in":1}{})", std::nullopt, "text after the value" },
        { R"(["a","r","bearer"])", std::nullopt, "an array of 4 values ends after 3" },
        { R"(["a","r","bearer",1,2])", std::nullopt, "an array of more than 4 values" },
        // The service's error answer (status 400) is no token.
        { R"({"error":"invalid_grant","error_description":"Bad credentials"})", std::nullopt, "missing field 'access_token'" },
        { "", std::nullopt, "expected an object or an array" },
        { R"({"access_token":"a",})", std::nullopt, "expected a member name" },
    };
    for (auto const& c : cases) {
        auto token = TokenResponse::read(c.body);
        if (c.expires_in) {
            ASSERT_FALSE(token.is_error()) << c.body << ": " << token.error().message();
            EXPECT_EQ(token->access_token, "a");
            EXPECT_EQ(token->expires_in, *c.expires_in) << c.body;
            continue;
        }
        ASSERT_TRUE(token.is_error()) << c.body;
        EXPECT_TRUE(token.error().message().starts_with(c.refusal)) << c.body << ": " << token.error().message();
    }
}

TEST(TokenResponse, ErrorsNameTheByteWhereReadingStopped)
{
    auto token = TokenResponse::read(R"({"access_token":"a","refresh_token":"r","token_type":"t","expires_in":1}  !)");
    ASSERT_TRUE(token.is_error());
    EXPECT_EQ(token.error().message(), "text after the value at byte 74");
}

TEST(ErrorBodies, ReadAsTheServiceWritesThem)
{
    auto unauthorized = Unauthorized::read(R"({"code":"NRC_DB_INVALID","messages":[]})");
    ASSERT_FALSE(unauthorized.is_error()) << unauthorized.error().message();
    EXPECT_EQ(unauthorized->code, ErrorCode::DbInvalid);
    EXPECT_FALSE(unauthorized->code_message || unauthorized->dms_version || unauthorized->transaction);
    EXPECT_TRUE(unauthorized->messages.empty());

    auto object_code = Unauthorized::read(R"({"code":{"NRC_NO_RECORD":null},"dms_version":"10.4","messages":[{"code":"X","data":{"k":[1,2]}},{"code":"Y","data":null,"field":"id"}]})");
    ASSERT_FALSE(object_code.is_error()) << object_code.error().message();
    EXPECT_EQ(object_code->code, ErrorCode::NoRecord);
    EXPECT_EQ(object_code->dms_version, "10.4");
    ASSERT_EQ(object_code->messages.size(), 2u);
    EXPECT_EQ(object_code->messages[0].data, nlohmann::json::parse(R"({"k":[1,2]})"));
    EXPECT_FALSE(object_code->messages[1].data);
    EXPECT_EQ(object_code->messages[1].field, "id");

    char const* refused[] = {
        R"({"code":"NRC_OTHER","messages":[]})",
        R"({"code":"NRC_DB_INVALID"})",
        R"({"code":{"NRC_NO_RECORD":1},"messages":[]})",
        R"({"code":{"NRC_NO_RECORD":null,"NRC_DB_INVALID":null},"messages":[]})",
        R"({"code":7,"messages":[]})",
        R"({"code":"NRC_DB_INVALID","messages":[{"code":"X","data":{"a":1,"a":2}}]})",
        R"({"code":"NRC_DB_INVALID","messages":[],"messages":[]})",
        R"({"code":"NRC_DB_INVALID","messages":{}})",
    };
    for (char const* body : refused)
        EXPECT_TRUE(Unauthorized::read(body).is_error()) << body;

    auto not_found = NotFound::read(R"({"code":"X"})");
    ASSERT_FALSE(not_found.is_error());
    EXPECT_EQ(not_found->code, "X");
    EXPECT_FALSE(not_found->code_message || not_found->field);
    auto array_form = NotFound::read(R"(["X",null,"name"])");
    ASSERT_FALSE(array_form.is_error());
    EXPECT_EQ(array_form->field, "name");
    EXPECT_TRUE(NotFound::read("").is_error());
    EXPECT_TRUE(NotFound::read(R"({"code":null})").is_error());
}

TEST(Response, ReadsTheSearchReply)
{
    std::string const document = R"({"id":"LIB!12.1","author":"JD","create_date":"2024-03-05 10:07:02+01:00","name":null,"type":"ACROBAT","unknown":[{}]})";
    struct Case {
        std::string body;
        // Documents read, or the start of the refusal.
        std::optional<size_t> documents;
        std::optional<int32_t> total_count;
        char const* refusal;
    };
    Case const cases[] = {
        { R"({"data":{"results":[]}})", 0, std::nullopt, nullptr },
        { R"({"data":{"results":[]},"total_count":null})", 0, std::nullopt, nullptr },
        { R"({"total_count":-1,"data":{"results":[)" + document + "," + document + "]}}", 2, -1, nullptr },
        { R"({"data":{"results":[)" + document + R"(],"results":[1]},"extra":1})", 1, std::nullopt, nullptr },
        { R"({"data":{"other":[]}})", std::nullopt, std::nullopt, "missing field 'results'" },
        { R"({"data":[]})", std::nullopt, std::nullopt, "\"data\" is not an object" },
        { R"({"data":{"results":{}}})", std::nullopt, std::nullopt, "\"results\" is not an array" },
        { R"({"data":{"results":[]},"data":{"results":[]}})", std::nullopt, std::nullopt, "duplicate field 'data'" },
        { R"({"data":{"results":[]},"total_count":3000000000})", std::nullopt, std::nullopt, "\"total_count\" is out of range" },
        { R"({"data":{"results":[]},"total_count":1.5})", std::nullopt, std::nullopt, "a fraction" },
        { R"({"total_count":1})", std::nullopt, std::nullopt, "missing field 'data'" },
        { R"({"data":{"results":[{"author":"JD","create_date":"2024-03-05T09:07:02Z"}]}})", std::nullopt, std::nullopt, "missing field 'id'" },
        { R"({"data":{"results":[{"id":"1","author":"JD","create_date":"2024-03-05T09:07:02"}]}})", std::nullopt, std::nullopt, "no UTC offset" },
        { R"({"data":{"results":[{"id":"1","author":"JD","create_date":"2024-03-05T09:07:02Z","id":"2"}]}})", std::nullopt, std::nullopt, "duplicate field 'id'" },
        { R"({"data":{"results":[]}}])", std::nullopt, std::nullopt, "text after the value" },
    };
    for (auto const& c : cases) {
        auto response = Response::read(c.body);
        if (c.documents) {
            ASSERT_FALSE(response.is_error()) << c.body << ": " << response.error().message();
            EXPECT_EQ(response->data.size(), *c.documents) << c.body;
            EXPECT_EQ(response->total_count, c.total_count) << c.body;
            continue;
        }
        ASSERT_TRUE(response.is_error()) << c.body;
        EXPECT_TRUE(response.error().message().starts_with(c.refusal)) << c.body << ": " << response.error().message();
    }

    auto response = Response::read(R"({"data":{"results":[)" + document + "]}}");
    ASSERT_FALSE(response.is_error());
    auto const& read = response->data[0];
    EXPECT_EQ(read.id, "LIB!12.1");
    EXPECT_FALSE(read.name);
    EXPECT_EQ(read.type, "ACROBAT");
    EXPECT_EQ(read.create_date, (Instant { 1709629622, 0 }));
    EXPECT_FALSE(read.checkout_date);
}

TEST(Response, ReadsADocumentInItsArrayForm)
{
    auto response = Response::read(R"([{"results":[["7","n","a",null,"2024-03-05T09:07:02Z","c","k",null,null,null,"2024-03-05T09:07:02.5Z",null,"s","WORD"]]},5])");
    ASSERT_FALSE(response.is_error()) << response.error().message();
    ASSERT_EQ(response->data.size(), 1u);
    auto const& document = response->data[0];
    EXPECT_EQ(document.name, "n");
    EXPECT_EQ(document.checkout_date, (Instant { 1709629622, 0 }));
    EXPECT_EQ(document.class_, "k");
    EXPECT_EQ(document.create_date, (Instant { 1709629622, 500000000 }));
    EXPECT_EQ(document.type, "WORD");
    EXPECT_EQ(response->total_count, 5);
}
