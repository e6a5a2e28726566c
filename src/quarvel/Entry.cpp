/*
 * Turns the command line into either a hand-off to the launcher or a run of the window, and the
 * outcome into an exit code. The hand-off is decided before the arguments are interpreted, so the
 * launcher gets them as typed, links included. Otherwise they become launch paths, made absolute
 * before the window runs.
 */
#include "quarvel/Entry.h"

#include "platform/Process.h"
#include "quarvel/DocumentLink.h"
#include "quarvel/GuiRunner.h"
#include "quarvel/Launcher.h"
#include "stdx/Allocator.h"
#include "stdx/Paths.h"
#include "stdx/StartupMarks.h"

#include <cstdio>
#include <filesystem>

namespace quarvel::app {

LaunchPaths Entry::paths_to_open(std::span<std::string const> arguments)
{
    return paths_to_open(arguments, DocumentLink::may_open);
}

LaunchPaths Entry::paths_to_open(std::span<std::string const> arguments, LinkCheck const& may_open)
{
    LaunchPaths result;
    if (arguments.empty())
        return result;
    if (auto linked = DocumentLink::decode(arguments.front())) {
        // A refused link leaves the paths empty, so the program still starts, with no document
        // asked for.
        if (may_open(*linked))
            result.paths.push_back(std::move(*linked));
        else
            result.refused_link = std::move(*linked);
        return result;
    }
    result.paths.assign(arguments.begin(), arguments.end());
    return result;
}

stdx::Report Entry::start_error(std::string_view runner_error)
{
    std::string message = "Error starting Quarvel: ";
    message.append(runner_error);
    return stdx::Report(std::move(message));
}

int Entry::run(int argc, char** argv)
{
    stdx::startup_mark("entry");
    // As the benchmarks measure it: memory a layout freed is kept for the next one.
    stdx::tune_allocator();
    std::vector<std::string> arguments;
    // Index 0 is the program path, which must not be taken for a document.
    for (int index = 1; index < argc; ++index)
        arguments.emplace_back(argv[index]);

    if (Launcher::should_hand_off(platform::Process::environment_variable(Launcher::skip_variable)))
        return Launcher::hand_off(arguments);

    auto launch = paths_to_open(arguments);
    // Paths given from a shell are kept absolute: stored in the settings, they name the same
    // files from wherever the next run starts.
    std::error_code no_directory;
    // With the error code this reports failure instead of throwing; the paths then stay as given.
    auto const directory = std::filesystem::current_path(no_directory);
    if (!no_directory) {
        for (auto& path : launch.paths)
            path = stdx::absolute_path(path, directory.string());
    }
    // The refusal is only reported here and does not affect the exit code.
    if (launch.refused_link)
        std::fprintf(stderr, "Not opening %s from a link: only .docx, .doc and .pdf files open that way.\n", launch.refused_link->c_str());

    auto result = GuiRunner::run(std::move(launch.paths));
    if (result.is_error()) {
        std::fprintf(stderr, "Error: %s\n", result.error().chain().c_str());
        return 1;
    }
    return 0;
}

}
