#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace quarvel::app {

// What the status bar says: failures, in order, and a notice that is no failure (a file read
// again). One part of the application. The newest failure shows until an action of the user's
// succeeds (a frame with a key or click that posts nothing), which makes it old news; the notice
// goes the same way.
struct StatusMessages {
    std::vector<std::string> errors;
    // The failures that are old news.
    size_t errors_seen { 0 };
    std::optional<std::string> notice;

    void notify(std::string);
    // The failures not yet old news, newest last.
    std::span<std::string const> unseen_errors() const;
    // The newest failure not yet old news, else the notice; empty when there is neither.
    std::string shown() const;

    // At a frame's start: whether the user acted in it. At its end, settle() makes what was
    // shown old news when the user acted and nothing was posted meanwhile.
    void begin_frame(bool user_acted);
    void settle();
    // An action of the user's succeeded outside the frame's input (keys a field took): what
    // was shown is old news at once.
    void action_succeeded();

    // The failures posted since the start, those let go included.
    size_t errors_posted() const { return m_errors_dropped + errors.size(); }
    // Past this many failures the oldest go at a frame's start, down to half as many.
    static constexpr size_t kept_errors = 1024;

private:
    uint64_t m_notices_posted { 0 };
    size_t m_errors_dropped { 0 };
    struct AtStart {
        bool user_acted { false };
        size_t errors { 0 };
        uint64_t notices { 0 };
    };
    AtStart m_at_start;
};

}
