#pragma once

#include "dms/Instant.h"
#include "stdx/ErrorOr.h"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quarvel::stdx {
class JsonReader;
}

namespace quarvel::dms {

// The records the document-management service sends. Each reader takes one JSON value followed
// only by white space: an object whose members are matched by exact name (others skipped, a
// known one twice or a required one missing refused), or an array of the values in the
// record's order.

// The reply of the token request.
struct TokenResponse {
    std::string access_token;
    std::string refresh_token;
    std::string token_type;
    uint64_t expires_in { 0 };

    static stdx::ErrorOr<TokenResponse> read(std::string_view body);
};

enum class ErrorCode : uint8_t {
    NoRecord,
    DbInvalid,
};

struct Message {
    std::string code;
    std::optional<std::string> code_message;
    std::optional<std::string> field;
    std::optional<nlohmann::json> data;
};

// The body of a 401 answer.
struct Unauthorized {
    ErrorCode code { ErrorCode::NoRecord };
    std::optional<std::string> code_message;
    std::optional<std::string> dms_version;
    std::optional<std::string> transaction;
    std::vector<Message> messages;

    static stdx::ErrorOr<Unauthorized> read(std::string_view body);
};

// The body of a 404 answer.
struct NotFound {
    std::string code;
    std::optional<std::string> code_message;
    std::optional<std::string> field;

    static stdx::ErrorOr<NotFound> read(std::string_view body);
};

// One document of a search.
struct DocumentData {
    std::string id;
    std::optional<std::string> name;
    std::string author;
    std::optional<std::string> author_description;
    std::optional<Instant> checkout_date;
    std::optional<std::string> checksum;
    std::optional<std::string> class_;
    std::optional<std::string> class_description;
    std::optional<std::string> comment;
    std::optional<std::string> content_type;
    Instant create_date;
    std::optional<Instant> create_profile_date;
    std::optional<std::string> subject;
    std::optional<std::string> type;
};

// The reply of a search.
struct Response {
    std::vector<DocumentData> data;
    std::optional<int32_t> total_count;

    static stdx::ErrorOr<Response> read(std::string_view body);
};

// The search reply's "data" member: an object whose first "results" member is the list of
// documents (a later one is skipped).
stdx::ErrorOr<std::vector<DocumentData>> deserialize_results(stdx::JsonReader&);

}
