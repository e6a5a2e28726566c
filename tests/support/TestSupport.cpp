/*
 * Finds the test data and turns files, folder trees, command output and heap counters into plain
 * values that a test can compare. The default folders are fixed at compile time; corpus_dir alone
 * lets the environment override its default, and corpus_is_shared checks whether the override
 * still leads to the same place. A missing folder or unreadable file gives an empty result, so
 * callers that need data must check for it.
 */
#include "TestSupport.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <malloc.h>
#include <sstream>

namespace quarvel::test {

std::filesystem::path corpus_dir()
{
    // A variable that is set but empty counts as unset.
    if (char const* env = std::getenv("QUARVEL_CORPUS"); env && *env)
        return env;
    return QUARVEL_CORPUS_DEFAULT;
}

bool corpus_is_shared()
{
    std::error_code error;
    // Compares the folders themselves, not their spelling, so a symlink to the shared corpus
    // counts as shared. A path that does not exist gives false.
    return std::filesystem::equivalent(corpus_dir(), QUARVEL_CORPUS_DEFAULT, error);
}

std::filesystem::path shared_corpus_file(std::filesystem::path const& relative)
{
    return std::filesystem::path(QUARVEL_CORPUS_DEFAULT) / relative;
}

std::filesystem::path schemas_dir()
{
    return QUARVEL_SCHEMAS_DEFAULT;
}

size_t heap_in_use()
{
    auto info = mallinfo2();
    // Large blocks are mapped separately and counted in hblkhd, not in uordblks, so both are
    // needed.
    return info.uordblks + info.hblkhd;
}

std::string read_file(std::filesystem::path const& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return {};
    std::ostringstream out;
    out << in.rdbuf();
    return std::move(out).str();
}

std::vector<std::filesystem::path> files_with_extension(std::filesystem::path const& root, std::string const& extension)
{
    std::vector<std::filesystem::path> result;
    std::error_code ec;
    if (!std::filesystem::is_directory(root, ec))
        return result;
    // An error during the walk ends it and keeps the files found so far, where ++ would throw.
    for (auto it = std::filesystem::recursive_directory_iterator(root, ec); !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (it->is_regular_file(ec) && it->path().extension() == extension)
            result.push_back(it->path());
    }
    // Directory order is unspecified; sorting keeps it the same from run to run.
    std::sort(result.begin(), result.end());
    return result;
}

std::string as_test_name(std::string_view text)
{
    std::string name(text);
    for (char& c : name) {
        // The cast is needed because isalnum is undefined for negative values, which a plain char
        // can hold.
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    }
    return name;
}

CommandOutput run_command(std::string const& command)
{
    CommandOutput result;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return result;
    char buffer[4096];
    // Reads until the stream ends before pclose waits, so a command with much output cannot block
    // on a full pipe.
    while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        result.output.append(buffer, n);
    result.status = ::pclose(pipe);
    return result;
}


std::string first_difference(std::string const& a, std::string const& b, std::string_view a_name, std::string_view b_name)
{
    std::istringstream first(a);
    std::istringstream second(b);
    std::string line_a;
    std::string line_b;
    std::vector<std::string> before;
    for (size_t line = 1;; ++line) {
        bool const more_a = static_cast<bool>(std::getline(first, line_a));
        bool const more_b = static_cast<bool>(std::getline(second, line_b));
        if (!more_a && !more_b)
            return {};
        if (!more_a || !more_b || line_a != line_b) {
            std::string out = "line " + std::to_string(line) + "\n";
            for (auto const& context : before)
                out += "  " + context + "\n";
            out += std::string(a_name) + ": " + (more_a ? line_a : "<end>") + "\n" + std::string(b_name) + ": " + (more_b ? line_b : "<end>") + "\n";
            return out;
        }
        // Reached only when both lines match, so line_a stands for either side.
        before.push_back(line_a);
        if (before.size() > 3)
            before.erase(before.begin());
    }
}

}
