#pragma once

#include "platform/ChildProcess.h"

#include "platform/Process.h"

#include <chrono>
#include <cstdlib>
#include <csignal>
#include <filesystem>
#include <optional>
#include <poll.h>
#include <string>
#include <string_view>
#include <unistd.h>
#include <utility>
#include <vector>

namespace quarvel::test {

// The environment of the program started on a virtual display: a private home, no session
// bus, English, no hand-over to a running instance, plus the test's own variables.
inline std::vector<platform::EnvironmentVariable> program_environment(std::string const& display, std::filesystem::path const& home, std::vector<platform::EnvironmentVariable> extra = {})
{
    std::vector<platform::EnvironmentVariable> environment {
        { "DISPLAY", display },
        { "HOME", home.string() },
        { "XDG_DATA_HOME", (home / "data").string() },
        { "XDG_CACHE_HOME", (home / "cache").string() },
        { "XDG_RUNTIME_DIR", (home / "runtime").string() },
        { "DBUS_SESSION_BUS_ADDRESS", "" },
        { "LANGUAGE", "en" },
        { "QUARVEL_SKIP_DELEGATION", "1" },
    };
    // A sanitizer build's options reach the program as they reach the test.
    for (char const* name : { "ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS" }) {
        if (char const* value = std::getenv(name))
            environment.push_back({ name, value });
    }
    for (auto& variable : extra)
        environment.push_back(std::move(variable));
    return environment;
}

// The program's file in one of the folders of $PATH; nothing when it is not installed.
inline std::optional<std::string> find_in_path(std::string const& program)
{
    return platform::Process::find_in_path(program);
}

// An X server of our own (Xvfb) on a display it picks itself; stopped when this ends.
class VirtualDisplay {
public:
    static std::optional<VirtualDisplay> start(std::string const& xvfb, std::string& problem)
    {
        int fds[2];
        if (pipe(fds) != 0) {
            problem = "no pipe";
            return std::nullopt;
        }
        auto pid = platform::Process::spawn(xvfb, { "-displayfd", std::to_string(fds[1]), "-screen", "0", "1400x900x24", "-nolisten", "tcp", "-noreset" });
        close(fds[1]);
        if (pid.is_error()) {
            close(fds[0]);
            problem = pid.error().chain();
            return std::nullopt;
        }
        VirtualDisplay display(pid.value());
        // Xvfb writes its display number once it accepts clients.
        std::string number;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < deadline && !number.ends_with('\n')) {
            pollfd entry { fds[0], POLLIN, 0 };
            if (poll(&entry, 1, 1000) <= 0)
                continue;
            char buffer[16];
            auto count = read(fds[0], buffer, sizeof(buffer));
            if (count <= 0)
                break;
            number.append(buffer, static_cast<size_t>(count));
        }
        close(fds[0]);
        if (!number.ends_with('\n')) {
            problem = "Xvfb named no display";
            return std::nullopt;
        }
        number.pop_back();
        display.m_name = ":" + number;
        return display;
    }

    VirtualDisplay(VirtualDisplay&& other) noexcept
        : m_pid(std::exchange(other.m_pid, 0))
        , m_name(std::move(other.m_name))
    {
    }
    ~VirtualDisplay()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            wait_for_exit(m_pid);
        }
    }

    std::string const& name() const { return m_name; }

    // The X server killed at once, as a crashed or ended session's goes: its clients lose
    // their connections.
    void kill_server()
    {
        if (m_pid <= 0)
            return;
        kill(m_pid, SIGKILL);
        wait_for_exit(m_pid);
        m_pid = 0;
    }

private:
    explicit VirtualDisplay(pid_t pid)
        : m_pid(pid)
    {
    }

    pid_t m_pid { 0 };
    std::string m_name;
};

}
