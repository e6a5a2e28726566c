#include "rendering/shaping/ShapingThreads.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace quarvel::rendering {

namespace {

constexpr size_t max_threads = 8;
// Indices taken at a time: few enough that the threads end together, enough that taking
// them costs nothing.
constexpr size_t indices_per_take = 16;

}

size_t shaping_threads(size_t asked)
{
    if (asked > 0)
        return asked;
    size_t const cores = std::thread::hardware_concurrency();
    return std::clamp<size_t>(cores, 1, max_threads);
}

size_t threads_for(size_t count, size_t threads)
{
    return std::max<size_t>(1, std::min(threads, (count + indices_per_take - 1) / indices_per_take));
}

size_t for_each_index_in_parallel(size_t count, size_t threads, std::function<void(size_t index, size_t thread)> const& work)
{
    threads = threads_for(count, threads);
    if (threads == 1) {
        for (size_t i = 0; i < count; ++i)
            work(i, 0);
        return count > 0 ? 1 : 0;
    }
    std::atomic<size_t> next { 0 };
    std::atomic<size_t> working { 0 };
    // What a call threw (running out of memory) ends every thread's work and is thrown again
    // on the caller's thread, as when one thread does all.
    std::mutex failure_mutex;
    std::exception_ptr failure;
    auto run = [&](size_t thread) {
        try {
            for (bool took = false;; took = true) {
                size_t const first = next.fetch_add(indices_per_take, std::memory_order_relaxed);
                if (first >= count)
                    return;
                if (!took)
                    working.fetch_add(1, std::memory_order_relaxed);
                size_t const end = std::min(count, first + indices_per_take);
                for (size_t i = first; i < end; ++i)
                    work(i, thread);
            }
        } catch (...) {
            next.store(count, std::memory_order_relaxed);
            std::lock_guard lock(failure_mutex);
            if (!failure)
                failure = std::current_exception();
        }
    };
    {
        std::vector<std::jthread> helpers;
        helpers.reserve(threads - 1);
        for (size_t t = 1; t < threads; ++t)
            helpers.emplace_back(run, t);
        run(0);
    }
    if (failure)
        std::rethrow_exception(failure);
    return working.load(std::memory_order_relaxed);
}

}
