#pragma once

#include "stdx/ErrorOr.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace quarvel::platform {

// Time and size limits of one transfer. A transfer that stays below `low_speed_bytes` per
// second for `low_speed_time` (waiting for the status included, and then every read) is
// abandoned, as is one whose kept body grows past `max_body` or whose streamed line grows past
// `max_line`, or one that takes longer than `total_timeout` when that is set.
struct HttpLimits {
    std::chrono::milliseconds connect_timeout { std::chrono::seconds(15) };
    long low_speed_bytes { 1 };
    std::chrono::seconds low_speed_time { 30 };
    size_t max_body { 64 * 1024 };
    size_t max_line { 16 * 1024 * 1024 };
    // The whole transfer, answer and body; zero for no limit.
    std::chrono::milliseconds total_timeout { 0 };
};

struct QueryPair {
    std::string name;
    std::string value;
};

struct HttpHeader {
    std::string name;
    std::string value;
};

enum class HttpMethod : uint8_t {
    Get,
    Post,
};

struct HttpRequest {
    HttpMethod method { HttpMethod::Get };
    std::string url;
    std::vector<HttpHeader> headers;
    // Sent as "Content-Type" with the body of a POST.
    std::string content_type;
    std::string body;
};

struct HttpResponse {
    long status { 0 };
    std::string body;
    // Names lower-cased, in the order received.
    std::vector<HttpHeader> headers;

    bool is_success() const { return status >= 200 && status <= 299; }
    std::string const* header(std::string_view lower_case_name) const;
};

// What a streamed transfer does with a success answer: `on_status` once the status is known
// (also for an empty body), then `on_line` for every line of the body. A line ends at "\n", a
// "\r" before it is removed and the last line needs no "\n". `on_line` returning false ends
// the transfer early with an error; the handler keeps its own reason.
struct HttpLineHandler {
    std::function<void(long status)> on_status;
    std::function<bool(std::string_view line)> on_line;
};

// A blocking HTTP client that never uses a proxy (configured or from the environment) and
// speaks HTTPS only, plain HTTP being allowed to the loopback addresses 127.0.0.1 and [::1]
// alone. Redirects are not followed. One client per thread. `cancel`, when given, abandons a
// transfer once it turns true. Header values with control bytes are refused before sending.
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
    // address refused (see above) is an error.
    stdx::ErrorOr<HttpResponse> get(std::string_view url, std::vector<QueryPair> const& query = {}, std::atomic<bool> const* cancel = nullptr);
    // POST of `body` as `content_type`; answers as `get`.
    stdx::ErrorOr<HttpResponse> post(std::string_view url, std::string_view content_type, std::string body, std::vector<HttpHeader> headers = {}, std::atomic<bool> const* cancel = nullptr);
    // Any request; answers as `get`, the body kept whole up to `max_body`.
    stdx::ErrorOr<HttpResponse> send(HttpRequest const&, std::atomic<bool> const* cancel = nullptr);
    // Any request whose success answer is read line by line through `handler` (and not kept);
    // the body of any other status is kept up to `max_body` (the rest left unread) and returned.
    stdx::ErrorOr<HttpResponse> stream(HttpRequest const&, HttpLineHandler const& handler, std::atomic<bool> const* cancel = nullptr);

    HttpLimits const& limits() const { return m_limits; }

    // The address with the pairs appended ("?" or "&", then name=value pairs, form-encoded).
    static std::string with_query(std::string_view url, std::vector<QueryPair> const& query);
    // The pairs as an "application/x-www-form-urlencoded" body.
    static std::string form_body(std::vector<QueryPair> const& pairs);
    // Whether the client would send to this address: HTTPS, or HTTP to a loopback address.
    static stdx::ErrorOr<void> check_address(std::string_view url);

    // Size of the buffer a body is read through.
    static constexpr size_t read_buffer_size = 8 * 1024;

private:
    HttpClient(void* handle, HttpLimits limits)
        : m_handle(handle)
        , m_limits(limits)
    {
    }

    stdx::ErrorOr<HttpResponse> perform(HttpRequest const&, HttpLineHandler const* handler, std::atomic<bool> const* cancel);

    void* m_handle { nullptr };
    HttpLimits m_limits;
};

}
