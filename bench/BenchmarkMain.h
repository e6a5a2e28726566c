#pragma once

#include "stdx/Allocator.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

// The folder of test documents: $QUARVEL_CORPUS, else the shared corpus.
inline std::filesystem::path corpus_dir()
{
    if (char const* env = std::getenv("QUARVEL_CORPUS"); env && *env)
        return env;
    return QUARVEL_CORPUS_DEFAULT;
}

// The bytes of a file of the corpus, by its path below it; empty when it cannot be read.
inline std::string read_corpus_file(std::filesystem::path const& relative)
{
    std::ifstream in(corpus_dir() / relative, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return std::move(out).str();
}

// The main of every benchmark program: the allocator tuned as the program tunes it.
#define QUARVEL_BENCHMARK_MAIN()                                 \
    int main(int argc, char** argv)                              \
    {                                                            \
        quarvel::stdx::tune_allocator();                         \
        benchmark::Initialize(&argc, argv);                      \
        if (benchmark::ReportUnrecognizedArguments(argc, argv))  \
            return 1;                                            \
        benchmark::RunSpecifiedBenchmarks();                     \
        benchmark::Shutdown();                                   \
        return 0;                                                \
    }
