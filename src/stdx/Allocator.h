#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <stop_token>
#include <thread>

namespace quarvel::stdx {

// Keeps freed memory in the process instead of handing it back to the system after every
// large free: documents are read into many small records, and returning and faulting the
// pages back in on every open costs more than the reading itself.
void tune_allocator();

// Runs `free_blocks` with the heap handing back what lies free at the top of each arena it
// frees into. For blocks a thread made that ends before they are freed: under the tuning its
// arena would keep their pages for good.
void free_with_arenas_trimmed(std::function<void()> const& free_blocks);

// Hands the memory that lies free in the heap back to the system: after a document closed,
// whose blocks the tuning above would otherwise keep.
void give_back_memory();

// Gives the free memory back (`give_back_memory`) on a thread of its own, started at the first
// ask, so that the thread that asks does not wait while the heap is walked.
class MemoryGiver {
public:
    MemoryGiver() = default;
    MemoryGiver(MemoryGiver const&) = delete;
    MemoryGiver& operator=(MemoryGiver const&) = delete;

    // Asks for a walk of the heap; asks that come while one runs make one more.
    void give_back();
    // Waits until every walk asked for so far has ended or the deadline passes; whether they
    // have.
    bool wait_until_given_back(std::chrono::steady_clock::time_point deadline) const;
    // How many walks were asked for.
    uint64_t asked() const
    {
        std::lock_guard lock(m_mutex);
        return m_asked;
    }

private:
    void run(std::stop_token const&);

    mutable std::mutex m_mutex;
    mutable std::condition_variable_any m_changed;
    uint64_t m_asked { 0 };
    uint64_t m_done { 0 };
    // Last, so that it is stopped and joined first: a walk under way ends, walks asked for
    // and not begun are dropped.
    std::jthread m_thread;
};

}
