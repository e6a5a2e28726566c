#pragma once

#include "stdx/Allocator.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

// The bytes of a given file of the shared corpus (../shared/corpus beside the repository), by
// its path below it; empty when it cannot be read.
inline std::string read_corpus_file(std::filesystem::path const& relative)
{
    std::ifstream in(std::filesystem::path(QUARVEL_CORPUS_DEFAULT) / relative, std::ios::binary);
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
