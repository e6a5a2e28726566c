#pragma once

#include "support/TestSupport.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <unistd.h>
#include <unordered_map>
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


// The answers of an oracle recorded in a file of this folder, one line each: the FNV-1a hash
// of the input line in hex, a tab, the answer. Only input lines without a recorded answer go
// to Python (none when nothing changed); with QUARVEL_RECORD_ORACLE set, the file is written
// anew with the answers to these lines. The result has one answer a line, in order.
inline OracleOutput run_recorded_oracle(std::string_view script, std::vector<std::string> const& input_lines, std::string_view answers_name)
{
    auto hash_of = [](std::string const& line) {
        uint64_t hash = 14695981039346656037ull;
        for (unsigned char c : line)
            hash = (hash ^ c) * 1099511628211ull;
        char text[17];
        std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
        return std::string(text);
    };
    auto const answers_path = std::filesystem::path(QUARVEL_SOURCE_DIR) / "tests/comparison" / answers_name;
    std::unordered_map<std::string, std::string> recorded;
    {
        std::ifstream in(answers_path, std::ios::binary);
        for (std::string line; std::getline(in, line);) {
            auto tab = line.find('\t');
            if (tab != std::string::npos)
                recorded.emplace(line.substr(0, tab), line.substr(tab + 1));
        }
    }
    std::vector<std::string> hashes;
    std::vector<size_t> missing;
    for (size_t n = 0; n < input_lines.size(); ++n) {
        hashes.push_back(hash_of(input_lines[n]));
        if (!recorded.contains(hashes.back()))
            missing.push_back(n);
    }
    OracleOutput result { 0, {}, {} };
    if (!missing.empty()) {
        if (!have_python_difflib())
            return { -1, std::to_string(missing.size()) + " lines have no recorded answer and python3 is not installed", {} };
        auto input = oracle_input(script);
        {
            std::ofstream out(input, std::ios::binary);
            for (size_t n : missing)
                out << input_lines[n] << '\n';
        }
        auto asked = run_oracle(script, input);
        if (asked.status != 0 || asked.lines.size() != missing.size())
            return { asked.status != 0 ? asked.status : -1, asked.text, {} };
        for (size_t k = 0; k < missing.size(); ++k)
            recorded[hashes[missing[k]]] = asked.lines[k];
        result.text = std::to_string(missing.size()) + " of " + std::to_string(input_lines.size()) + " lines asked of Python";
    }
    for (auto const& hash : hashes)
        result.lines.push_back(recorded[hash]);
    if (std::getenv("QUARVEL_RECORD_ORACLE")) {
        std::ofstream out(answers_path, std::ios::binary | std::ios::trunc);
        for (size_t n = 0; n < hashes.size(); ++n)
            out << hashes[n] << '\t' << result.lines[n] << '\n';
    }
    return result;
}

}
