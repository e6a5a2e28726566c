#pragma once

#include <cstddef>
#include <functional>

namespace quarvel::rendering {

// How many threads shape a long list of blocks when the layout context leaves it open (0):
// the machine's cores, at most eight.
size_t shaping_threads(size_t asked);

// Calls `work(i)` for every i below `count`, on up to `threads` threads (the caller's among
// them), each taking the next few indices as it is free; returns when every call has. Calls
// for different indices must not touch the same data.
void for_each_index_in_parallel(size_t count, size_t threads, std::function<void(size_t)> const& work);

}
