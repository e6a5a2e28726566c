#pragma once

#include "dms/Credentials.h"
#include "dms/DmsError.h"
#include "platform/HttpClient.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace quarvel::dms {

// Where the service is and which application signs in: deployment settings.
struct DmsSettings {
    // "https://" and the host, no path, no trailing slash (plain HTTP only to a loopback host).
    std::string base_url;
    std::string oauth_client_id;
};

// Where a renewal finds the credentials.
struct CredentialSource {
    CredentialsLoader* loader { nullptr };
    platform::CredentialStore* store { nullptr };
};

// The signed-in client: the access token, when it runs out, and the HTTP client every request
// goes through. One caller at a time.
class DmsClient {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    // Bodies kept whole: a download up to 1 GiB; JSON replies up to 64 MiB.
    static constexpr size_t max_download = size_t(1) << 30;
    static constexpr size_t max_json_reply = size_t(64) << 20;
    // The HTTP client's limits for the service: 30 seconds without a byte, 30 for the status and
    // 30 for the body together at most (one minute in all), and the download cap.
    static platform::HttpLimits http_limits();

    // The password grant: one POST, the body read as a token whatever the status.
    // `cancel`, when given, abandons the transfer once it turns true.
    static DmsOr<TokenResponse> login(platform::HttpClient&, Credentials const&, DmsSettings const&, std::atomic<bool> const* cancel = nullptr);

    // From a successful login; the token runs out `expires_in` seconds after `clock()` now.
    DmsClient(std::shared_ptr<platform::HttpClient>, DmsSettings, TokenResponse const&, CredentialSource, Clock = std::chrono::steady_clock::now);

    // A GET of the path (from "/") with the bearer token, signing in again first when the token
    // has run out. A failed renewal keeps the old token and expiry.
    DmsOr<platform::HttpRequest> authorized_get(std::string_view path);
    // Sends a request prepared here; the body of any status is kept, up to the caps.
    DmsOr<platform::HttpResponse> send(platform::HttpRequest const&);

    std::string const& access_token() const { return m_access_token; }
    std::chrono::steady_clock::time_point expires_at() const { return m_expires_at; }
    DmsSettings const& settings() const { return m_settings; }
    // Every later transfer, a renewal's included, is abandoned once this turns true.
    void set_cancel(std::atomic<bool> const* cancel) { m_cancel = cancel; }

private:
    void take_token(TokenResponse const&);

    std::shared_ptr<platform::HttpClient> m_http;
    DmsSettings m_settings;
    CredentialSource m_credentials;
    Clock m_clock;
    std::atomic<bool> const* m_cancel { nullptr };
    std::string m_access_token;
    std::chrono::steady_clock::time_point m_expires_at;
};

// One path segment: every byte but letters, digits, "-", ".", "_" and "~" percent-encoded, and
// "." or ".." written encoded, so that an id can never change the path.
std::string path_segment(std::string_view);

// A JSON reply that did not read as the record its status calls for.
DmsError unreadable_reply(stdx::Report json_error);

}
