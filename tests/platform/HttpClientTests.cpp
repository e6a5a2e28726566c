#include "platform/HttpClient.h"
#include "support/LoopbackHttpServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>

namespace quarvel::platform {

using quarvel::test::LoopbackHttpServer;
using quarvel::test::StubRequest;
using quarvel::test::StubResponse;

namespace {

HttpClient make_client(HttpLimits limits = {})
{
    auto client = HttpClient::create(limits);
    EXPECT_FALSE(client.is_error());
    return client.release_value();
}

}

TEST(HttpClient, OnlyHttpsOrPlainHttpToTheLoopbackIsAllowed)
{
    struct Case {
        char const* url;
        bool allowed;
    };
    Case const cases[] = {
        { "https://service.example/version", true },
        { "http://127.0.0.1:8080/version", true },
        { "http://[::1]:8080/version", true },
        { "http://service.example/version", false },
        { "http://localhost:8080/version", false },
        { "http://127.0.0.2/version", false },
        { "http://127.0.0.1.example/version", false },
        { "ftp://service.example/file", false },
        { "file:///etc/passwd", false },
        { "not an address", false },
    };
    for (auto const& c : cases)
        EXPECT_EQ(!HttpClient::check_address(c.url).is_error(), c.allowed) << c.url;
}

TEST(HttpClient, QueryPairsAreFormEncodedInOrder)
{
    EXPECT_EQ(HttpClient::with_query("https://h/version", { { "v", "0.2.42" }, { "p", "linux" }, { "id", "a b&c=d/é" } }),
        "https://h/version?v=0.2.42&p=linux&id=a+b%26c%3Dd%2F%C3%A9");
    EXPECT_EQ(HttpClient::with_query("https://h/x?a=1", { { "b", "2" } }), "https://h/x?a=1&b=2");
    EXPECT_EQ(HttpClient::with_query("https://h/x", {}), "https://h/x");
}

TEST(HttpClient, AnyStatusIsAnAnswerWithItsBody)
{
    LoopbackHttpServer server([](StubRequest const& request) {
        if (request.target == "/missing")
            return StubResponse { 404, "<html>gone</html>", "text/html" };
        return StubResponse { 200, "0.2.43" };
    });
    auto client = make_client();
    auto found = client.get(server.origin() + "/version", { { "v", "1" } });
    ASSERT_FALSE(found.is_error()) << found.error().chain();
    EXPECT_EQ(found->status, 200);
    EXPECT_EQ(found->body, "0.2.43");
    auto missing = client.get(server.origin() + "/missing");
    ASSERT_FALSE(missing.is_error());
    EXPECT_EQ(missing->status, 404);
    EXPECT_EQ(missing->body, "<html>gone</html>");
    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].target, "/version?v=1");
}

TEST(HttpClient, ABodyPastTheCapIsAnError)
{
    LoopbackHttpServer server([](StubRequest const&) { return StubResponse { 200, std::string(1000, 'x') }; });
    HttpLimits limits;
    limits.max_body = 999;
    auto refused = make_client(limits).get(server.origin() + "/big");
    EXPECT_TRUE(refused.is_error());
    limits.max_body = 1000;
    auto taken = make_client(limits).get(server.origin() + "/big");
    ASSERT_FALSE(taken.is_error());
    EXPECT_EQ(taken->body.size(), 1000u);
}

TEST(HttpClient, ProxiesOfTheEnvironmentAreNotUsed)
{
    LoopbackHttpServer server([](StubRequest const&) { return StubResponse { 200, "direct" }; });
    std::string dead_proxy = "http://127.0.0.1:" + std::to_string(LoopbackHttpServer::closed_port());
    for (char const* name : { "http_proxy", "HTTPS_PROXY", "https_proxy", "ALL_PROXY", "all_proxy" })
        setenv(name, dead_proxy.c_str(), 1);
    unsetenv("no_proxy");
    unsetenv("NO_PROXY");
    auto answer = make_client().get(server.origin() + "/version");
    for (char const* name : { "http_proxy", "HTTPS_PROXY", "https_proxy", "ALL_PROXY", "all_proxy" })
        unsetenv(name);
    ASSERT_FALSE(answer.is_error()) << answer.error().chain();
    EXPECT_EQ(answer->body, "direct");
}

