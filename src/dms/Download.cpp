#include "dms/Download.h"

namespace quarvel::dms {

DmsOr<platform::HttpResponse> send_service_get(DmsClient& client, std::string_view path, std::vector<platform::QueryPair> const& query, std::string_view auth_token)
{
    auto request = client.authorized_get(path);
    if (request.is_error())
        return request.release_error();
    request->url = platform::HttpClient::with_query(request->url, query);
    request->headers.push_back({ "x-auth-token", std::string(auth_token) });
    return client.send(*request);
}

DmsOr<std::string> download_single(DmsClient& client, DownloadRequest request)
{
    if (request.library_id.empty() || request.document_id.empty())
        return DmsError::network(stdx::Report("a library or document id is empty"));
    std::string const path = "/work/api/v2/customers/" + std::to_string(request.customer_id) + "/libraries/" + path_segment(request.library_id) + "/documents/" + path_segment(request.document_id) + "/download";
    std::vector<platform::QueryPair> query;
    if (request.activity)
        query.push_back({ "activity", *request.activity == DownloadActivity::View ? "view" : "latest" });
    if (request.latest)
        query.push_back({ "latest", *request.latest ? "true" : "false" });
    auto response = send_service_get(client, path, query, request.auth_token);
    if (response.is_error())
        return response.release_error();
    return by_status<std::string>(*response, [](std::string& body) -> DmsOr<std::string> { return std::move(body); });
}

}
