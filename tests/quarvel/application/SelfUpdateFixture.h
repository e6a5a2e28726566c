#pragma once

#include "UpdateFixture.h"
#include "platform/ChildProcess.h"
#include "support/LoopbackHttpServer.h"
#include "platform/TestSigner.h"
#include "quarvel/application/SelfUpdate.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>

namespace quarvel::app {

using quarvel::test::LoopbackHttpServer;
using quarvel::test::StubRequest;
using quarvel::test::StubResponse;

// A release server, an installation with a stub updater that records its arguments, a
// temporary directory, and hooks that record what the update did.
struct SelfUpdateFixture {
    quarvel::test::TestSigner signer;
    std::string archive = quarvel::test::make_zip({ { "quarvel", "#!/bin/sh\n", 0100755 } });
    std::map<std::string, StubResponse> files {
        { "/static/quarvel-linux-x86_64.zip", { 200, archive, "application/zip" } },
        { "/static/quarvel-linux-x86_64.zip.sig", { 200, signer.sign(archive), "application/octet-stream" } },
    };
    LoopbackHttpServer server { [this](StubRequest const& request) {
        auto found = files.find(request.target);
        return found == files.end() ? StubResponse { 404, "<html>Not Found</html>", "text/html" } : found->second;
    } };
    quarvel::test::TemporaryDirectory root { "quarvel-self-update" };
    std::filesystem::path installation = root.path() / "app";
    std::filesystem::path temporary = root.path() / "tmp";
    std::filesystem::path record = root.path() / "updater-arguments.txt";

    std::vector<bool> clean_exit_writes;
    std::vector<std::vector<std::string>> started;
    int exits = 0;
    bool fail_start = false;
    std::optional<std::function<void(RestartChoice)>> restart_answer;
    std::optional<std::function<void(bool)>> close_answer;

    SelfUpdateFixture()
    {
        quarvel::test::write_text(installation / "updater", "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + record.string() + "'\n");
        std::filesystem::permissions(installation / "updater", std::filesystem::perms(0755));
        std::filesystem::create_directories(temporary);
    }

    SelfUpdateSetup setup()
    {
        SelfUpdateSetup setup;
        setup.options.origin = server.origin();
        setup.options.public_key = signer.public_key();
        setup.options.installation = installation.string();
        setup.options.temporary_root = temporary.string();
        setup.options.archive_limits.low_speed_time = std::chrono::seconds(1);
        setup.options.signature_limits.low_speed_time = std::chrono::seconds(1);
        setup.hooks.write_clean_exit = [this](bool clean) { clean_exit_writes.push_back(clean); };
        setup.hooks.ask_restart = [this](std::function<void(RestartChoice)> answer) { restart_answer = std::move(answer); };
        setup.hooks.confirm_close = [this](std::function<void(bool)> answer) { close_answer = std::move(answer); };
        setup.hooks.start = [this](std::string const& program, std::vector<std::string> const& arguments, std::vector<platform::EnvironmentVariable> const&) -> stdx::ErrorOr<void> {
            std::vector<std::string> call { program };
            call.insert(call.end(), arguments.begin(), arguments.end());
            started.push_back(call);
            if (fail_start)
                return stdx::Report("cannot start");
            auto pid = platform::Process::spawn(program, arguments);
            if (pid.is_error())
                return pid.release_error();
            EXPECT_EQ(quarvel::test::wait_for_exit(*pid), 0);
            return {};
        };
        setup.hooks.exit = [this] { ++exits; };
        return setup;
    }

    // Frames until the download has come to something.
    SelfUpdate::Progress poll_until_settled(SelfUpdate& update, bool unsaved = false)
    {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        auto progress = update.poll([&] { return unsaved; });
        while (progress == SelfUpdate::Progress::Working && !restart_answer && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::yield();
            progress = update.poll([&] { return unsaved; });
        }
        return progress;
    }

    std::vector<std::string> recorded_arguments() const
    {
        std::vector<std::string> lines;
        std::string text = quarvel::test::read_file(record);
        size_t start = 0;
        while (start < text.size()) {
            size_t end = text.find('\n', start);
            lines.push_back(text.substr(start, end - start));
            start = end + 1;
        }
        return lines;
    }
};

}