TEST(HttpClient, AClosedPortAndASilentPeerAreErrorsWithinTheLimits)
{
    auto client = make_client();
    EXPECT_TRUE(client.get("http://127.0.0.1:" + std::to_string(LoopbackHttpServer::closed_port()) + "/version").is_error());

    LoopbackHttpServer silent([](StubRequest const&) {
        StubResponse response;
        response.never_answer = true;
        return response;
    });
    HttpLimits limits;
    limits.low_speed_time = std::chrono::seconds(1);
    auto started = std::chrono::steady_clock::now();
    EXPECT_TRUE(make_client(limits).get(silent.origin() + "/version").is_error());
    // Within the limit of a second, not the default's 30 s.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
}

TEST(HttpClient, ACancelledTransferEnds)
{
    LoopbackHttpServer silent([](StubRequest const&) {
        StubResponse response;
        response.never_answer = true;
        return response;
    });
    std::atomic<bool> cancel { true };
    auto started = std::chrono::steady_clock::now();
    EXPECT_TRUE(make_client().get(silent.origin() + "/stream", {}, &cancel).is_error());
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
}

}

namespace quarvel::platform {

namespace {

using quarvel::test::LoopbackHttpServer;
using quarvel::test::StubRequest;
using quarvel::test::StubResponse;

struct Collected {
    std::vector<long> statuses;
    std::vector<std::string> lines;
    HttpLineHandler handler()
    {
        return HttpLineHandler {
            [this](long status) { statuses.push_back(status); },
            [this](std::string_view line) {
                lines.emplace_back(line);
                return true;
            },
        };
    }
};

HttpRequest post_to(std::string url, std::string body = "{}")
{
    HttpRequest request;
    request.method = HttpMethod::Post;
    request.url = std::move(url);
    request.content_type = "application/json";
    request.body = std::move(body);
    return request;
}

}

TEST(HttpClient, PostSendsTheBodyWithItsTypeAndHeaders)
{
    LoopbackHttpServer server([](StubRequest const&) {
        StubResponse response { 201, "made" };
        response.headers.push_back({ "X-Request-Id", "abc" });
        return response;
    });
    auto client = make_client();
    std::string large(5000, 'b');
    auto answer = client.post(server.origin() + "/submit", "application/json", "{\"a\":\"" + large + "\"}", { { "Authorization", "Bearer t" } });
    ASSERT_FALSE(answer.is_error()) << answer.error().chain();
    EXPECT_EQ(answer->status, 201);
    EXPECT_EQ(answer->body, "made");
    ASSERT_NE(answer->header("x-request-id"), nullptr);
    EXPECT_EQ(*answer->header("x-request-id"), "abc");

    auto form = client.post(server.origin() + "/token", "application/x-www-form-urlencoded", HttpClient::form_body({ { "grant_type", "password" }, { "username", "a b&c" } }));
    ASSERT_FALSE(form.is_error());

    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].target, "/submit");
    EXPECT_EQ(requests[0].body, "{\"a\":\"" + large + "\"}");
    ASSERT_NE(requests[0].header("content-type"), nullptr);
    EXPECT_EQ(*requests[0].header("content-type"), "application/json");
    ASSERT_NE(requests[0].header("authorization"), nullptr);
    EXPECT_EQ(*requests[0].header("authorization"), "Bearer t");
    EXPECT_EQ(requests[0].header("expect"), nullptr);
    EXPECT_EQ(requests[1].body, "grant_type=password&username=a+b%26c");
    EXPECT_EQ(*requests[1].header("content-type"), "application/x-www-form-urlencoded");
}

TEST(HttpClient, AnEmptyHeaderValueIsSentEmpty)
{
    LoopbackHttpServer server([](StubRequest const&) { return StubResponse { 200, "" }; });
    auto answer = make_client().post(server.origin() + "/x", "application/json", "{}", { { "authorization", "" } });
    ASSERT_FALSE(answer.is_error()) << answer.error().chain();
    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    ASSERT_NE(requests[0].header("authorization"), nullptr);
    EXPECT_EQ(*requests[0].header("authorization"), "");
}

