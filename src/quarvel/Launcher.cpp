#include "quarvel/Launcher.h"

#include "stdx/AtomicFile.h"
#include "platform/DesktopEntry.h"
#include "platform/Process.h"
#include "quarvel/LaunchArgument.h"
#include "stdx/AppDirectories.h"
#include "stdx/Paths.h"
#include "stdx/Utf8.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace quarvel::app {

bool Launcher::should_hand_off(std::optional<std::string> const& skip_value)
{
    return !skip_value || !stdx::is_valid_utf8(*skip_value);
}

std::vector<std::string> Launcher::child_arguments(std::span<std::string const> arguments)
{
    std::vector<std::string> result;
    result.reserve(arguments.size());
    for (auto const& argument : arguments)
        result.push_back(LaunchArgument::is_url(argument) ? LaunchArgument::normalize(argument) : argument);
    return result;
}

stdx::ErrorOr<void> Launcher::relaunch_with_paths(std::string_view directory, std::vector<std::string> const& arguments)
{
    auto executable = stdx::join_path(std::string(directory), executable_name);
    return platform::Process::spawn_detached(executable, arguments, { { std::string(skip_variable), "1" } });
}

stdx::ErrorOr<std::string> Launcher::executable_directory()
{
    auto executable = TRY(platform::Process::current_executable());
    auto slash = executable.rfind('/');
    if (slash == std::string::npos)
        return stdx::Report("executable must live in a directory");
    auto directory = executable.substr(0, slash == 0 ? 1 : slash);
    if (!stdx::is_valid_utf8(directory))
        return stdx::Report("non-UTF-8");
    return directory;
}

int Launcher::hand_off(std::span<std::string const> arguments)
{
    auto directory = executable_directory();
    if (directory.is_error()) {
        std::fprintf(stderr, "Error: %s\n", directory.error().chain().c_str());
        return 1;
    }
    // A child that cannot be started leaves nothing to do; the launcher ends all the same.
    (void)relaunch_with_paths(directory.value(), child_arguments(arguments));
    return 0;
}

stdx::ErrorOr<void> Launcher::install_desktop_entry(std::string const& applications_dir, std::string const& executable)
{
    auto text = TRY(platform::DesktopEntry::text(executable));
    auto path = stdx::join_path(applications_dir, platform::DesktopEntry::file_name());
    std::ifstream existing(path, std::ios::binary);
    if (existing && std::string(std::istreambuf_iterator<char>(existing), {}) == text)
        return {};
    std::error_code error;
    std::filesystem::create_directories(applications_dir, error);
    stdx::AtomicFile::Options options;
    options.place = stdx::AtomicFile::TemporaryPlace::TargetFolder;
    return stdx::AtomicFile::write(path, text, options);
}

std::optional<std::string> Launcher::applications_dir()
{
    auto directories = stdx::app_directories();
    if (!directories)
        return std::nullopt;
    // The data directory is the XDG data home joined with the application identifier.
    auto data_home = std::filesystem::path(directories->data_dir).parent_path();
    return (data_home / "applications").string();
}

}
