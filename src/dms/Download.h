#pragma once

#include "dms/DmsClient.h"

#include <cstdint>
#include <optional>
#include <string>

namespace quarvel::dms {

enum class DownloadActivity : uint8_t {
    View,
    Latest,
};

struct DownloadRequest {
    int32_t customer_id { 0 };
    std::string library_id;
    std::string document_id;
    std::string auth_token;
    std::optional<DownloadActivity> activity;
    std::optional<bool> latest;
};

// The content of one document, bytes as sent.
DmsOr<std::string> download_single(DmsClient&, DownloadRequest);

// What a 401, a 404 or another failing status means, its body read; `success` reads the body
// of a 2xx answer. Shared by the download and the search.
template<typename T, typename Success>
DmsOr<T> by_status(platform::HttpResponse& response, Success&& success)
{
    if (response.is_success())
        return success(response.body);
    if (response.status != 401 && response.status != 404)
        return DmsError { DmsError::Status { response.status, std::string(reason_phrase(response.status)) } };
    if (response.body.size() > DmsClient::max_json_reply)
        return DmsError::network(stdx::Report("reply too large"));
    if (response.status == 401) {
        auto body = Unauthorized::read(response.body);
        if (body.is_error())
            return unreadable_reply(body.release_error());
        return DmsError { body.release_value() };
    }
    auto body = NotFound::read(response.body);
    if (body.is_error())
        return unreadable_reply(body.release_error());
    return DmsError { body.release_value() };
}

// The request of a service path with its query and "x-auth-token", sent; ids checked first.
DmsOr<platform::HttpResponse> send_service_get(DmsClient&, std::string_view path, std::vector<platform::QueryPair> const& query, std::string_view auth_token);

}
