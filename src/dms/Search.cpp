/*
 * Turns the set options of a search into query pairs, sends them in a GET for one library's
 * documents and decodes the reply. The `value_text` overloads give each option type its query
 * text; the type of the field picks the overload.
 */
#include "dms/Search.h"

#include "dms/Download.h"

namespace quarvel::dms {

namespace {

std::string value_text(std::string const& text) { return text; }
std::string value_text(bool flag) { return flag ? "true" : "false"; }
std::string value_text(int32_t number) { return std::to_string(number); }
std::string value_text(Instant const& instant) { return instant.to_rfc3339(); }
// Compact, on one line; invalid UTF-8 is replaced, where the default handler would throw.
std::string value_text(nlohmann::json const& value) { return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace); }
std::string value_text(PagingMode mode) { return mode == PagingMode::Standard ? "standard" : "standard_cursor"; }

}

std::vector<platform::QueryPair> SearchOptions::query_pairs() const
{
    std::vector<platform::QueryPair> pairs;
// This tests whether the option is set, not its value: a flag set to false is still sent, as
// "false".
#define QUARVEL_SEARCH_OPTION(field, key, kind) \
    if (field)                                  \
        pairs.push_back({ key, value_text(*field) });
#include "dms/SearchOptions.def"
    return pairs;
}

DmsOr<Response> get_all(DmsClient& client, SearchOptions options)
{
    // An empty id would leave "/libraries//documents" in the path.
    if (options.library_id.empty())
        return DmsError::network(stdx::Report("the library id is empty"));
    std::string const path = "/work/api/v2/customers/" + std::to_string(options.customer_id) + "/libraries/" + path_segment(options.library_id) + "/documents";
    auto response = send_service_get(client, path, options.query_pairs(), options.auth_token);
    if (response.is_error())
        return response.release_error();
    return by_status<Response>(*response, [](std::string& body) -> DmsOr<Response> {
        // Checked before decoding, so an oversized body is never parsed.
        if (body.size() > DmsClient::max_json_reply)
            return DmsError::network(stdx::Report("reply too large"));
        auto decoded = Response::read(body);
        if (decoded.is_error())
            return unreadable_reply(decoded.release_error());
        return decoded.release_value();
    });
}

}