TEST(HttpClient, HeaderValuesWithControlBytesAreRefusedBeforeSending)
{
    LoopbackHttpServer server([](StubRequest const&) { return StubResponse { 200, "" }; });
    auto client = make_client();
    for (std::string value : { std::string("Bearer a\r\nX-Evil: 1"), std::string("a\nb"), std::string("a\x7f"), std::string("a\0b", 3) }) {
        auto refused = client.post(server.origin() + "/x", "application/json", "{}", { { "authorization", value } });
        ASSERT_TRUE(refused.is_error());
        EXPECT_EQ(refused.error().message().find(value), std::string::npos);
    }
    EXPECT_TRUE(client.post(server.origin() + "/x", "text/plain\r\nX: y", "{}").is_error());
    EXPECT_TRUE(server.requests().empty());
    EXPECT_FALSE(client.post(server.origin() + "/x", "application/json", "{}", { { "x-tab", "a\tb" } }).is_error());
}

TEST(HttpClient, RedirectsAreAnswersNotFollowed)
{
    LoopbackHttpServer server([](StubRequest const& request) {
        if (request.target == "/moved") {
            StubResponse response { 302, "" };
            response.headers.push_back({ "Location", "/elsewhere" });
            return response;
        }
        return StubResponse { 200, "followed" };
    });
    auto answer = make_client().post(server.origin() + "/moved", "application/json", "{}");
    ASSERT_FALSE(answer.is_error());
    EXPECT_EQ(answer->status, 302);
    EXPECT_EQ(server.requests().size(), 1u);
}

TEST(HttpClient, AStreamedBodyArrivesLineByLine)
{
    struct Case {
        std::vector<std::string> pieces;
        std::vector<std::string> lines;
    };
    std::string long_line(20000, 'x');
    Case const cases[] = {
        { { "a\nb\n" }, { "a", "b" } },
        { { "a\r\nb\r\n\r\n" }, { "a", "b", "" } },
        { { "da", "ta: 1\nda", "ta: 2" }, { "data: 1", "data: 2" } },
        { { "one\r", "\ntwo" }, { "one", "two" } },
        { { long_line.substr(0, 9000), long_line.substr(9000) + "\nend\n" }, { long_line, "end" } },
        { { "\n\n" }, { "", "" } },
    };
    for (auto const& c : cases) {
        LoopbackHttpServer server([&](StubRequest const&) {
            StubResponse response;
            response.content_type = "text/event-stream";
            response.pieces = c.pieces;
            return response;
        });
        Collected collected;
        auto answer = make_client().stream(post_to(server.origin() + "/chat"), collected.handler());
        ASSERT_FALSE(answer.is_error()) << answer.error().chain();
        EXPECT_EQ(answer->status, 200);
        EXPECT_TRUE(answer->body.empty());
        EXPECT_EQ(collected.statuses, std::vector<long> { 200 });
        EXPECT_EQ(collected.lines, c.lines) << c.pieces[0];
    }
}

TEST(HttpClient, AStreamedRequestKeepsTheBodyOfAFailureStatus)
{
    LoopbackHttpServer server([](StubRequest const&) { return StubResponse { 429, "slow down\nplease" }; });
    Collected collected;
    auto answer = make_client().stream(post_to(server.origin() + "/chat"), collected.handler());
    ASSERT_FALSE(answer.is_error());
    EXPECT_EQ(answer->status, 429);
    EXPECT_EQ(answer->body, "slow down\nplease");
    EXPECT_TRUE(collected.statuses.empty());
    EXPECT_TRUE(collected.lines.empty());

    LoopbackHttpServer empty([](StubRequest const&) { return StubResponse { 200, "" }; });
    auto answered = make_client().stream(post_to(empty.origin() + "/chat"), collected.handler());
    ASSERT_FALSE(answered.is_error());
    EXPECT_EQ(collected.statuses, std::vector<long> { 200 });
    EXPECT_TRUE(collected.lines.empty());
}

TEST(HttpClient, AStreamedLinePastItsCapOrAReaderThatStopsEndsTheTransfer)
{
    LoopbackHttpServer server([](StubRequest const&) {
        StubResponse response;
        response.pieces = { "short\n", std::string(3000, 'y'), std::string(3000, 'y') + "\n" };
        return response;
    });
    HttpLimits limits;
    limits.max_line = 5000;
    Collected collected;
    auto refused = make_client(limits).stream(post_to(server.origin() + "/chat"), collected.handler());
    ASSERT_TRUE(refused.is_error());
    EXPECT_EQ(collected.lines, std::vector<std::string> { "short" });

    size_t seen = 0;
    HttpLineHandler stopping { nullptr, [&](std::string_view) { return ++seen < 1; } };
    EXPECT_TRUE(make_client().stream(post_to(server.origin() + "/chat"), stopping).is_error());
    EXPECT_EQ(seen, 1u);
}

