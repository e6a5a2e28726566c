#include "stdx/PacedWake.h"

namespace quarvel::stdx {

PacedWake::PacedWake(std::function<void()> wake, std::chrono::steady_clock::duration interval)
    : m_state(std::make_shared<State>())
{
    m_state->wake = std::move(wake);
    m_state->interval = interval;
    m_thread = std::thread([this] { run(); });
}

PacedWake::~PacedWake()
{
    {
        std::lock_guard lock(m_state->mutex);
        m_state->stopped = true;
    }
    m_state->asked.notify_all();
    m_thread.join();
}

std::function<void()> PacedWake::waker() const
{
    return [state = m_state] { state->ask(); };
}

uint64_t PacedWake::wakes() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->wakes;
}

void PacedWake::State::ask()
{
    std::unique_lock lock(mutex);
    if (stopped || kept)
        return;
    auto const now = std::chrono::steady_clock::now();
    if (made_once && now < last + interval) {
        kept = true;
        lock.unlock();
        asked.notify_all();
        return;
    }
    made_once = true;
    last = now;
    ++wakes;
    // Called under the lock: a kept call made meanwhile by the pacing thread waits for it, so
    // wake-ups stay an interval apart.
    wake();
}

void PacedWake::run()
{
    State& state = *m_state;
    std::unique_lock lock(state.mutex);
    while (true) {
        state.asked.wait(lock, [&] { return state.stopped || state.kept; });
        if (state.stopped)
            return;
        // Until the interval after the last wake-up ends; nothing new is asked meanwhile.
        if (state.asked.wait_until(lock, state.last + state.interval, [&] { return state.stopped; }))
            return;
        state.kept = false;
        state.last = std::chrono::steady_clock::now();
        ++state.wakes;
        state.wake();
    }
}

}
