#pragma once

#include "stdx/ErrorOr.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quarvel::app {

// The launcher role: a process started by the desktop (a document or a "quarvel://" link
// opened from outside) turns what it was given into arguments for a second process of the
// program, which opens the window, and ends.
class Launcher {
public:
    static constexpr std::string_view skip_variable = "QUARVEL_SKIP_DELEGATION";
    static constexpr std::string_view executable_name = "quarvel";

    // A process hands off unless QUARVEL_SKIP_DELEGATION holds UTF-8 text (the empty text too).
    static bool should_hand_off(std::optional<std::string> const& skip_value);

    // The second process's arguments: URLs normalised (file URLs to paths, percent-decoded),
    // plain paths as they are, in order.
    static std::vector<std::string> child_arguments(std::span<std::string const> arguments);

    // Starts "quarvel" in `directory` with the arguments and QUARVEL_SKIP_DELEGATION=1 added to
    // the inherited environment; does not wait for it.
    static stdx::ErrorOr<void> relaunch_with_paths(std::string_view directory, std::vector<std::string> const& arguments);

    // The running executable's directory, as UTF-8 text.
    static stdx::ErrorOr<std::string> executable_directory();

    // The whole role: starts the second process from the executable's directory and gives
    // the exit status (0 also when the child could not be started).
    static int hand_off(std::span<std::string const> arguments);

    // Makes the desktop start `executable` for documents and "quarvel://" links: writes the
    // launcher entry into `applications_dir` unless it already holds the same text.
    static stdx::ErrorOr<void> install_desktop_entry(std::string const& applications_dir, std::string const& executable);

    // "applications" in the XDG data directory; nothing without a home directory.
    static std::optional<std::string> applications_dir();
};

}
