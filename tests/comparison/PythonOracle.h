#pragma once

#include "support/TestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace quarvel::test {

// Whether python3 with difflib is at hand for the oracles of this folder.
inline bool have_python_difflib()
{
    return std::system("python3 -c 'import difflib, json' >/dev/null 2>&1") == 0;
}

// A temporary file name for an oracle's input, unique to this process.
inline std::filesystem::path oracle_input(std::string_view name)
{
    return std::filesystem::temp_directory_path() / (std::string(name) + "-" + std::to_string(::getpid()));
}

// Runs a Python oracle of this folder over its input file, which is removed afterwards.
struct OracleOutput {
    int status { -1 };
    std::string text;
    std::vector<std::string> lines;
};
inline OracleOutput run_oracle(std::string_view script, std::filesystem::path const& input)
{
    std::string command = "python3 '" + (std::filesystem::path(QUARVEL_SOURCE_DIR) / "tests/comparison" / script).string() + "' '" + input.string() + "'";
    auto [status, output] = run_command(command);
    std::filesystem::remove(input);
    OracleOutput result { status, output, {} };
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);)
        result.lines.push_back(line);
    return result;
}

}
