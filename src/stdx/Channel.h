#pragma once

#include <deque>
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
// senders are all gone reads as empty.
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
        std::deque<T> values;
        bool receiver_gone { false };
    };
};

template<typename T>
class ChannelSender {
public:
    ChannelSender() = default;

    // Nothing when the value was queued; the value back when the receiver is gone.
    std::optional<T> send(T value) const
    {
        if (!m_state)
            return std::optional<T>(std::move(value));
        std::lock_guard guard(m_state->mutex);
        if (m_state->receiver_gone)
            return std::optional<T>(std::move(value));
        m_state->values.push_back(std::move(value));
        return std::nullopt;
    }

private:
    friend class Channel<T>;
    explicit ChannelSender(std::shared_ptr<typename Channel<T>::State> state)
        : m_state(std::move(state))
    {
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
        if (m_state->values.empty())
            return std::nullopt;
        T value = std::move(m_state->values.front());
        m_state->values.pop_front();
        return std::optional<T>(std::move(value));
    }

private:
    friend class Channel<T>;
    explicit ChannelReceiver(std::shared_ptr<typename Channel<T>::State> state)
        : m_state(std::move(state))
    {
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