TEST(HttpClient, AStalledStreamFailsWithinTheReadLimit)
{
    LoopbackHttpServer server([](StubRequest const&) {
        StubResponse response;
        response.pieces = { "data: first\n" };
        response.stall_after_body = true;
        return response;
    });
    HttpLimits limits;
    limits.low_speed_time = std::chrono::seconds(1);
    Collected collected;
    auto started = std::chrono::steady_clock::now();
    auto answer = make_client(limits).stream(post_to(server.origin() + "/chat"), collected.handler());
    EXPECT_TRUE(answer.is_error());
    EXPECT_EQ(collected.lines, std::vector<std::string> { "data: first" });
    // The client averages the speed over a few seconds: the stall ends well before a minute.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(60));
}

TEST(HttpClient, ATrickleEndsAtTheTotalLimit)
{
    // A body that stops after a few bytes keeps the average speed up for seconds; the total
    // limit ends it on time.
    LoopbackHttpServer server([](StubRequest const&) {
        StubResponse response;
        response.pieces = { "some of the body" };
        response.stall_after_body = true;
        return response;
    });
    HttpLimits limits;
    limits.low_speed_time = std::chrono::seconds(600);
    limits.total_timeout = std::chrono::milliseconds(300);
    auto started = std::chrono::steady_clock::now();
    auto answer = make_client(limits).get(server.origin() + "/file");
    ASSERT_TRUE(answer.is_error());
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(60));
}

TEST(HttpClient, CancellingAbortsAStreamInProgress)
{
    LoopbackHttpServer server([](StubRequest const&) {
        StubResponse response;
        response.pieces = { "data: first\n" };
        response.stall_after_body = true;
        return response;
    });
    std::atomic<bool> cancel { false };
    std::vector<std::string> lines;
    HttpLineHandler handler { nullptr, [&](std::string_view line) {
                                 lines.emplace_back(line);
                                 cancel = true;
                                 return true;
                             } };
    HttpLimits limits;
    limits.low_speed_time = std::chrono::seconds(600);
    auto started = std::chrono::steady_clock::now();
    auto answer = make_client(limits).stream(post_to(server.origin() + "/chat"), handler, &cancel);
    ASSERT_TRUE(answer.is_error());
    EXPECT_EQ(answer.error().message(), "The transfer was cancelled");
    EXPECT_EQ(lines.size(), 1u);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(60));
}

TEST(HttpClient, PausesBetweenPiecesAreWaitedOut)
{
    std::atomic<bool> cancel { false };
    std::mutex mutex;
    std::condition_variable turned;
    size_t lines_seen = 0;
    LoopbackHttpServer server([&](StubRequest const&) {
        StubResponse response;
        response.pieces = { "data: 1\n", "data: 2\n", "data: 3\n" };
        // Each piece waits until the client has read the one before.
        response.before_piece = [&](size_t piece) {
            std::unique_lock lock(mutex);
            turned.wait(lock, [&] { return lines_seen >= piece; });
        };
        return response;
    });
    std::vector<std::string> lines;
    HttpLineHandler handler { nullptr, [&](std::string_view line) {
                                 lines.emplace_back(line);
                                 std::lock_guard lock(mutex);
                                 ++lines_seen;
                                 turned.notify_all();
                                 return true;
                             } };
    auto answer = make_client().stream(post_to(server.origin() + "/chat"), handler, &cancel);
    ASSERT_FALSE(answer.is_error()) << answer.error().chain();
    EXPECT_EQ(lines, (std::vector<std::string> { "data: 1", "data: 2", "data: 3" }));
}

}

namespace quarvel::platform {

TEST(HttpClient, TheBodyOfAStreamedFailureIsCutAtTheCap)
{
    quarvel::test::LoopbackHttpServer server([](quarvel::test::StubRequest const&) { return quarvel::test::StubResponse { 500, std::string(100000, 'e') }; });
    HttpLimits limits;
    limits.max_body = 1000;
    HttpLineHandler handler { nullptr, [](std::string_view) { return true; } };
    HttpRequest request;
    request.method = HttpMethod::Post;
    request.url = server.origin() + "/chat";
    request.content_type = "application/json";
    auto answer = make_client(limits).stream(request, handler);
    ASSERT_FALSE(answer.is_error()) << answer.error().chain();
    EXPECT_EQ(answer->status, 500);
    EXPECT_EQ(answer->body, std::string(1000, 'e'));
}

}
