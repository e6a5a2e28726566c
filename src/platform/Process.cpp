#include "platform/Process.h"

#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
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

// A small file of /proc, whole; nothing when it cannot be read.
std::optional<std::string> read_proc_file(std::string const& path)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    std::string text;
    char chunk[1024];
    while (text.size() < 64 * 1024) {
        auto count = ::read(fd, chunk, sizeof chunk);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0) {
            ::close(fd);
            return std::nullopt;
        }
        if (count == 0)
            break;
        text.append(chunk, static_cast<size_t>(count));
    }
    ::close(fd);
    return text;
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

std::optional<ProcessIdentity> Process::identity_of(pid_t pid)
{
    if (pid <= 0)
        return std::nullopt;
    auto boot = read_proc_file("/proc/sys/kernel/random/boot_id");
    auto stat = read_proc_file("/proc/" + std::to_string(pid) + "/stat");
    if (!boot || !stat)
        return std::nullopt;
    while (!boot->empty() && (boot->back() == '\n' || boot->back() == ' '))
        boot->pop_back();
    // The fields after the command's name, which ends at the last ')': the state first, the
    // start time the twentieth.
    auto const name_end = stat->rfind(')');
    if (boot->empty() || name_end == std::string::npos)
        return std::nullopt;
    std::string_view rest = std::string_view(*stat).substr(name_end + 1);
    std::vector<std::string_view> fields;
    while (fields.size() < 20) {
        auto const start = rest.find_first_not_of(' ');
        if (start == std::string_view::npos)
            break;
        rest.remove_prefix(start);
        auto const end = rest.find(' ');
        fields.push_back(rest.substr(0, end));
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end);
    }
    if (fields.size() < 20 || fields[0] == "Z" || fields[0] == "X" || fields[0] == "x")
        return std::nullopt;
    uint64_t started = 0;
    auto const& ticks = fields[19];
    if (auto [end, error] = std::from_chars(ticks.data(), ticks.data() + ticks.size(), started); error != std::errc() || end != ticks.data() + ticks.size())
        return std::nullopt;
    return ProcessIdentity { int64_t(pid), std::move(*boot), started };
}

}
