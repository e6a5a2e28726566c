#include "stdx/Allocator.h"

#include "stdx/DebugLog.h"

#include <string>

#include <malloc.h>
#include <mutex>

namespace quarvel::stdx {

namespace {

constexpr int tuned_trim_threshold = 256 << 20;
constexpr int tuned_top_pad = 64 << 20;

std::mutex allocator_tuning_mutex;
bool allocator_tuned = false;

}

void tune_allocator()
{
    std::lock_guard lock(allocator_tuning_mutex);
    // Give memory back only when 256 MiB lie free at the top of the heap, and grow the
    // heap in steps of 64 MiB. Blocks of 4 MiB and more (page pictures and textures, a
    // rendered PDF page) come from mmap and go back to the system as they are freed: kept in
    // the heap, each left a hole that the next did not always fit.
    mallopt(M_TRIM_THRESHOLD, tuned_trim_threshold);
    mallopt(M_TOP_PAD, tuned_top_pad);
    mallopt(M_MMAP_THRESHOLD, 4 << 20);
    // Freeing a whole document puts a quarter million small blocks in the fast bins, and the
    // next large request then walks them all; without fast bins they merge as they are freed.
    mallopt(M_MXFAST, 0);
    allocator_tuned = true;
}

void free_with_arenas_trimmed(std::function<void()> const& free_blocks)
{
    std::lock_guard lock(allocator_tuning_mutex);
    if (!allocator_tuned) {
        free_blocks();
        return;
    }
    // A thread's arena gives its free top back only as a block in it is freed, and only past
    // the trim threshold and the top pad: tuned, never (its heaps are 64 MiB at most), and
    // malloc_trim leaves those tops alone.
    mallopt(M_TOP_PAD, 0);
    mallopt(M_TRIM_THRESHOLD, 0);
    free_blocks();
    mallopt(M_TRIM_THRESHOLD, tuned_trim_threshold);
    mallopt(M_TOP_PAD, tuned_top_pad);
}


void give_back_memory()
{
    malloc_trim(0);
}

void MemoryGiver::give_back()
{
    {
        std::lock_guard lock(m_mutex);
        ++m_asked;
        if (!m_thread.joinable())
            m_thread = std::jthread([this](std::stop_token stop) { run(stop); });
    }
    m_changed.notify_all();
}

bool MemoryGiver::wait_until_given_back(std::chrono::steady_clock::time_point deadline) const
{
    std::unique_lock lock(m_mutex);
    uint64_t const asked = m_asked;
    return m_changed.wait_until(lock, deadline, [&] { return m_done >= asked; });
}

void MemoryGiver::run(std::stop_token const& stop)
{
    std::unique_lock lock(m_mutex);
    while (m_changed.wait(lock, stop, [&] { return m_done < m_asked; })) {
        // One walk meets every ask made before it starts; malloc_trim takes the heap's own
        // locks, so it may run beside any other thread.
        uint64_t const asked = m_asked;
        lock.unlock();
        auto const started = std::chrono::steady_clock::now();
        give_back_memory();
        debug_log("memory given back in " + std::to_string(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count()) + " ms");
        lock.lock();
        m_done = asked;
        m_changed.notify_all();
    }
}

}
