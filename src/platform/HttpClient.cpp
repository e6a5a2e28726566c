/*
 * Runs blocking HTTP requests on a reused libcurl handle and returns the status, headers and body,
 * or a report of what went wrong. The public calls get, post, send and stream all lead to perform,
 * which checks the address, builds the headers, sets the options afresh and runs the transfer.
 * Meanwhile curl calls take_header, take_body and check_cancel, which share one Transfer on
 * perform's stack. The body is gathered up to max_body or, for a successful streamed answer,
 * handed out line by line. A callback that ends the transfer sets a flag first, from which perform
 * tells the cause. A client can run one request at a time, as its handle holds the state of the
 * transfer.
 */
#include "platform/HttpClient.h"

#include <curl/curl.h>

#include <memory>
#include <string>
#include <mutex>

namespace quarvel::platform {

namespace {

// Global set-up has to come before other curl calls. Threads that arrive together wait here until
// the first has finished it.
void initialise_curl_once()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct UrlDeleter {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

// Owns a string allocated by curl, which must go back through curl_free; one that was never filled
// is null, which curl_free ignores.
struct CurlText {
    char* text { nullptr };
    ~CurlText() { curl_free(text); }
};

// Encodes as HTML forms do, byte by byte: "a b&c" becomes "a+b%26c", and a two-byte UTF-8
// character becomes two escapes.
std::string form_encode(std::string_view text)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    // Unsigned, so that c >> 4 stays within 0 to 15 for bytes above 0x7F and can index `hex`.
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

// The state of one request, reached by the callbacks through their user pointer. The handler,
// handle and cancel flag are borrowed and must outlive the transfer. `body` stays within max_body
// and `line` within max_line, so the subtractions from those limits cannot wrap.
struct Transfer {
    HttpLineHandler const* handler { nullptr };
    CURL* handle { nullptr };
    std::string body;
    size_t max_body { 0 };
    size_t max_line { 0 };
    bool over_cap { false };
    bool line_too_long { false };
    bool stopped { false };
    // Set when the body of a failure status was cut at the cap; perform then treats curl's write
    // error as a normal end.
    bool truncated { false };
    // Once the status is known: whether the body goes to the handler line by line.
    bool status_known { false };
    bool streaming { false };
    // The start of a line whose end has not arrived yet.
    std::string line;
    std::vector<HttpHeader> headers;
    std::atomic<bool> const* cancel { nullptr };

    // Runs at the first body bytes, when the final status is in, and again after the transfer for
    // an answer without a body. status_known keeps on_status from being called twice.
    void learn_status()
    {
        if (status_known)
            return;
        status_known = true;
        long status = 0;
        curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
        // Only a 2xx answer is streamed; the body of any other status is gathered so that the
        // caller can read the explanation.
        streaming = handler && status >= 200 && status <= 299;
        if (streaming && handler->on_status)
            handler->on_status(status);
    }

    // Drops one carriage return, so lines ending in CRLF and LF look the same to the handler.
    bool deliver(std::string_view text)
    {
        if (!text.empty() && text.back() == '\r')
            text.remove_suffix(1);
        if (!handler->on_line(text)) {
            stopped = true;
            return false;
        }
        return true;
    }

    // Chunks break anywhere: "ab\ncd" followed by "ef\n" delivers "ab", keeps "cd" and then
    // delivers "cdef".
    bool take_lines(std::string_view data)
    {
        while (!data.empty()) {
            size_t end = data.find('\n');
            if (end == std::string_view::npos) {
                // Compares with the room left instead of adding the sizes, and counts a trailing
                // carriage return towards the limit.
                if (data.size() > max_line - line.size()) {
                    line_too_long = true;
                    return false;
                }
                line.append(data);
                return true;
            }
            if (end > max_line - line.size()) {
                line_too_long = true;
                return false;
            }
            bool ok;
            // A line that lies whole in this chunk is passed on without a copy. The view points
            // into curl's buffer, so the handler may not keep it.
            if (line.empty()) {
                ok = deliver(data.substr(0, end));
            } else {
                line.append(data.substr(0, end));
                ok = deliver(line);
                line.clear();
            }
            if (!ok)
                return false;
            data.remove_prefix(end + 1);
        }
        return true;
    }
};

// Returning a number other than `length` makes curl end the transfer with a write error, whatever
// the reason; the flags set here tell the reasons apart.
size_t take_body(char* data, size_t size, size_t count, void* user)
{
    auto& transfer = *static_cast<Transfer*>(user);
    size_t length = size * count;
    transfer.learn_status();
    if (transfer.streaming)
        return transfer.take_lines(std::string_view(data, length)) ? length : 0;
    if (transfer.handler && length > transfer.max_body - transfer.body.size()) {
        // The body of a failure status is kept up to the cap and the rest left unread.
        transfer.body.append(data, transfer.max_body - transfer.body.size());
        transfer.truncated = true;
        return 0;
    }
    // Without a handler an oversized body is an error. With max_body 100, 90 bytes held and 20
    // arriving, this refuses the answer, while the branch above keeps 10 more and ends there.
    if (length > transfer.max_body - transfer.body.size()) {
        transfer.over_cap = true;
        return 0;
    }
    transfer.body.append(data, length);
    return length;
}

// Called for each header line, the status line and the closing blank line included. Lines without
// a colon are skipped, but the full length is still returned, as any other number would end the
// transfer.
size_t take_header(char* data, size_t size, size_t count, void* user)
{
    auto& transfer = *static_cast<Transfer*>(user);
    size_t length = size * count;
    std::string_view line(data, length);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.remove_suffix(1);
    if (line.starts_with("HTTP/")) {
        // A new answer (after an interim one) starts a new list.
        transfer.headers.clear();
        return length;
    }
    size_t colon = line.find(':');
    if (colon == std::string_view::npos)
        return length;
    HttpHeader header;
    // Names are stored in lower case, ASCII letters only, so that HttpResponse::header can compare
    // them directly.
    for (char c : line.substr(0, colon))
        header.name += static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
    std::string_view value = line.substr(colon + 1);
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
        value.remove_prefix(1);
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t'))
        value.remove_suffix(1);
    header.value = std::string(value);
    transfer.headers.push_back(std::move(header));
    return length;
}

// A nonzero result makes curl stop with CURLE_ABORTED_BY_CALLBACK. Relaxed order is enough, since
// no other data is read on the strength of the flag.
int check_cancel(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    auto& transfer = *static_cast<Transfer*>(user);
    return transfer.cancel && transfer.cancel->load(std::memory_order_relaxed) ? 1 : 0;
}

// Refuses control characters except tab, line breaks among them; bytes from 0x80 up pass.
bool is_clean_header_text(std::string_view text)
{
    for (unsigned char c : text) {
        if ((c < 0x20 && c != '\t') || c == 0x7F)
            return false;
    }
    return true;
}

// Owns the header lines, which curl reads during the transfer without copying the list, so it has
// to live until curl_easy_perform returns.
struct HeaderList {
    curl_slist* list { nullptr };
    ~HeaderList() { curl_slist_free_all(list); }
    bool add(std::string const& line)
    {
        // A failed append returns null and leaves the old list intact, so `list` is replaced only
        // on success and the destructor still frees the rest.
        curl_slist* grown = curl_slist_append(list, line.c_str());
        if (!grown)
            return false;
        list = grown;
        return true;
    }
};

}

stdx::ErrorOr<HttpClient> HttpClient::create(HttpLimits limits)
{
    initialise_curl_once();
    CURL* handle = curl_easy_init();
    if (!handle)
        return stdx::Report("Cannot create an HTTP client");
    return HttpClient(handle, limits);
}

// Leaves the source without a handle, so the handle is cleaned up once. A moved-from client must
// not run requests until another is assigned to it.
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

// Continues a query already in the address: pairs q = "x y" and n = "1" turn "/a" into
// "/a?q=x+y&n=1" and "/a?b=2" into "/a?b=2&q=x+y&n=1". Without pairs the address stays as it is.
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

// Parses with curl's own parser, so the check reads the address as the transfer will. HTTPS may go
// to any host, plain HTTP only to the two literal loopback addresses; "localhost" is refused, as
// is an address without a scheme.
stdx::ErrorOr<void> HttpClient::check_address(std::string_view url)
{
    initialise_curl_once();
    std::unique_ptr<CURLU, UrlDeleter> parsed(curl_url());
    if (!parsed)
        return stdx::Report("Cannot parse an address");
    // Messages name the scheme and host only: a query or user part may hold a key.
    std::string text(url);
    if (curl_url_set(parsed.get(), CURLUPART_URL, text.c_str(), 0) != CURLUE_OK)
        return stdx::Report("Not an address");
    CurlText scheme;
    CurlText host;
    if (curl_url_get(parsed.get(), CURLUPART_SCHEME, &scheme.text, 0) != CURLUE_OK || curl_url_get(parsed.get(), CURLUPART_HOST, &host.text, 0) != CURLUE_OK)
        return stdx::Report("Not an address");
    std::string_view scheme_name(scheme.text);
    std::string_view host_name(host.text);
    if (scheme_name == "https")
        return {};
    if (scheme_name == "http" && (host_name == "127.0.0.1" || host_name == "[::1]"))
        return {};
    return stdx::Report("Refused address (HTTPS only): " + std::string(scheme_name) + "://" + std::string(host_name));
}

// Finds the first header of that name; a name with capitals matches nothing. The pointer is valid
// as long as the response's headers are left unchanged.
std::string const* HttpResponse::header(std::string_view lower_case_name) const
{
    for (auto const& header : headers) {
        if (header.name == lower_case_name)
            return &header.value;
    }
    return nullptr;
}

std::string HttpClient::form_body(std::vector<QueryPair> const& pairs)
{
    std::string out;
    for (auto const& pair : pairs) {
        // Works even after a pair with an empty name and value, since each pair adds at least "=".
        if (!out.empty())
            out += '&';
        out += form_encode(pair.name);
        out += '=';
        out += form_encode(pair.value);
    }
    return out;
}

stdx::ErrorOr<HttpResponse> HttpClient::get(std::string_view url, std::vector<QueryPair> const& query, std::atomic<bool> const* cancel)
{
    HttpRequest request;
    request.url = with_query(url, query);
    return perform(request, nullptr, cancel);
}

stdx::ErrorOr<HttpResponse> HttpClient::post(std::string_view url, std::string_view content_type, std::string body, std::vector<HttpHeader> headers, std::atomic<bool> const* cancel)
{
    HttpRequest request;
    request.method = HttpMethod::Post;
    request.url = std::string(url);
    request.content_type = std::string(content_type);
    request.body = std::move(body);
    request.headers = std::move(headers);
    return perform(request, nullptr, cancel);
}

stdx::ErrorOr<HttpResponse> HttpClient::send(HttpRequest const& request, std::atomic<bool> const* cancel)
{
    return perform(request, nullptr, cancel);
}

// Blocks until the answer ends, so the handler is needed only for the call. The returned body is
// empty after a 2xx answer and holds the text of a failure otherwise.
stdx::ErrorOr<HttpResponse> HttpClient::stream(HttpRequest const& request, HttpLineHandler const& handler, std::atomic<bool> const* cancel)
{
    return perform(request, &handler, cancel);
}

stdx::ErrorOr<HttpResponse> HttpClient::perform(HttpRequest const& request, HttpLineHandler const* handler, std::atomic<bool> const* cancel)
{
    // Comes before the handle is touched, so a refused address starts no connection.
    if (auto checked = check_address(request.url); checked.is_error())
        return checked.release_error();

    // Header lines are built only from clean text: a line break in a value would start a
    // header of the caller's choosing. The value is not echoed, it may be a secret.
    HeaderList header_list;
    auto add_header = [&](std::string_view name, std::string_view value) -> stdx::ErrorOr<void> {
        if (name.empty() || !is_clean_header_text(name) || name.find(':') != std::string_view::npos)
            return stdx::Report("Invalid HTTP header name");
        if (!is_clean_header_text(value))
            return stdx::Report("Invalid value of the HTTP header " + std::string(name));
        // "Name;" sends a header with an empty value; "Name:" alone would remove it.
        std::string line = value.empty() ? std::string(name) + ";" : std::string(name) + ": " + std::string(value);
        if (!header_list.add(line))
            return stdx::Report("Cannot build the HTTP headers");
        return {};
    };
    if (request.method == HttpMethod::Post) {
        if (auto added = add_header("Content-Type", request.content_type); added.is_error())
            return added.release_error();
        // No "Expect: 100-continue" round trip before the body.
        if (!header_list.add("Expect:"))
            return stdx::Report("Cannot build the HTTP headers");
    }
    for (auto const& header : request.headers) {
        if (auto added = add_header(header.name, header.value); added.is_error())
            return added.release_error();
    }

    auto* handle = static_cast<CURL*>(m_handle);
    // Drops the options of the request before, such as its method and body, but keeps open
    // connections for reuse.
    curl_easy_reset(handle);
    Transfer transfer;
    transfer.handler = handler;
    transfer.handle = handle;
    transfer.max_body = m_limits.max_body;
    transfer.max_line = m_limits.max_line;
    transfer.cancel = cancel;
    // Starts empty, so that a failure without details falls back to curl_easy_strerror below.
    char error_text[CURL_ERROR_SIZE] = {};

    curl_easy_setopt(handle, CURLOPT_URL, request.url.c_str());
    if (request.method == HttpMethod::Post) {
        curl_easy_setopt(handle, CURLOPT_POST, 1L);
        // curl does not copy the body, so the request must stay unchanged until the transfer ends.
        // The explicit size lets the body contain zero bytes.
        curl_easy_setopt(handle, CURLOPT_POSTFIELDS, request.body.data());
        curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    } else {
        curl_easy_setopt(handle, CURLOPT_HTTPGET, 1L);
    }
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, header_list.list);
    // An empty proxy turns off every proxy, the environment's included.
    curl_easy_setopt(handle, CURLOPT_PROXY, "");
    curl_easy_setopt(handle, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "https,http");
    // A redirect's target would not pass through check_address, so a 3xx answer goes back to the
    // caller as it is.
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_BUFFERSIZE, static_cast<long>(read_buffer_size));
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(m_limits.connect_timeout.count()));
    // Ends a stalled transfer: one slower than low_speed_bytes a second for low_speed_time. A long
    // stream that keeps moving is not affected.
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, m_limits.low_speed_bytes);
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, static_cast<long>(m_limits.low_speed_time.count()));
    if (m_limits.total_timeout.count() > 0)
        curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, static_cast<long>(m_limits.total_timeout.count()));
    // Lets curl refuse an answer by its announced length before reading it; take_body covers
    // answers that announce none. Left out with a handler, as a stream may exceed max_body in
    // total.
    if (!handler)
        curl_easy_setopt(handle, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(m_limits.max_body));
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, take_body);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, take_header);
    curl_easy_setopt(handle, CURLOPT_HEADERDATA, &transfer);
    // curl leaves progress calls off by default, and without them check_cancel would not run.
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, check_cancel);
    curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &transfer);
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, error_text);

    CURLcode result = curl_easy_perform(handle);
    // The handle outlives header_list, so it must not keep a pointer to the list.
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, nullptr);
    // The flags are looked at before the general result, because a callback's stop reaches curl's
    // code only as a write error.
    if (transfer.over_cap || (!handler && result == CURLE_FILESIZE_EXCEEDED))
        return stdx::Report("The answer is larger than " + std::to_string(m_limits.max_body) + " bytes");
    if (transfer.line_too_long)
        return stdx::Report("A line of the answer is longer than " + std::to_string(m_limits.max_line) + " bytes");
    if (transfer.stopped)
        return stdx::Report("The transfer was stopped by its reader");
    if (result == CURLE_ABORTED_BY_CALLBACK && !transfer.truncated)
        return stdx::Report("The transfer was cancelled");
    if (result != CURLE_OK && !transfer.truncated) {
        std::string detail = error_text[0] ? error_text : curl_easy_strerror(result);
        return stdx::Report("HTTP request failed: " + detail);
    }
    transfer.learn_status();
    // A last line without a line break is still waiting in `line`: after "a\nb" the "b" is
    // delivered here.
    if (transfer.streaming && !transfer.line.empty()) {
        if (!transfer.deliver(transfer.line))
            return stdx::Report("The transfer was stopped by its reader");
    }
    HttpResponse response;
    // A status such as 404 is a result and not an error, so callers have to check it themselves.
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &response.status);
    response.body = std::move(transfer.body);
    response.headers = std::move(transfer.headers);
    return response;
}

}
