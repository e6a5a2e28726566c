#pragma once

// Internal to the X11 pasteboard.

#include "platform/X11Connection.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace quarvel::platform {

// What the owner of a selection delivered for one target. Items of 16 or 32 bits are packed
// into `bytes` as little-endian units of that size.
struct ConvertedSelection {
    Atom target { None };
    Atom type { None };
    int format { 8 };
    std::string bytes;
};

// How a conversion ended: with the owner's answer, or with the reason there is none. An owner
// that refuses every target asked for is told apart from one that does not answer, and both
// from an answer too large to take and a conversion its caller gave up.
struct ConversionOutcome {
    enum class Failure : uint8_t {
        Answered,
        Refused,
        TooLarge,
        NoAnswer,
        Abandoned,
        Unreadable,
    };
    stdx::ErrorOr<ConvertedSelection> answer;
    Failure failure { Failure::Answered };

    bool refused() const { return failure == Failure::Refused; }
};

struct X11ReadLimits {
    // Longest wait for each answer or piece.
    std::chrono::milliseconds step { 1000 };
    // Longest time a whole transfer may take.
    std::chrono::milliseconds total { 60000 };
    // Largest answer taken, pieces included.
    size_t bytes { 64u << 20 };
};

// The requestor's side: asks the owner of CLIPBOARD to convert it to a target (trying the
// targets given in order until one is accepted), takes the answer from a property of our
// window, and collects it piece by piece when it comes by INCR.
class X11SelectionReader {
public:
    using Done = std::function<void(ConversionOutcome)>;
    // Told the bytes taken so far as pieces arrive; asked whether the caller gave up.
    struct Watch {
        std::function<void(size_t)> progress;
        std::function<bool()> abandoned;
    };

    X11SelectionReader(X11Connection& connection, X11ReadLimits limits)
        : m_connection(connection)
        , m_limits(limits)
    {
    }

    // `done` is called exactly once, from handle_notify, handle_property, expire, drop_abandoned
    // or fail_all.
    void start(std::vector<Atom> targets, Time time, Done done, Watch watch = {});

    // False when the event answers none of the conversions.
    bool handle_notify(XSelectionEvent const&);
    bool handle_property(XPropertyEvent const&);

    // Ends the conversions whose owner did not answer in time.
    void expire(X11Clock::time_point now);
    // Ends the conversions their callers gave up; what their owners still send is not taken.
    void drop_abandoned();
    bool has_watched() const;
    void fail_all(std::string const& message);
    std::optional<X11Clock::time_point> next_deadline() const;

private:
    struct Conversion {
        std::vector<Atom> targets;
        size_t next_target { 0 };
        Time time { CurrentTime };
        Atom property { None };
        bool incremental { false };
        ConvertedSelection result;
        X11Clock::time_point step_deadline;
        X11Clock::time_point total_deadline;
        Done done;
        Watch watch;
    };

    // Asks for the next target; false when none is left.
    bool request_next(Conversion&);
    // Moves the property's content into the result; an error when it is too large (`too_large`
    // set) or cannot be read.
    stdx::ErrorOr<bool> take_property(Conversion&, bool& too_large);
    // Takes what the property holds now: the whole answer, a piece of it, or its end.
    void take_answer(size_t index);
    void finish(size_t index, ConversionOutcome);

    X11Connection& m_connection;
    X11ReadLimits m_limits;
    std::vector<Conversion> m_conversions;
    // Properties of given-up conversions, kept from use until their conversions' deadlines.
    std::vector<std::pair<Atom, X11Clock::time_point>> m_abandoned;
    size_t m_next_property { 0 };
};

}
