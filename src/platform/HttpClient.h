#pragma once

#include "stdx/ErrorOr.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quarvel::platform {

// Time and size limits of one transfer. A transfer that stays below `low_speed_bytes` per
// second for `low_speed_time` (waiting for the answer included) is abandoned, as is one whose
// body grows past `max_body`.
struct HttpLimits {
    std::chrono::milliseconds connect_timeout { std::chrono::seconds(15) };
    long low_speed_bytes { 1 };
    std::chrono::seconds low_speed_time { 30 };
    size_t max_body { 64 * 1024 };
};

struct QueryPair {
    std::string name;
    std::string value;
};

struct HttpResponse {
    long status { 0 };
    std::string body;
};

// A blocking HTTP client that never uses a proxy (configured or from the environment) and
// speaks HTTPS only, plain HTTP being allowed to the loopback addresses 127.0.0.1 and [::1]
// alone. Redirects are not followed. One client per thread.
class HttpClient {
public:
    static stdx::ErrorOr<HttpClient> create(HttpLimits);

    HttpClient(HttpClient&&) noexcept;
    HttpClient& operator=(HttpClient&&) noexcept;
    HttpClient(HttpClient const&) = delete;
    HttpClient& operator=(HttpClient const&) = delete;
    ~HttpClient();

    // GET of the address with the query pairs appended, form-encoded, in order. Any status
    // counts as an answer; a failed connection, a broken transfer, a limit passed or an
    // address refused (see above) is an error. `cancel`, when given, abandons the transfer
    // once it turns true.
    stdx::ErrorOr<HttpResponse> get(std::string_view url, std::vector<QueryPair> const& query = {}, std::atomic<bool> const* cancel = nullptr);

    HttpLimits const& limits() const { return m_limits; }

    // The address with the pairs appended ("?" or "&", then name=value pairs, form-encoded).
    static std::string with_query(std::string_view url, std::vector<QueryPair> const& query);
    // Whether the client would send to this address: HTTPS, or HTTP to a loopback address.
    static stdx::ErrorOr<void> check_address(std::string_view url);

private:
    HttpClient(void* handle, HttpLimits limits)
        : m_handle(handle)
        , m_limits(limits)
    {
    }

    void* m_handle { nullptr };
    HttpLimits m_limits;
};

}
