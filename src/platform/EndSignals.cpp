#include "platform/EndSignals.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

namespace quarvel::platform {

namespace {

// The pipe's writing end, for the handler.
std::atomic<int> signal_pipe { -1 };
static_assert(std::atomic<int>::is_always_lock_free);

// A byte that stops the thread, unlike any signal's number.
constexpr unsigned char stop_byte = 0xFF;

constexpr int end_signals[] = { SIGTERM, SIGHUP };

extern "C" void on_end_signal(int number)
{
    int const saved = errno;
    int const fd = signal_pipe.load(std::memory_order_relaxed);
    if (fd >= 0) {
        unsigned char byte = static_cast<unsigned char>(number);
        // A full pipe holds an end already.
        (void)!::write(fd, &byte, 1);
    }
    errno = saved;
}

}

stdx::ErrorOr<std::unique_ptr<EndSignals>> EndSignals::install(std::function<void(int)> on_end)
{
    std::unique_ptr<EndSignals> signals(new EndSignals);
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return stdx::Report(std::string("no pipe for the end signals: ") + std::strerror(errno));
    signals->m_read = fds[0];
    signals->m_write = fds[1];
    // The handler never waits on a full pipe.
    ::fcntl(signals->m_write, F_SETFL, O_NONBLOCK);
    signals->m_on_end = std::move(on_end);
    signals->m_thread = std::thread([raw = signals.get()] { raw->read_signals(); });
    pthread_setname_np(signals->m_thread.native_handle(), "Signals");

    signal_pipe = signals->m_write;
    // A write to a connection that broke (the X server gone under the window) is a failure
    // the program handles, not its end.
    ::signal(SIGPIPE, SIG_IGN);
    struct sigaction action {};
    action.sa_handler = on_end_signal;
    ::sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int number : end_signals) {
        if (::sigaction(number, &action, nullptr) != 0)
            return stdx::Report(std::string("the end signals cannot be handled: ") + std::strerror(errno));
    }
    return signals;
}

EndSignals::~EndSignals()
{
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    ::sigemptyset(&action.sa_mask);
    for (int number : end_signals)
        ::sigaction(number, &action, nullptr);
    signal_pipe = -1;
    if (m_thread.joinable()) {
        unsigned char byte = stop_byte;
        while (::write(m_write, &byte, 1) < 0 && (errno == EINTR || errno == EAGAIN)) {
        }
        m_thread.join();
    }
    if (m_read >= 0)
        ::close(m_read);
    if (m_write >= 0)
        ::close(m_write);
}

void EndSignals::read_signals()
{
    bool told = false;
    while (true) {
        unsigned char byte = 0;
        ssize_t got = ::read(m_read, &byte, 1);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0 || byte == stop_byte)
            return;
        if (!std::exchange(told, true) && m_on_end)
            m_on_end(byte);
    }
}

}
