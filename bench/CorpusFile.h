#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

// The bytes of a file of the test corpus ($QUARVEL_CORPUS when set), by its path relative to
// the corpus; empty when it cannot be read.
inline std::string read_corpus_file(std::string const& relative_path)
{
    std::filesystem::path corpus = QUARVEL_CORPUS_DEFAULT;
    if (char const* env = std::getenv("QUARVEL_CORPUS"); env && *env)
        corpus = env;
    std::ifstream in(corpus / relative_path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return std::move(out).str();
}
