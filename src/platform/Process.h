#pragma once

#include "stdx/ErrorOr.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace quarvel::platform {

struct EnvironmentVariable {
    std::string name;
    std::string value;
};

// A running process, told apart from a later one given the same id: the boot it runs in and its
// start, in clock ticks after that boot.
struct ProcessIdentity {
    int64_t pid { 0 };
    std::string boot;
    uint64_t started { 0 };

    bool operator==(ProcessIdentity const&) const = default;
};

// Starting other processes by argument vector, never through a shell.
class Process {
public:
    // Starts `executable` with `arguments` (after its own path) and the inherited environment,
    // in which `overrides` replace or add variables. Working directory and standard streams
    // are inherited.
    static stdx::ErrorOr<pid_t> spawn(std::string const& executable, std::vector<std::string> const& arguments, std::vector<EnvironmentVariable> const& overrides = {});

    // Leaves the child to run on its own; a background thread collects its exit status.
    static void release(pid_t);

    // As spawn, then release.
    static stdx::ErrorOr<void> spawn_detached(std::string const& executable, std::vector<std::string> const& arguments, std::vector<EnvironmentVariable> const& overrides = {});

    // The running program's file.
    static stdx::ErrorOr<std::string> current_executable();

    // The file of a program in the first folder of $PATH that holds an executable of that
    // name; nothing when none does. An empty $PATH entry is skipped, never read as the
    // working directory.
    static std::optional<std::string> find_in_path(std::string_view program);

    // The value of an environment variable; nothing when unset.
    static std::optional<std::string> environment_variable(std::string_view name);

    // The identity of a process while it runs; nothing once it has ended (a zombie too), or
    // where /proc does not tell.
    static std::optional<ProcessIdentity> identity_of(pid_t);
};

}
