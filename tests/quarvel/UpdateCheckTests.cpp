#include "support/LoopbackHttpServer.h"
#include "quarvel/application/UpdateCheck.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace quarvel::app {

using quarvel::test::LoopbackHttpServer;
using quarvel::test::StubRequest;
using quarvel::test::StubResponse;

TEST(UpdateCheck, TheAnswerIsComparedPartByPartWithTheRunningVersion)
{
    struct Case {
        std::string body;
        UpdateStatus expected;
    };
    Case const cases[] = {
        { "0.2.43", UpdateStatus::Available },
        { "0.3.0", UpdateStatus::Available },
        { "1.0.0", UpdateStatus::Available },
        { "+0.2.+43", UpdateStatus::Available },
        { "0.2.4294967295", UpdateStatus::Available },
        { "0.2.42", UpdateStatus::UpToDate },
        { "0.2.41", UpdateStatus::UpToDate },
        { "0.1.99", UpdateStatus::UpToDate },
        { "+0.+2.+42", UpdateStatus::UpToDate },
        { "0.2.43\n", UpdateStatus::Undecided },
        { " 0.2.43", UpdateStatus::Undecided },
        { "0.2.-43", UpdateStatus::Undecided },
        { "0.2.a43", UpdateStatus::Undecided },
        { "0.2.++43", UpdateStatus::Undecided },
        { "0.2.+", UpdateStatus::Undecided },
        { "0.2", UpdateStatus::Undecided },
        { "0.2.43.1", UpdateStatus::Undecided },
        { "0..43", UpdateStatus::Undecided },
        { "", UpdateStatus::Undecided },
        { "0.2.4294967296", UpdateStatus::Undecided },
        { "<html><body>Not Found</body></html>", UpdateStatus::Undecided },
        { std::string("0.2.4\xff", 6), UpdateStatus::Undecided },
    };
    for (auto const& c : cases)
        EXPECT_EQ(judge_version_answer(c.body, "0.2.42"), c.expected) << '"' << c.body << '"';
}

TEST(UpdateCheck, TheRunningVersionIsInjected)
{
    EXPECT_EQ(judge_version_answer("0.2.43", "0.2.43"), UpdateStatus::UpToDate);
    EXPECT_EQ(judge_version_answer("0.2.43", "0.2.44"), UpdateStatus::UpToDate);
    EXPECT_EQ(judge_version_answer("0.10.0", "0.9.99"), UpdateStatus::Available);
    EXPECT_EQ(judge_version_answer("4294967295.0.0", "4294967294.9.9"), UpdateStatus::Available);
}

TEST(UpdateCheck, TheCellIsTakenLeavingUndecided)
{
    UpdateStatusCell cell;
    EXPECT_EQ(cell.take(), UpdateStatus::Undecided);
    cell.store(UpdateStatus::Available);
    EXPECT_EQ(cell.take(), UpdateStatus::Available);
    EXPECT_EQ(cell.take(), UpdateStatus::Undecided);
}

namespace {

UpdateCheckOptions options_for(std::string origin)
{
    UpdateCheckOptions options;
    options.origin = std::move(origin);
    options.running_version = "0.2.42";
    options.limits.low_speed_time = std::chrono::seconds(1);
    return options;
}

UpdateStatus check_against(std::string origin)
{
    UpdateStatusCell cell;
    check_for_update("00ff00ff00ff00ff", cell, options_for(std::move(origin)));
    return cell.take();
}

}

TEST(UpdateCheck, TheRequestCarriesVersionPlatformAndIdInThatOrder)
{
    LoopbackHttpServer server([](StubRequest const&) { return StubResponse { 200, "0.2.42" }; });
    EXPECT_EQ(check_against(server.origin()), UpdateStatus::UpToDate);
    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].target, "/version?v=0.2.42&p=linux&id=00ff00ff00ff00ff");
}

TEST(UpdateCheck, TheBodyCountsWhateverTheStatus)
{
    LoopbackHttpServer not_found([](StubRequest const&) { return StubResponse { 404, "<!DOCTYPE html><html><body>Not Found</body></html>", "text/html" }; });
    EXPECT_EQ(check_against(not_found.origin()), UpdateStatus::Undecided);
    LoopbackHttpServer failing([](StubRequest const&) { return StubResponse { 500, "9.9.9" }; });
    EXPECT_EQ(check_against(failing.origin()), UpdateStatus::Available);
}

TEST(UpdateCheck, NoAnswerCountsAsUpToDate)
{
    EXPECT_EQ(check_against("http://127.0.0.1:" + std::to_string(LoopbackHttpServer::closed_port())), UpdateStatus::UpToDate);

    LoopbackHttpServer silent([](StubRequest const&) {
        StubResponse response;
        response.never_answer = true;
        return response;
    });
    auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(check_against(silent.origin()), UpdateStatus::UpToDate);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30));

    LoopbackHttpServer huge([](StubRequest const&) { return StubResponse { 200, "1.0.0" + std::string(64 * 1024, ' ') }; });
    EXPECT_EQ(check_against(huge.origin()), UpdateStatus::UpToDate);
    // Only HTTPS leaves the machine.
    EXPECT_EQ(check_against("http://service.example"), UpdateStatus::UpToDate);
}

TEST(UpdateCheck, WithCISetNothingIsAsked)
{
    LoopbackHttpServer server([](StubRequest const&) { return StubResponse { 200, "9.9.9" }; });
    for (std::string value : { "", "true", "1" }) {
        auto cell = start_update_check("id", options_for(server.origin()), [&](std::string_view name) -> std::optional<std::string> {
            if (name == "CI")
                return value;
            return std::nullopt;
        });
        EXPECT_EQ(cell, nullptr);
    }
    EXPECT_TRUE(server.requests().empty());
}

TEST(UpdateCheck, WithoutCIADetachedThreadFillsTheCell)
{
    LoopbackHttpServer server([](StubRequest const&) { return StubResponse { 200, "9.9.9" }; });
    auto cell = start_update_check("id", options_for(server.origin()), [](std::string_view) { return std::optional<std::string>(); });
    ASSERT_NE(cell, nullptr);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    UpdateStatus status = UpdateStatus::Undecided;
    while (status == UpdateStatus::Undecided && std::chrono::steady_clock::now() < deadline) {
        status = cell->take();
        std::this_thread::yield();
    }
    EXPECT_EQ(status, UpdateStatus::Available);
}

}
