#pragma once

#include "stdx/Report.h"

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quarvel::app {

struct LaunchPaths {
    std::vector<std::string> paths;
    // The path of a document link that was refused (not a regular .docx, .doc or .pdf file).
    std::optional<std::string> refused_link;

    bool operator==(LaunchPaths const&) const = default;
};

// The process entry: the launcher role or the application with its window.
class Entry {
public:
    using LinkCheck = std::function<bool(std::string const& path)>;

    // The paths to open from the arguments after the program path. A first argument that is a
    // document link opens only its path (further arguments are ignored); anything else,
    // including a malformed link, opens every argument as it stands.
    static LaunchPaths paths_to_open(std::span<std::string const> arguments);
    static LaunchPaths paths_to_open(std::span<std::string const> arguments, LinkCheck const& may_open);

    // "Error starting Quarvel: {}".
    static stdx::Report start_error(std::string_view runner_error);

    // main(): 0 on success; a failure prints "Error: " and the report to standard error, 1.
    static int run(int argc, char** argv);
};

}
