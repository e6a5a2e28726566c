/*
 * Checks XML parts by writing each one to a scratch directory and running a single xmllint process
 * over them through the shell. The captured output is dropped when the process succeeds; otherwise
 * its lines are rewritten so that a numbered file name becomes the name of the entry it came from.
 * The part's position in the vector links the two: it is the file name on disk and the index for
 * the way back.
 */
#include "support/Xmllint.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace quarvel::test {

bool has_xmllint()
{
    // The shell probe runs at the first call only; later calls reuse its answer.
    static bool const present = std::system("command -v xmllint >/dev/null 2>&1") == 0;
    return present;
}

std::optional<std::string> xmllint_errors(std::vector<std::pair<std::string, std::string>> const& parts)
{
    if (!has_xmllint())
        return std::nullopt;
    static std::atomic<unsigned> counter { 0 };
    // The process id keeps test processes apart, the counter keeps calls within one process apart.
    auto directory = std::filesystem::temp_directory_path() / ("quarvel-xmllint-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::error_code error;
    // A leftover directory must go first: create_directories gives false for one that already
    // exists, which would end the call here.
    std::filesystem::remove_all(directory, error);
    if (!std::filesystem::create_directories(directory, error))
        return std::nullopt;

    // File names are numbered; the entry names go into the report instead.
    std::string command = "cd '" + directory.string() + "' && xmllint --noout";
    for (size_t i = 0; i < parts.size(); ++i) {
        std::string name = std::to_string(i) + ".xml";
        std::ofstream(directory / name, std::ios::binary) << parts[i].second;
        command.append(" ").append(name);
    }
    // popen reads standard output alone, and xmllint reports errors on standard error.
    command.append(" 2>&1");

    std::string output;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t got;
        while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            output.append(buffer, got);
        int status = ::pclose(pipe);
        // Warnings (a relative namespace name, say) do not make a part unreadable.
        if (status == 0)
            output.clear();
        else if (output.empty())
            output = "xmllint failed with status " + std::to_string(status);
    } else {
        output = "xmllint could not be started";
    }
    std::filesystem::remove_all(directory, error);

    // "3.xml:1: namespace error ..." names the entry instead.
    std::string report;
    size_t start = 0;
    while (start < output.size()) {
        size_t end = output.find('\n', start);
        if (end == std::string::npos)
            end = output.size();
        std::string line = output.substr(start, end - start);
        start = end + 1;
        size_t dot = line.find(".xml:");
        // Only digits may stand before the dot. In "3.xml:1: error" the dot is at 1, and dot + 4
        // keeps the colon, giving the entry name followed by ":1: error".
        if (dot != std::string::npos && dot > 0 && line.find_first_not_of("0123456789") == dot) {
            size_t index = std::stoul(line.substr(0, dot));
            if (index < parts.size())
                line = parts[index].first + line.substr(dot + 4);
        }
        report.append(line).append("\n");
    }
    return report;
}

}
