#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace quarvel::test {

struct StubRequest {
    std::string method;
    std::string target;
};

struct StubResponse {
    int status { 200 };
    std::string body;
    std::string content_type { "text/plain" };
    // Reads the request and then says nothing until the server stops.
    bool never_answer { false };
};

// An HTTP/1.1 peer for tests on 127.0.0.1 and a free port: one connection at a time, each
// answered by the handler and closed. It waits on its sockets only, never on a clock.
class LoopbackHttpServer {
public:
    using Handler = std::function<StubResponse(StubRequest const&)>;

    explicit LoopbackHttpServer(Handler handler)
        : m_handler(std::move(handler))
    {
        m_listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        socklen_t length = sizeof(address);
        if (m_listener < 0 || bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || listen(m_listener, 16) != 0
            || getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0 || pipe2(m_stop, O_CLOEXEC) != 0)
            throw std::runtime_error("cannot start the loopback HTTP server");
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { serve(); });
    }

    LoopbackHttpServer(LoopbackHttpServer const&) = delete;
    LoopbackHttpServer& operator=(LoopbackHttpServer const&) = delete;

    ~LoopbackHttpServer()
    {
        char byte = 0;
        (void)!write(m_stop[1], &byte, 1);
        m_thread.join();
        close(m_listener);
        close(m_stop[0]);
        close(m_stop[1]);
    }

    uint16_t port() const { return m_port; }
    std::string origin() const { return "http://127.0.0.1:" + std::to_string(m_port); }

    std::vector<StubRequest> requests() const
    {
        std::lock_guard guard(m_mutex);
        return m_requests;
    }

    // A loopback port that nothing listens on: bound to find a free one, then closed.
    static uint16_t closed_port()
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

private:
    // Waits until `fd` is readable; false when the server is stopping.
    bool wait_readable(int fd) const
    {
        pollfd fds[2] = { { fd, POLLIN, 0 }, { m_stop[0], POLLIN, 0 } };
        while (true) {
            int ready = poll(fds, 2, -1);
            if (ready < 0 && errno == EINTR)
                continue;
            if (ready < 0 || (fds[1].revents & POLLIN))
                return false;
            if (fds[0].revents)
                return true;
        }
    }

    void serve()
    {
        while (wait_readable(m_listener)) {
            int connection = accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (connection < 0)
                continue;
            answer(connection);
            close(connection);
        }
    }

    void answer(int connection)
    {
        std::string head;
        char buffer[4096];
        while (head.find("\r\n\r\n") == std::string::npos) {
            if (!wait_readable(connection))
                return;
            ssize_t got = read(connection, buffer, sizeof(buffer));
            if (got <= 0)
                return;
            head.append(buffer, static_cast<size_t>(got));
        }
        StubRequest request;
        size_t method_end = head.find(' ');
        size_t target_end = head.find(' ', method_end + 1);
        request.method = head.substr(0, method_end);
        request.target = head.substr(method_end + 1, target_end - method_end - 1);
        {
            std::lock_guard guard(m_mutex);
            m_requests.push_back(request);
        }
        StubResponse response = m_handler(request);
        if (response.never_answer) {
            // Until the server stops (or the client gives up and closes).
            while (wait_readable(connection)) {
                if (read(connection, buffer, sizeof(buffer)) <= 0)
                    return;
            }
            return;
        }
        std::string out = "HTTP/1.1 " + std::to_string(response.status) + " Stub\r\nContent-Type: " + response.content_type
            + "\r\nContent-Length: " + std::to_string(response.body.size()) + "\r\nConnection: close\r\n\r\n";
        out += response.body;
        size_t sent = 0;
        while (sent < out.size()) {
            ssize_t wrote = send(connection, out.data() + sent, out.size() - sent, MSG_NOSIGNAL);
            if (wrote <= 0)
                return;
            sent += static_cast<size_t>(wrote);
        }
    }

    Handler m_handler;
    int m_listener { -1 };
    int m_stop[2] { -1, -1 };
    uint16_t m_port { 0 };
    mutable std::mutex m_mutex;
    std::vector<StubRequest> m_requests;
    std::thread m_thread;
};

}
