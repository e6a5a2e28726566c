/*
 * Reads the steady clock, whose time never runs backwards.
 */
#pragma once

#include <chrono>

namespace quarvel::rendering {

using MonotonicTime = std::chrono::steady_clock::time_point;

inline MonotonicTime monotonic_now()
{
    return std::chrono::steady_clock::now();
}

}
