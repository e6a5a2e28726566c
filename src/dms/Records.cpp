#include "dms/Records.h"

#include "stdx/JsonReader.h"
#include "stdx/StrictJson.h"

#include <limits>
#include <span>

namespace quarvel::dms {

using stdx::JsonReader;

namespace {

using Kind = JsonReader::Kind;

enum class Presence : uint8_t {
    Required,
    Optional,
};

struct Field {
    std::string_view name;
    Presence presence;
};

stdx::Report missing_field(std::string_view name) { return stdx::Report("missing field '" + std::string(name) + "'"); }

// One record, as an object or as an array of its values in field order; `read_field(i)` reads
// the value of field i where the reader stands.
template<typename ReadField>
stdx::ErrorOr<void> read_record(JsonReader& reader, std::span<Field const> fields, ReadField&& read_field)
{
    static_assert(sizeof(uint64_t) * 8 >= 16);
    if (reader.peek() == Kind::Array) {
        TRY(reader.enter_array());
        bool first = true;
        for (size_t i = 0; i < fields.size(); ++i) {
            if (!TRY(reader.next_element(first)))
                return reader.error("an array of " + std::to_string(fields.size()) + " values ends after " + std::to_string(i));
            TRY(read_field(i));
        }
        if (TRY(reader.next_element(first)))
            return reader.error("an array of more than " + std::to_string(fields.size()) + " values");
        return {};
    }
    if (reader.peek() != Kind::Object)
        return reader.error("expected an object or an array");
    TRY(reader.enter_object());
    uint64_t seen = 0;
    bool first = true;
    std::string name;
    while (TRY(reader.next_member(first, name))) {
        size_t index = 0;
        while (index < fields.size() && fields[index].name != name)
            ++index;
        if (index == fields.size()) {
            TRY(reader.skip_value());
            continue;
        }
        if (seen & (uint64_t(1) << index))
            return reader.error("duplicate field '" + name + "'");
        seen |= uint64_t(1) << index;
        TRY(read_field(index));
    }
    for (size_t i = 0; i < fields.size(); ++i) {
        if (fields[i].presence == Presence::Required && !(seen & (uint64_t(1) << i)))
            return missing_field(fields[i].name);
    }
    return {};
}

// A whole body: one value, then only white space.
template<typename Record, typename ReadValue>
stdx::ErrorOr<Record> read_body(std::string_view body, ReadValue&& read_value)
{
    JsonReader reader(body);
    Record record;
    TRY(read_value(reader, record));
    TRY(reader.expect_end());
    return record;
}

stdx::ErrorOr<void> read_text(JsonReader& reader, std::string& out) { return reader.read_string(out); }

stdx::ErrorOr<void> read_text(JsonReader& reader, std::optional<std::string>& out)
{
    if (reader.take_null()) {
        out.reset();
        return {};
    }
    return reader.read_string(out.emplace());
}

stdx::ErrorOr<void> read_instant(JsonReader& reader, Instant& out)
{
    std::string text;
    TRY(reader.read_string(text));
    auto instant = Instant::from_rfc3339(text);
    if (instant.is_error())
        return reader.error(instant.error().message());
    out = *instant;
    return {};
}

stdx::ErrorOr<void> read_instant(JsonReader& reader, std::optional<Instant>& out)
{
    if (reader.take_null()) {
        out.reset();
        return {};
    }
    return read_instant(reader, out.emplace());
}

stdx::ErrorOr<void> read_error_code(JsonReader& reader, ErrorCode& out)
{
    auto from_text = [&](std::string_view text) -> stdx::ErrorOr<void> {
        if (text == "NRC_NO_RECORD")
            out = ErrorCode::NoRecord;
        else if (text == "NRC_DB_INVALID")
            out = ErrorCode::DbInvalid;
        else
            return reader.error("an unknown error code");
        return {};
    };
    std::string text;
    if (reader.peek() == Kind::String) {
        TRY(reader.read_string(text));
        return from_text(text);
    }
    // The object form: the code as its only member, with null.
    if (reader.peek() != Kind::Object)
        return reader.error("expected an error code");
    TRY(reader.enter_object());
    bool first = true;
    if (!TRY(reader.next_member(first, text)))
        return reader.error("an empty error code");
    TRY(from_text(text));
    if (!reader.take_null())
        return reader.error("an error code with a value");
    if (TRY(reader.next_member(first, text)))
        return reader.error("an error code with more than one member");
    return {};
}

stdx::ErrorOr<void> read_message(JsonReader& reader, Message& message)
{
    static constexpr Field fields[] = {
        { "code", Presence::Required },
        { "code_message", Presence::Optional },
        { "field", Presence::Optional },
        { "data", Presence::Optional },
    };
    return read_record(reader, fields, [&](size_t index) -> stdx::ErrorOr<void> {
        switch (index) {
        case 0:
            return read_text(reader, message.code);
        case 1:
            return read_text(reader, message.code_message);
        case 2:
            return read_text(reader, message.field);
        default: {
            if (reader.take_null()) {
                message.data.reset();
                return {};
            }
            auto text = TRY(reader.skip_value());
            message.data = TRY(stdx::StrictJson::parse(text));
            return {};
        }
        }
    });
}

stdx::ErrorOr<void> read_document(JsonReader& reader, DocumentData& document)
{
    static constexpr Field fields[] = {
        { "id", Presence::Required },
        { "name", Presence::Optional },
        { "author", Presence::Required },
        { "author_description", Presence::Optional },
        { "checkout_date", Presence::Optional },
        { "checksum", Presence::Optional },
        { "class", Presence::Optional },
        { "class_description", Presence::Optional },
        { "comment", Presence::Optional },
        { "content_type", Presence::Optional },
        { "create_date", Presence::Required },
        { "create_profile_date", Presence::Optional },
        { "subject", Presence::Optional },
        { "type", Presence::Optional },
    };
    return read_record(reader, fields, [&](size_t index) -> stdx::ErrorOr<void> {
        switch (index) {
        case 0:
            return read_text(reader, document.id);
        case 1:
            return read_text(reader, document.name);
        case 2:
            return read_text(reader, document.author);
        case 3:
            return read_text(reader, document.author_description);
        case 4:
            return read_instant(reader, document.checkout_date);
        case 5:
            return read_text(reader, document.checksum);
        case 6:
            return read_text(reader, document.class_);
        case 7:
            return read_text(reader, document.class_description);
        case 8:
            return read_text(reader, document.comment);
        case 9:
            return read_text(reader, document.content_type);
        case 10:
            return read_instant(reader, document.create_date);
        case 11:
            return read_instant(reader, document.create_profile_date);
        case 12:
            return read_text(reader, document.subject);
        default:
            return read_text(reader, document.type);
        }
    });
}

}

stdx::ErrorOr<TokenResponse> TokenResponse::read(std::string_view body)
{
    static constexpr Field fields[] = {
        { "access_token", Presence::Required },
        { "refresh_token", Presence::Required },
        { "token_type", Presence::Required },
        { "expires_in", Presence::Required },
    };
    return read_body<TokenResponse>(body, [](JsonReader& reader, TokenResponse& token) {
        return read_record(reader, fields, [&](size_t index) -> stdx::ErrorOr<void> {
            switch (index) {
            case 0:
                return read_text(reader, token.access_token);
            case 1:
                return read_text(reader, token.refresh_token);
            case 2:
                return read_text(reader, token.token_type);
            default:
                token.expires_in = TRY(reader.read_unsigned());
                return {};
            }
        });
    });
}

stdx::ErrorOr<Unauthorized> Unauthorized::read(std::string_view body)
{
    static constexpr Field fields[] = {
        { "code", Presence::Required },
        { "code_message", Presence::Optional },
        { "dms_version", Presence::Optional },
        { "transaction", Presence::Optional },
        { "messages", Presence::Required },
    };
    return read_body<Unauthorized>(body, [](JsonReader& reader, Unauthorized& record) {
        return read_record(reader, fields, [&](size_t index) -> stdx::ErrorOr<void> {
            switch (index) {
            case 0:
                return read_error_code(reader, record.code);
            case 1:
                return read_text(reader, record.code_message);
            case 2:
                return read_text(reader, record.dms_version);
            case 3:
                return read_text(reader, record.transaction);
            default: {
                if (reader.peek() != Kind::Array)
                    return reader.error("expected an array of messages");
                TRY(reader.enter_array());
                record.messages.clear();
                bool first = true;
                while (TRY(reader.next_element(first)))
                    TRY(read_message(reader, record.messages.emplace_back()));
                return {};
            }
            }
        });
    });
}

stdx::ErrorOr<NotFound> NotFound::read(std::string_view body)
{
    static constexpr Field fields[] = {
        { "code", Presence::Required },
        { "code_message", Presence::Optional },
        { "field", Presence::Optional },
    };
    return read_body<NotFound>(body, [](JsonReader& reader, NotFound& record) {
        return read_record(reader, fields, [&](size_t index) -> stdx::ErrorOr<void> {
            switch (index) {
            case 0:
                return read_text(reader, record.code);
            case 1:
                return read_text(reader, record.code_message);
            default:
                return read_text(reader, record.field);
            }
        });
    });
}

stdx::ErrorOr<std::vector<DocumentData>> deserialize_results(JsonReader& reader)
{
    if (reader.peek() != Kind::Object)
        return reader.error("\"data\" is not an object");
    TRY(reader.enter_object());
    std::optional<std::vector<DocumentData>> results;
    bool first = true;
    std::string name;
    while (TRY(reader.next_member(first, name))) {
        if (name != "results" || results) {
            TRY(reader.skip_value());
            continue;
        }
        if (reader.peek() != Kind::Array)
            return reader.error("\"results\" is not an array");
        TRY(reader.enter_array());
        auto& list = results.emplace();
        bool first_document = true;
        while (TRY(reader.next_element(first_document)))
            TRY(read_document(reader, list.emplace_back()));
    }
    if (!results)
        return missing_field("results");
    return std::move(*results);
}

stdx::ErrorOr<Response> Response::read(std::string_view body)
{
    static constexpr Field fields[] = {
        { "data", Presence::Required },
        { "total_count", Presence::Optional },
    };
    return read_body<Response>(body, [](JsonReader& reader, Response& response) {
        return read_record(reader, fields, [&](size_t index) -> stdx::ErrorOr<void> {
            if (index == 0) {
                response.data = TRY(deserialize_results(reader));
                return {};
            }
            if (reader.take_null()) {
                response.total_count.reset();
                return {};
            }
            int64_t const count = TRY(reader.read_signed());
            if (count < std::numeric_limits<int32_t>::min() || count > std::numeric_limits<int32_t>::max())
                return reader.error("\"total_count\" is out of range");
            response.total_count = static_cast<int32_t>(count);
            return {};
        });
    });
}

}
