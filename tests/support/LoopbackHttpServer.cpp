#include "support/LoopbackHttpServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <stdexcept>

namespace quarvel::test {

namespace {

// Folds A to Z only, whatever the locale. StubRequest::header compares exactly, so it depends on
// names stored this way.
std::string lower_case(std::string_view text)
{
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + ('a' - 'A'));
    }
    return out;
}

// One send may take only part of the text, hence the loop. MSG_NOSIGNAL turns a client that has
// gone into a false result instead of a SIGPIPE that would end the test process.
bool send_all(int connection, std::string_view text)
{
    size_t sent = 0;
    while (sent < text.size()) {
        ssize_t wrote = send(connection, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
        if (wrote <= 0)
            return false;
        sent += static_cast<size_t>(wrote);
    }
    return true;
}

}

// The first of several headers with the same name wins. The pointer is good only as long as the
// request is.
std::string const* StubRequest::header(std::string_view lower_case_name) const
{
    for (auto const& h : headers) {
        if (h.name == lower_case_name)
            return &h.value;
    }
    return nullptr;
}

LoopbackHttpServer::LoopbackHttpServer(Handler handler)
    : m_handler(std::move(handler))
{
    m_listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free one; getsockname below reads back which.
    address.sin_port = 0;
    socklen_t length = sizeof(address);
    if (m_listener < 0 || bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || listen(m_listener, 16) != 0
        || getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0 || pipe2(m_stop, O_CLOEXEC) != 0)
        throw std::runtime_error("cannot start the loopback HTTP server");
    m_port = ntohs(address.sin_port);
    // Started last, since serve() uses the listener and the stop pipe at once.
    m_thread = std::thread([this] { serve(); });
}

LoopbackHttpServer::~LoopbackHttpServer()
{
    // The byte is never read, so the pipe stays readable and later waits fail too. The join comes
    // before the closes because the thread still polls these descriptors; a hook blocked on a
    // latch holds it up.
    char byte = 0;
    (void)!write(m_stop[1], &byte, 1);
    m_thread.join();
    close(m_listener);
    close(m_stop[0]);
    close(m_stop[1]);
}

std::vector<StubRequest> LoopbackHttpServer::requests() const
{
    std::lock_guard guard(m_mutex);
    return m_requests;
}

LoopbackHttpServer::Handler LoopbackHttpServer::scripted(std::vector<StubResponse> answers)
{
    // Shared pointers, because std::function copies its target: all copies of the handler advance
    // the same counter.
    auto script = std::make_shared<std::vector<StubResponse>>(std::move(answers));
    auto next = std::make_shared<size_t>(0);
    return [script, next](StubRequest const&) {
        if (script->empty())
            return StubResponse { 500, "no answer scripted" };
        // With two answers the third request gives min(2, 1) = 1, the last one again.
        size_t index = std::min(*next, script->size() - 1);
        ++*next;
        return (*script)[index];
    };
}

uint16_t LoopbackHttpServer::closed_port()
{
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    close(fd);
    return ntohs(address.sin_port);
}

// Waits until `fd` is readable; false when the server is stopping.
bool LoopbackHttpServer::wait_readable(int fd) const
{
    pollfd fds[2] = { { fd, POLLIN, 0 }, { m_stop[0], POLLIN, 0 } };
    while (true) {
        int ready = poll(fds, 2, -1);
        if (ready < 0 && errno == EINTR)
            continue;
        // The stop pipe is looked at first, so stopping wins over data that is also ready.
        if (ready < 0 || (fds[1].revents & POLLIN))
            return false;
        // A hang-up or an error counts as readable too; the read that follows then reports it.
        if (fds[0].revents)
            return true;
    }
}

void LoopbackHttpServer::serve()
{
    while (wait_readable(m_listener)) {
        int connection = accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0)
            continue;
        answer(connection);
        close(connection);
    }
}

void LoopbackHttpServer::answer(int connection)
{
    std::string data;
    char buffer[4096];
    auto read_more = [&] {
        if (!wait_readable(connection))
            return false;
        ssize_t got = read(connection, buffer, sizeof(buffer));
        if (got <= 0)
            return false;
        data.append(buffer, static_cast<size_t>(got));
        return true;
    };
    size_t head_end;
    while ((head_end = data.find("\r\n\r\n")) == std::string::npos) {
        if (!read_more())
            return;
    }
    StubRequest request;
    // A view into `data`, which the body loop below may reallocate. What is needed from the head
    // is therefore copied into the request first.
    std::string_view head(data.data(), head_end);
    size_t line_end = head.find("\r\n");
    std::string_view request_line = head.substr(0, line_end);
    size_t method_end = request_line.find(' ');
    size_t target_end = request_line.find(' ', method_end + 1);
    request.method = std::string(request_line.substr(0, method_end));
    request.target = std::string(request_line.substr(method_end + 1, target_end - method_end - 1));
    size_t content_length = 0;
    while (line_end != std::string_view::npos) {
        size_t start = line_end + 2;
        line_end = head.find("\r\n", start);
        std::string_view line = head.substr(start, line_end == std::string_view::npos ? std::string_view::npos : line_end - start);
        size_t colon = line.find(':');
        if (colon == std::string_view::npos)
            continue;
        StubHeader header { lower_case(line.substr(0, colon)), std::string(line.substr(colon + 1)) };
        while (!header.value.empty() && header.value.front() == ' ')
            header.value.erase(0, 1);
        if (header.name == "content-length")
            content_length = std::strtoull(header.value.c_str(), nullptr, 10);
        request.headers.push_back(std::move(header));
    }
    size_t body_start = head_end + 4;
    // The read that completed the head may already have brought some or all of the body.
    while (data.size() - body_start < content_length) {
        if (!read_more())
            return;
    }
    request.body = data.substr(body_start, content_length);
    {
        // Recorded before the handler runs, so a client that has its answer finds its request in
        // requests().
        std::lock_guard guard(m_mutex);
        m_requests.push_back(request);
    }
    StubResponse response = m_handler(request);
    auto stay_silent = [&] {
        // Until the server stops or the client gives up and closes.
        while (wait_readable(connection)) {
            if (read(connection, buffer, sizeof(buffer)) <= 0)
                return;
        }
    };
    if (response.never_answer) {
        stay_silent();
        return;
    }
    // A streamed answer carries no length; the closing of the connection marks its end.
    bool streamed = !response.pieces.empty();
    std::string out = "HTTP/1.1 " + std::to_string(response.status) + " Stub\r\nContent-Type: " + response.content_type + "\r\n";
    for (auto const& header : response.headers)
        out += header.name + ": " + header.value + "\r\n";
    if (!streamed)
        out += "Content-Length: " + std::to_string(response.body.size()) + "\r\n";
    out += "Connection: close\r\n\r\n";
    if (!streamed)
        out += response.body;
    if (!send_all(connection, out))
        return;
    for (size_t i = 0; i < response.pieces.size(); ++i) {
        if (response.before_piece)
            response.before_piece(i);
        if (!send_all(connection, response.pieces[i]))
            return;
    }
    if (response.stall_after_body)
        stay_silent();
}

}
