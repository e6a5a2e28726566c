#include "stdx/Allocator.h"

#include <malloc.h>

namespace quarvel::stdx {

void tune_allocator()
{
    // Give memory back only when 256 MiB lie free at the top of the heap, and grow the
    // heap in steps of 64 MiB. Blocks of 4 MiB and more (page pictures and textures, a
    // rendered PDF page) come from mmap and go back to the system as they are freed: kept in
    // the heap, each left a hole that the next did not always fit.
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    mallopt(M_TOP_PAD, 64 << 20);
    mallopt(M_MMAP_THRESHOLD, 4 << 20);
    // Freeing a whole document puts a quarter million small blocks in the fast bins, and the
    // next large request then walks them all; without fast bins they merge as they are freed.
    mallopt(M_MXFAST, 0);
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
        give_back_memory();
        lock.lock();
        m_done = asked;
        m_changed.notify_all();
    }
}

}
