#pragma once

#include "stdx/Allocator.h"

#include <benchmark/benchmark.h>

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
