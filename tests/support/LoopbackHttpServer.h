#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace quarvel::test {

struct StubHeader {
    std::string name;
    std::string value;
};

struct StubRequest {
    std::string method;
    std::string target;
    // Names lower-cased, in the order sent.
    std::vector<StubHeader> headers;
    std::string body;

    std::string const* header(std::string_view lower_case_name) const;
};

struct StubResponse {
    int status { 200 };
    std::string body;
    std::string content_type { "text/plain" };
    std::vector<StubHeader> headers;
    // When not empty, the answer is streamed: these pieces are sent in order after the head,
    // without a length, and the connection closes after the last one (`body` is not sent).
    std::vector<std::string> pieces;
    // Called before piece i is sent: a test pauses the stream here, on a latch of its own.
    std::function<void(size_t)> before_piece;
    // Reads the request and then says nothing until the client or the server stops.
    bool never_answer { false };
    // Sends the head and the body or pieces, then says nothing more until the client or the
    // server stops: a stalled read.
    bool stall_after_body { false };
};

// An HTTP/1.1 peer for tests on 127.0.0.1 and a free port: one connection at a time, each
// answered by the handler and closed, every request recorded. It waits on its sockets only,
// never on a clock.
class LoopbackHttpServer {
public:
    using Handler = std::function<StubResponse(StubRequest const&)>;

    explicit LoopbackHttpServer(Handler handler);
    LoopbackHttpServer(LoopbackHttpServer const&) = delete;
    LoopbackHttpServer& operator=(LoopbackHttpServer const&) = delete;
    ~LoopbackHttpServer();

    uint16_t port() const { return m_port; }
    std::string origin() const { return "http://127.0.0.1:" + std::to_string(m_port); }
    std::vector<StubRequest> requests() const;

    // A handler giving the answers in order, the last one again for every later request.
    static Handler scripted(std::vector<StubResponse> answers);
    // A loopback port that nothing listens on: bound to find a free one, then closed.
    static uint16_t closed_port();

private:
    bool wait_readable(int fd) const;
    void serve();
    void answer(int connection);

    Handler m_handler;
    int m_listener { -1 };
    int m_stop[2] { -1, -1 };
    uint16_t m_port { 0 };
    mutable std::mutex m_mutex;
    std::vector<StubRequest> m_requests;
    std::thread m_thread;
};

}
