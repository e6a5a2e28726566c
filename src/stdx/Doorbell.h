#pragma once

#include <condition_variable>
#include <mutex>
#include <stop_token>

namespace quarvel::stdx {

// What one thread sleeps on until another has work for it: any thread rings, the owner waits.
// A ring while the owner is busy is kept, so the next wait returns at once and no ring is lost.
class Doorbell {
public:
    void ring()
    {
        {
            std::lock_guard lock(m_mutex);
            m_rung = true;
        }
        m_rang.notify_one();
    }

    // Until rung since the last wait, or `stop` is requested.
    void wait(std::stop_token const& stop)
    {
        std::unique_lock lock(m_mutex);
        m_rang.wait(lock, stop, [&] { return m_rung; });
        m_rung = false;
    }

private:
    std::mutex m_mutex;
    std::condition_variable_any m_rang;
    bool m_rung { false };
};

}
