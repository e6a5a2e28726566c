#include "platform/Process.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <limits.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace quarvel::platform {

namespace {

std::vector<std::string> merged_environment(std::vector<EnvironmentVariable> const& overrides)
{
    std::vector<std::string> entries;
    for (char** entry = environ; entry && *entry; ++entry) {
        std::string_view text(*entry);
        auto name = text.substr(0, text.find('='));
        bool replaced = false;
        for (auto const& variable : overrides)
            replaced = replaced || variable.name == name;
        if (!replaced)
            entries.emplace_back(text);
    }
    for (auto const& variable : overrides) {
        std::string entry;
        entry.reserve(variable.name.size() + 1 + variable.value.size());
        entry.append(variable.name).append("=").append(variable.value);
        entries.push_back(std::move(entry));
    }
    return entries;
}

std::vector<char*> pointers(std::vector<std::string>& texts)
{
    std::vector<char*> list;
    list.reserve(texts.size() + 1);
    for (auto& text : texts)
        list.push_back(text.data());
    list.push_back(nullptr);
    return list;
}

}

stdx::ErrorOr<pid_t> Process::spawn(std::string const& executable, std::vector<std::string> const& arguments, std::vector<EnvironmentVariable> const& overrides)
{
    std::vector<std::string> argv_texts;
    argv_texts.reserve(arguments.size() + 1);
    argv_texts.push_back(executable);
    argv_texts.insert(argv_texts.end(), arguments.begin(), arguments.end());
    auto environment_texts = merged_environment(overrides);
    auto argv = pointers(argv_texts);
    auto envp = pointers(environment_texts);

    // A program started from here begins with the signals as the system sets them, whatever
    // this process ignores (a broken pipe).
    posix_spawnattr_t attributes;
    ::posix_spawnattr_init(&attributes);
    sigset_t defaults;
    ::sigemptyset(&defaults);
    ::sigaddset(&defaults, SIGPIPE);
    ::posix_spawnattr_setsigdefault(&attributes, &defaults);
    ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    pid_t pid = 0;
    int error = ::posix_spawn(&pid, executable.c_str(), nullptr, &attributes, argv.data(), envp.data());
    ::posix_spawnattr_destroy(&attributes);
    if (error != 0)
        return stdx::Report("could not start " + executable, stdx::Report(std::generic_category().message(error)));
    return pid;
}

void Process::release(pid_t pid)
{
    std::thread([pid] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
}

stdx::ErrorOr<void> Process::spawn_detached(std::string const& executable, std::vector<std::string> const& arguments, std::vector<EnvironmentVariable> const& overrides)
{
    release(TRY(spawn(executable, arguments, overrides)));
    return {};
}

stdx::ErrorOr<std::string> Process::current_executable()
{
    std::string buffer(PATH_MAX, '\0');
    auto length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (length <= 0 || static_cast<size_t>(length) >= buffer.size())
        return stdx::Report("Failed to get current executable path.");
    buffer.resize(static_cast<size_t>(length));
    return buffer;
}

std::optional<std::string> Process::find_in_path(std::string_view program)
{
    if (program.empty() || program.find('/') != std::string_view::npos)
        return std::nullopt;
    auto const path = environment_variable("PATH").value_or("/usr/local/bin:/usr/bin:/bin");
    std::string_view rest = path;
    while (!rest.empty()) {
        auto const end = rest.find(':');
        auto const folder = rest.substr(0, end);
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
        if (folder.empty())
            continue;
        std::string candidate(folder);
        candidate += '/';
        candidate += program;
        struct stat status {};
        if (::stat(candidate.c_str(), &status) == 0 && S_ISREG(status.st_mode) && ::access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return std::nullopt;
}

std::optional<std::string> Process::environment_variable(std::string_view name)
{
    if (char const* value = std::getenv(std::string(name).c_str()))
        return std::string(value);
    return std::nullopt;
}

}
