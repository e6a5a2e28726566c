#pragma once

#include "stdx/ErrorOr.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace quarvel::platform {

enum class PasteboardFlavour : uint8_t {
    Html,
    Text,
};

// One read of the clipboard that goes on off the caller's thread: how much arrived while it
// goes on, its answer once it ended, and a way to stop it. Shared by the caller and the
// pasteboard; any thread may ask.
class PasteboardReading {
public:
    // Why a read gave no content.
    enum class Failure : uint8_t {
        // None: the content came.
        Answered,
        // The clipboard holds nothing of the flavour (or nothing at all).
        Empty,
        // More than the pasteboard takes.
        TooLarge,
        // The program holding the clipboard did not answer in time.
        NoAnswer,
        // The caller stopped it.
        Cancelled,
        // Anything else: the connection broke, an answer could not be read.
        Unreadable,
    };

    // `on_end` runs once, on whichever thread ends the read (or cancels it).
    explicit PasteboardReading(std::function<void()> on_end = {});
    PasteboardReading(PasteboardReading const&) = delete;
    PasteboardReading& operator=(PasteboardReading const&) = delete;

    bool ended() const;
    // The bytes that arrived so far.
    size_t received() const { return m_received.load(); }
    Failure failure() const;
    // The answer, once, after the read ended: the content as valid UTF-8, or why there is none.
    std::optional<stdx::ErrorOr<std::string>> take();
    // Waits for the end and takes the answer.
    stdx::ErrorOr<std::string> wait();
    // Ends the read as cancelled at once; what the pasteboard still receives for it is dropped.
    void cancel();
    bool cancelled() const { return m_cancelled.load(); }

    // The pasteboard's side: progress, and the end (only the first end counts).
    void add_received(size_t total);
    void end(stdx::ErrorOr<std::string> answer, Failure failure = Failure::Answered);

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_ended;
    std::optional<stdx::ErrorOr<std::string>> m_answer;
    Failure m_failure { Failure::Answered };
    bool m_done { false };
    std::atomic<size_t> m_received { 0 };
    std::atomic<bool> m_cancelled { false };
    std::function<void()> m_on_end;
};

// The system clipboard: an HTML document and a plain text, written together and read one
// flavour at a time. Texts cross it as UTF-8.
class Pasteboard {
public:
    virtual ~Pasteboard() = default;

    // Replaces what the clipboard holds with the plain text and, when given, the HTML.
    virtual stdx::ErrorOr<void> write(std::string_view text, std::optional<std::string_view> html) = 0;

    // What the clipboard holds in a flavour, as valid UTF-8; an error when it holds none or
    // the holder does not answer. Waits for the answer.
    virtual stdx::ErrorOr<std::string> read(PasteboardFlavour) = 0;

    // Starts a read that answers through the record it gives, without waiting; `on_end` runs
    // when it ends (on any thread). A pasteboard that answers at once has ended it already.
    virtual std::shared_ptr<PasteboardReading> start_read(PasteboardFlavour, std::function<void()> on_end = {});

    // Whether the clipboard offered the flavour when it last changed. Never asks the holder,
    // so menus may call it every frame.
    virtual bool offers(PasteboardFlavour) const = 0;

    // The X11 clipboard of $DISPLAY when a display answers, else a pasteboard in process
    // memory.
    static std::unique_ptr<Pasteboard> open_default();
};

}
