#include "platform/HttpClient.h"
#include "platform/LoopbackHttpServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

namespace quarvel::platform {

using test::LoopbackHttpServer;
using test::StubRequest;
using test::StubResponse;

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
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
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
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
}

}
