#include "platform/HttpClient.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace quarvel::platform {

namespace {

void initialise_curl_once()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct UrlDeleter {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

struct CurlText {
    char* text { nullptr };
    ~CurlText() { curl_free(text); }
};

std::string form_encode(std::string_view text)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' || c == '*';
        if (plain) {
            out += static_cast<char>(c);
        } else if (c == ' ') {
            out += '+';
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

struct Transfer {
    std::string body;
    size_t max_body { 0 };
    bool over_cap { false };
    std::atomic<bool> const* cancel { nullptr };
};

size_t take_body(char* data, size_t size, size_t count, void* user)
{
    auto& transfer = *static_cast<Transfer*>(user);
    size_t length = size * count;
    if (length > transfer.max_body - transfer.body.size()) {
        transfer.over_cap = true;
        return 0;
    }
    transfer.body.append(data, length);
    return length;
}

int check_cancel(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    auto& transfer = *static_cast<Transfer*>(user);
    return transfer.cancel && transfer.cancel->load(std::memory_order_relaxed) ? 1 : 0;
}

}

stdx::ErrorOr<HttpClient> HttpClient::create(HttpLimits limits)
{
    initialise_curl_once();
    CURL* handle = curl_easy_init();
    if (!handle)
        return stdx::Report("Cannot create an HTTP client");
    return HttpClient(handle, limits);
}

HttpClient::HttpClient(HttpClient&& other) noexcept
    : m_handle(std::exchange(other.m_handle, nullptr))
    , m_limits(other.m_limits)
{
}

HttpClient& HttpClient::operator=(HttpClient&& other) noexcept
{
    if (this != &other) {
        if (m_handle)
            curl_easy_cleanup(static_cast<CURL*>(m_handle));
        m_handle = std::exchange(other.m_handle, nullptr);
        m_limits = other.m_limits;
    }
    return *this;
}

HttpClient::~HttpClient()
{
    if (m_handle)
        curl_easy_cleanup(static_cast<CURL*>(m_handle));
}

std::string HttpClient::with_query(std::string_view url, std::vector<QueryPair> const& query)
{
    std::string out(url);
    char separator = out.find('?') == std::string::npos ? '?' : '&';
    for (auto const& pair : query) {
        out += separator;
        out += form_encode(pair.name);
        out += '=';
        out += form_encode(pair.value);
        separator = '&';
    }
    return out;
}

stdx::ErrorOr<void> HttpClient::check_address(std::string_view url)
{
    initialise_curl_once();
    std::unique_ptr<CURLU, UrlDeleter> parsed(curl_url());
    if (!parsed)
        return stdx::Report("Cannot parse an address");
    std::string text(url);
    if (curl_url_set(parsed.get(), CURLUPART_URL, text.c_str(), 0) != CURLUE_OK)
        return stdx::Report("Not an address: " + text);
    CurlText scheme;
    CurlText host;
    if (curl_url_get(parsed.get(), CURLUPART_SCHEME, &scheme.text, 0) != CURLUE_OK || curl_url_get(parsed.get(), CURLUPART_HOST, &host.text, 0) != CURLUE_OK)
        return stdx::Report("Not an address: " + text);
    std::string_view scheme_name(scheme.text);
    std::string_view host_name(host.text);
    if (scheme_name == "https")
        return {};
    if (scheme_name == "http" && (host_name == "127.0.0.1" || host_name == "[::1]"))
        return {};
    return stdx::Report("Refused address (HTTPS only): " + text);
}

stdx::ErrorOr<HttpResponse> HttpClient::get(std::string_view url, std::vector<QueryPair> const& query, std::atomic<bool> const* cancel)
{
    std::string address = with_query(url, query);
    if (auto checked = check_address(address); checked.is_error())
        return checked.release_error();

    auto* handle = static_cast<CURL*>(m_handle);
    curl_easy_reset(handle);
    Transfer transfer;
    transfer.max_body = m_limits.max_body;
    transfer.cancel = cancel;
    char error_text[CURL_ERROR_SIZE] = {};

    curl_easy_setopt(handle, CURLOPT_URL, address.c_str());
    curl_easy_setopt(handle, CURLOPT_HTTPGET, 1L);
    // An empty proxy turns off every proxy, the environment's included.
    curl_easy_setopt(handle, CURLOPT_PROXY, "");
    curl_easy_setopt(handle, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "https,http");
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(m_limits.connect_timeout.count()));
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, m_limits.low_speed_bytes);
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, static_cast<long>(m_limits.low_speed_time.count()));
    curl_easy_setopt(handle, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(m_limits.max_body));
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, take_body);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, check_cancel);
    curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &transfer);
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, error_text);

    CURLcode result = curl_easy_perform(handle);
    if (transfer.over_cap || result == CURLE_FILESIZE_EXCEEDED)
        return stdx::Report("The answer is larger than " + std::to_string(m_limits.max_body) + " bytes");
    if (result != CURLE_OK) {
        std::string detail = error_text[0] ? error_text : curl_easy_strerror(result);
        return stdx::Report("HTTP request failed: " + detail);
    }
    HttpResponse response;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &response.status);
    response.body = std::move(transfer.body);
    return response;
}

}
