#pragma once

#include <cstddef>
#include <functional>

namespace quarvel::rendering {

// How many threads shape a long list of blocks when the layout context leaves it open (0):
// the machine's cores, at most eight.
size_t shaping_threads(size_t asked);

// How many threads `for_each_index_in_parallel` runs on for `count` indices.
size_t threads_for(size_t count, size_t threads);

// Calls `work(i, thread)` for every i below `count`, on `threads_for(count, threads)` threads
// numbered from 0 (the caller's), each taking the next few indices as it is free; returns
// when every call has, with the number of threads that took indices. Calls for different indices must not touch the same data. What a call
// throws stops the other threads' calls and is thrown again on the caller's thread.
size_t for_each_index_in_parallel(size_t count, size_t threads, std::function<void(size_t index, size_t thread)> const& work);

}
