#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace quarvel::stdx {

// Calls a wake-up at most once an interval however often it is asked for, from any thread: a
// call within the interval after the last wake-up is kept and made when the interval ends,
// never dropped; calls while one is kept make no more. `waker()` is the asking function; it
// may outlive this, and asks for nothing once this is gone.
class PacedWake {
public:
    PacedWake(std::function<void()> wake, std::chrono::steady_clock::duration interval);
    ~PacedWake();
    PacedWake(PacedWake const&) = delete;
    PacedWake& operator=(PacedWake const&) = delete;

    std::function<void()> waker() const;
    // The wake-ups made so far.
    uint64_t wakes() const;

private:
    struct State {
        std::mutex mutex;
        std::condition_variable asked;
        std::function<void()> wake;
        std::chrono::steady_clock::duration interval {};
        std::chrono::steady_clock::time_point last {};
        bool made_once { false };
        bool kept { false };
        bool stopped { false };
        uint64_t wakes { 0 };

        void ask();
    };
    void run();

    std::shared_ptr<State> m_state;
    std::thread m_thread;
};

}
