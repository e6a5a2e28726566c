/*
 * Keeps a reader count, a writer flag and a count of waiting writers under one briefly held mutex,
 * with separate condition variables for sleeping readers and writers.
 */
#include "stdx/RwLock.h"

namespace quarvel::stdx {

void RwLock::lock_shared()
{
    std::unique_lock guard(m_mutex);
    m_readers_may_enter.wait(guard, [&] { return !m_writer && m_waiting_writers == 0; });
    ++m_readers;
}

bool RwLock::try_lock_shared()
{
    std::lock_guard guard(m_mutex);
    if (m_writer || m_waiting_writers > 0)
        return false;
    ++m_readers;
    return true;
}

void RwLock::unlock_shared()
{
    std::lock_guard guard(m_mutex);
    if (--m_readers == 0 && m_waiting_writers > 0)
        m_writer_may_enter.notify_one();
}

void RwLock::lock()
{
    std::unique_lock guard(m_mutex);
    // Counted before the wait, so readers arriving from now on hold back until this writer has had
    // its turn.
    ++m_waiting_writers;
    m_writer_may_enter.wait(guard, [&] { return !m_writer && m_readers == 0; });
    --m_waiting_writers;
    m_writer = true;
}

bool RwLock::try_lock()
{
    std::lock_guard guard(m_mutex);
    if (m_writer || m_readers > 0)
        return false;
    m_writer = true;
    return true;
}

void RwLock::unlock()
{
    std::lock_guard guard(m_mutex);
    m_writer = false;
    // Readers are woken only when no writer waits; otherwise they would just go back to sleep.
    if (m_waiting_writers > 0)
        m_writer_may_enter.notify_one();
    else
        m_readers_may_enter.notify_all();
}

}
