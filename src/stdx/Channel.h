#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace quarvel::stdx {

template<typename T>
class ChannelSender;
template<typename T>
class ChannelReceiver;

// An unbounded queue between threads: any number of senders, one receiver. Sending never
// waits; a send fails (the value comes back) once the receiver is gone, and a receiver whose
// senders are all gone reads as empty and says it is disconnected.
template<typename T>
class Channel {
public:
    static std::pair<ChannelSender<T>, ChannelReceiver<T>> make()
    {
        auto shared = std::make_shared<State>();
        return { ChannelSender<T>(shared), ChannelReceiver<T>(shared) };
    }

private:
    friend class ChannelSender<T>;
    friend class ChannelReceiver<T>;

    struct State {
        std::mutex mutex;
        std::condition_variable arrived;
        std::deque<T> values;
        size_t senders { 0 };
        bool receiver_gone { false };
        // Called on the sender's thread after each value is queued, and when the last sender
        // goes.
        std::function<void()> waker;
    };
};

template<typename T>
class ChannelSender {
public:
    ChannelSender() = default;
    ChannelSender(ChannelSender const& other)
        : ChannelSender(other.m_state)
    {
    }
    ChannelSender(ChannelSender&& other) noexcept
        : m_state(std::move(other.m_state))
    {
    }
    ChannelSender& operator=(ChannelSender other) noexcept
    {
        release();
        m_state = std::move(other.m_state);
        return *this;
    }
    ~ChannelSender() { release(); }

    // Nothing when the value was queued; the value back when the receiver is gone.
    std::optional<T> send(T value) const
    {
        std::function<void()> waker;
        if (!m_state)
            return std::optional<T>(std::move(value));
        {
            std::lock_guard guard(m_state->mutex);
            if (m_state->receiver_gone)
                return std::optional<T>(std::move(value));
            m_state->values.push_back(std::move(value));
            waker = m_state->waker;
        }
        m_state->arrived.notify_one();
        if (waker)
            waker();
        return std::nullopt;
    }

private:
    friend class Channel<T>;
    explicit ChannelSender(std::shared_ptr<typename Channel<T>::State> state)
        : m_state(std::move(state))
    {
        if (!m_state)
            return;
        std::lock_guard guard(m_state->mutex);
        ++m_state->senders;
    }

    // The last sender gone wakes the receiver too: a worker that ends, or dies, is news.
    void release()
    {
        if (!m_state)
            return;
        std::function<void()> waker;
        {
            std::lock_guard guard(m_state->mutex);
            if (--m_state->senders == 0 && !m_state->receiver_gone)
                waker = m_state->waker;
        }
        m_state->arrived.notify_all();
        m_state.reset();
        if (waker)
            waker();
    }

    std::shared_ptr<typename Channel<T>::State> m_state;
};

template<typename T>
class ChannelReceiver {
public:
    ChannelReceiver() = default;
    ChannelReceiver(ChannelReceiver&&) noexcept = default;
    ChannelReceiver& operator=(ChannelReceiver&& other) noexcept
    {
        close();
        m_state = std::move(other.m_state);
        return *this;
    }
    ChannelReceiver(ChannelReceiver const&) = delete;
    ChannelReceiver& operator=(ChannelReceiver const&) = delete;
    ~ChannelReceiver() { close(); }

    // The oldest value, without waiting; nothing when none is queued.
    std::optional<T> try_receive()
    {
        if (!m_state)
            return std::nullopt;
        std::lock_guard guard(m_state->mutex);
        return take();
    }

    // The oldest value, waiting for one; nothing once no sender is left and none is queued.
    std::optional<T> receive()
    {
        if (!m_state)
            return std::nullopt;
        std::unique_lock lock(m_state->mutex);
        m_state->arrived.wait(lock, [&] { return !m_state->values.empty() || m_state->senders == 0; });
        return take();
    }

    // Called on the sending thread after each value is queued and when the last sender goes (a
    // receiver that sleeps on something else is woken with it); it must be safe to call from
    // any thread.
    void set_waker(std::function<void()> waker)
    {
        if (!m_state)
            return;
        std::lock_guard guard(m_state->mutex);
        m_state->waker = std::move(waker);
    }

    // No sender is left and nothing is queued: no value will ever come.
    bool is_disconnected() const
    {
        if (!m_state)
            return true;
        std::lock_guard guard(m_state->mutex);
        return m_state->senders == 0 && m_state->values.empty();
    }

private:
    friend class Channel<T>;
    explicit ChannelReceiver(std::shared_ptr<typename Channel<T>::State> state)
        : m_state(std::move(state))
    {
    }

    std::optional<T> take()
    {
        if (m_state->values.empty())
            return std::nullopt;
        T value = std::move(m_state->values.front());
        m_state->values.pop_front();
        return std::optional<T>(std::move(value));
    }

    void close()
    {
        if (!m_state)
            return;
        std::lock_guard guard(m_state->mutex);
        m_state->receiver_gone = true;
        m_state->values.clear();
    }

    std::shared_ptr<typename Channel<T>::State> m_state;
};

}
