/*
 * Carries one clipboard read from start to answer, and picks the pasteboard to use. Success,
 * failure and cancelling all go through PasteboardReading::end(), which stores the answer, wakes
 * the waiters and runs the callback; take() and wait() then move the answer out, so one caller
 * gets it.
 */
#include "platform/Pasteboard.h"

#include "platform/MemoryPasteboard.h"
#include "platform/Process.h"
#include "platform/X11Pasteboard.h"

#include <utility>

namespace quarvel::platform {

PasteboardReading::PasteboardReading(std::function<void()> on_end)
    : m_on_end(std::move(on_end))
{
}

bool PasteboardReading::ended() const
{
    std::lock_guard lock(m_mutex);
    return m_done;
}

PasteboardReading::Failure PasteboardReading::failure() const
{
    std::lock_guard lock(m_mutex);
    return m_failure;
}

std::optional<stdx::ErrorOr<std::string>> PasteboardReading::take()
{
    std::lock_guard lock(m_mutex);
    if (!m_done)
        return std::nullopt;
    return std::exchange(m_answer, std::nullopt);
}

stdx::ErrorOr<std::string> PasteboardReading::wait()
{
    std::unique_lock lock(m_mutex);
    m_ended.wait(lock, [&] { return m_done; });
    if (!m_answer)
        return stdx::Report("the clipboard's answer was taken already");
    return std::exchange(m_answer, std::nullopt).value();
}

void PasteboardReading::cancel()
{
    m_cancelled = true;
    end(stdx::Report("the paste was cancelled"), Failure::Cancelled);
}

void PasteboardReading::add_received(size_t total)
{
    // The total so far replaces the old value; it is not an increment.
    m_received = total;
}

void PasteboardReading::end(stdx::ErrorOr<std::string> answer, Failure failure)
{
    // Moved out under the lock but run after it, so the callback may call take() or failure(),
    // which lock the same mutex, without deadlock.
    std::function<void()> on_end;
    {
        std::lock_guard lock(m_mutex);
        if (m_done)
            return;
        m_done = true;
        m_answer = std::move(answer);
        // An error with the default reason becomes Unreadable, and a content counts as Answered
        // whatever reason came with it.
        m_failure = m_answer->is_error() ? (failure == Failure::Answered ? Failure::Unreadable : failure) : Failure::Answered;
        on_end = std::move(m_on_end);
    }
    m_ended.notify_all();
    if (on_end)
        on_end();
}

std::shared_ptr<PasteboardReading> Pasteboard::start_read(PasteboardFlavour flavour, std::function<void()> on_end)
{
    auto reading = std::make_shared<PasteboardReading>(std::move(on_end));
    auto answer = read(flavour);
    if (!answer.is_error())
        reading->add_received(answer.value().size());
    bool const failed = answer.is_error();
    reading->end(std::move(answer), failed ? PasteboardReading::Failure::Empty : PasteboardReading::Failure::Answered);
    return reading;
}

std::unique_ptr<Pasteboard> Pasteboard::open_default()
{
    auto display = Process::environment_variable("DISPLAY");
    // An empty DISPLAY counts as unset, and a display that cannot be opened also leads to the
    // memory pasteboard.
    if (display && !display->empty()) {
        if (auto opened = X11Pasteboard::open(display->c_str()); !opened.is_error())
            return opened.release_value();
    }
    return std::make_unique<MemoryPasteboard>();
}

}
