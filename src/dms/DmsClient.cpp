#include "dms/DmsClient.h"

namespace quarvel::dms {

namespace {

constexpr std::string_view too_large_prefix = "The answer is larger than";

DmsError reply_too_large() { return DmsError::network(stdx::Report("reply too large")); }

DmsError request_failed(stdx::Report error)
{
    if (error.message().starts_with(too_large_prefix))
        return reply_too_large();
    return DmsError::network(std::move(error));
}

}

platform::HttpLimits DmsClient::http_limits()
{
    platform::HttpLimits limits;
    limits.low_speed_bytes = 1;
    limits.low_speed_time = std::chrono::seconds(30);
    limits.total_timeout = std::chrono::seconds(60);
    limits.max_body = max_download;
    return limits;
}

DmsError unreadable_reply(stdx::Report json_error)
{
    return DmsError::network(stdx::Report("the service's reply could not be read", std::move(json_error)));
}

DmsOr<TokenResponse> DmsClient::login(platform::HttpClient& http, Credentials const& credentials, DmsSettings const& settings, std::atomic<bool> const* cancel)
{
    std::string body = platform::HttpClient::form_body({
        { "grant_type", "password" },
        { "scope", "admin" },
        { "client_id", settings.oauth_client_id },
        { "client_secret", credentials.imanage_client_secret },
        { "username", credentials.imanage_username },
        { "password", credentials.imanage_password },
    });
    auto response = http.post(settings.base_url + "/auth/oauth2/token", "application/x-www-form-urlencoded", std::move(body), {}, cancel);
    if (response.is_error())
        return request_failed(response.release_error().context("sign-in failed"));
    if (response->body.size() > max_json_reply)
        return reply_too_large();
    auto token = TokenResponse::read(response->body);
    if (token.is_error())
        return unreadable_reply(token.release_error());
    return token.release_value();
}

DmsClient::DmsClient(std::shared_ptr<platform::HttpClient> http, DmsSettings settings, TokenResponse const& token, CredentialSource credentials, Clock clock)
    : m_http(std::move(http))
    , m_settings(std::move(settings))
    , m_credentials(credentials)
    , m_clock(std::move(clock))
{
    take_token(token);
}

void DmsClient::take_token(TokenResponse const& token)
{
    using namespace std::chrono;
    m_access_token = token.access_token;
    auto const now = m_clock();
    // A lifetime past the clock's range ends at its last instant.
    auto const room = duration_cast<seconds>(steady_clock::time_point::max() - now).count();
    m_expires_at = token.expires_in >= static_cast<uint64_t>(room) ? steady_clock::time_point::max() : now + seconds(static_cast<int64_t>(token.expires_in));
}

DmsOr<platform::HttpRequest> DmsClient::authorized_get(std::string_view path)
{
    if (m_clock() >= m_expires_at) {
        if (!m_credentials.loader || !m_credentials.store)
            return DmsError::network(stdx::Report("no credentials to sign in again"));
        auto loaded = m_credentials.loader->get(*m_credentials.store);
        if (auto const* error = std::get_if<CredentialsError>(&loaded))
            return DmsError::network(stdx::Report(error->message()));
        auto token = login(*m_http, *std::get<std::shared_ptr<Credentials const>>(loaded), m_settings, m_cancel);
        if (token.is_error())
            return token.release_error();
        take_token(*token);
    }
    platform::HttpRequest request;
    request.method = platform::HttpMethod::Get;
    request.url = m_settings.base_url + std::string(path);
    request.headers.push_back({ "Authorization", "Bearer " + m_access_token });
    return request;
}

DmsOr<platform::HttpResponse> DmsClient::send(platform::HttpRequest const& request)
{
    auto response = m_http->send(request, m_cancel);
    if (response.is_error())
        return request_failed(response.release_error());
    return response.release_value();
}

std::string path_segment(std::string_view text)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    bool const only_dots = text == "." || text == "..";
    for (unsigned char c : text) {
        bool const plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '~' || (c == '.' && !only_dots);
        if (plain) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

}
