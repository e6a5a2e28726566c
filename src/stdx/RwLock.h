#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace quarvel::stdx {

// Many readers or one writer. A waiting writer goes before readers that come after it, so a
// steady stream of readers never starves it (glibc's default lock would). A holder that stops
// by an exception still releases through its guard, so the lock stays usable.
class RwLock {
public:
    RwLock() = default;
    RwLock(RwLock const&) = delete;
    RwLock& operator=(RwLock const&) = delete;

    void lock_shared();
    void unlock_shared();
    void lock();
    void unlock();

    // Without waiting; false when the lock is not free for the asker now.
    bool try_lock_shared();
    bool try_lock();

private:
    std::mutex m_mutex;
    std::condition_variable m_readers_may_enter;
    std::condition_variable m_writer_may_enter;
    uint32_t m_readers { 0 };
    uint32_t m_waiting_writers { 0 };
    bool m_writer { false };
};

}
