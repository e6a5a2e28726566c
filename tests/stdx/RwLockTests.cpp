/*
 * Exercises RwLock through its direct calls and through the standard guards, std::shared_lock and
 * std::unique_lock. Tests with one thread use the try calls to see who is let in; tests with
 * several threads join them before reading the results.
 */
#include "stdx/RwLock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <shared_mutex>
#include <stdexcept>
#include <thread>

namespace quarvel::stdx {

namespace {

// Spins (never sleeps) until a writer waits: readers are then turned away.
void wait_for_waiting_writer(RwLock& lock)
{
    // The caller must hold the lock shared: no writer can then be inside, so a refusal can only
    // mean that one waits.
    while (lock.try_lock_shared()) {
        lock.unlock_shared();
        std::this_thread::yield();
    }
}

}

TEST(RwLock, ManyReadersOrOneWriter)
{
    RwLock lock;
    std::shared_lock first(lock);
    EXPECT_TRUE(lock.try_lock_shared());
    lock.unlock_shared();
    // One of the two shared holds was given back, but `first` still keeps writers out.
    EXPECT_FALSE(lock.try_lock());
    first.unlock();
    EXPECT_TRUE(lock.try_lock());
    EXPECT_FALSE(lock.try_lock_shared());
    lock.unlock();
}

TEST(RwLock, AWaitingWriterGoesBeforeLaterReaders)
{
    RwLock lock;
    std::atomic<int> order { 0 };
    int writer_turn = -1;
    int reader_turn = -1;

    lock.lock_shared();
    std::thread writer([&] {
        std::unique_lock guard(lock);
        writer_turn = order++;
    });
    // Without this wait the reader could start before the writer has queued, and go in first.
    wait_for_waiting_writer(lock);
    // A reader that comes now waits behind the writer, though a reader holds the lock.
    std::thread reader([&] {
        std::shared_lock guard(lock);
        reader_turn = order++;
    });
    // Gives up the hold that blocks the writer; joining before this would hang.
    lock.unlock_shared();
    writer.join();
    reader.join();
    EXPECT_EQ(writer_turn, 0);
    EXPECT_EQ(reader_turn, 1);
}

TEST(RwLock, AHolderThatFailedLeavesTheLockUsable)
{
    RwLock lock;
    try {
        std::unique_lock guard(lock);
        throw std::runtime_error("failed while holding");
    } catch (std::runtime_error const&) {
    }
    // Unwinding destroyed the guard before the handler ran, so nobody holds the lock here.
    EXPECT_TRUE(lock.try_lock_shared());
    lock.unlock_shared();
    EXPECT_TRUE(lock.try_lock());
    lock.unlock();
}

TEST(RwLock, WritersExcludeEachOtherAndReaders)
{
    RwLock lock;
    long counter = 0;
    // Atomic because several readers may set it at once under their shared holds; `counter` is
    // plain and relies on the lock.
    std::atomic<bool> torn { false };
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 2000; ++i) {
                std::unique_lock guard(lock);
                long seen = counter;
                counter = seen + 1;
            }
        });
        threads.emplace_back([&] {
            for (int i = 0; i < 2000; ++i) {
                std::shared_lock guard(lock);
                long a = counter;
                long b = counter;
                if (a != b)
                    torn = true;
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    // Four writers add 2000 each; an update lost between the read and the write would leave less.
    EXPECT_EQ(counter, 8000);
    EXPECT_FALSE(torn);
}

}
