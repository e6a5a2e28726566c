#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

namespace quarvel::stdx {

// What one piece of work on outside input (drawing a picture, say) may spend: records drawn,
// points of outlines and their length, pixels decoded, nesting depth and wall time; and a stop its owner may
// give from another thread. Spending past a limit leaves the budget exceeded for good, the
// first limit passed named as the reason, so that every level of a reader gets one answer
// and the caller can tell work refused for its size from input that cannot be read.
class WorkBudget {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr uint64_t unlimited = std::numeric_limits<uint64_t>::max();

    enum class Limit : uint8_t {
        None,
        Depth,
        Records,
        Points,
        Outline,
        Pixels,
        Time,
        Memory,
        Stopped,
    };

    struct Limits {
        uint32_t depth { 256 };
        uint64_t records { unlimited };
        uint64_t points { unlimited };
        // The length of what is outlined (lines, edges), in the pixels it is drawn with.
        uint64_t outline { unlimited };
        uint64_t pixels { unlimited };
        // From the budget's making; none: no end.
        std::optional<Clock::duration> time;
    };

    WorkBudget()
        : WorkBudget(Limits {})
    {
    }
    explicit WorkBudget(Limits limits)
        : m_limits(limits)
    {
        if (limits.time)
            m_deadline = Clock::now() + *limits.time;
    }
    WorkBudget(WorkBudget const&) = delete;
    WorkBudget& operator=(WorkBudget const&) = delete;

    // Each false once the budget is exceeded, by this spending or an earlier one.
    bool spend_records(uint64_t count = 1) { return spend(m_records, count, m_limits.records, Limit::Records); }
    bool spend_points(uint64_t count) { return spend(m_points, count, m_limits.points, Limit::Points); }
    bool spend_outline(uint64_t pixels) { return spend(m_outline, pixels, m_limits.outline, Limit::Outline); }
    bool spend_pixels(uint64_t count) { return spend(m_pixels, count, m_limits.pixels, Limit::Pixels); }
    // Whether work `depth` levels deep is allowed.
    bool within_depth(uint64_t depth) { return depth <= m_limits.depth ? ok() : exceed(Limit::Depth); }
    // Whether there is time left (the clock is read on each call) and no stop was given.
    bool in_time();
    // Marks the budget exceeded for a limit its owner measures (memory refused, say).
    bool exceed(Limit);
    // From any thread: the work is to end as soon as it looks.
    void stop() { m_stopped.store(true, std::memory_order_relaxed); }

    bool ok() const { return exceeded() == Limit::None; }
    Limit exceeded() const
    {
        if (m_exceeded == Limit::None && m_stopped.load(std::memory_order_relaxed))
            return Limit::Stopped;
        return m_exceeded;
    }
    Limits const& limits() const { return m_limits; }
    std::optional<Clock::time_point> deadline() const { return m_deadline; }
    uint64_t records() const { return m_records; }
    uint64_t points() const { return m_points; }
    uint64_t outline() const { return m_outline; }
    uint64_t pixels() const { return m_pixels; }

private:
    bool spend(uint64_t& spent, uint64_t count, uint64_t limit, Limit which)
    {
        if (!ok())
            return false;
        if (count > limit || spent > limit - count)
            return exceed(which);
        spent += count;
        return true;
    }

    Limits m_limits;
    std::optional<Clock::time_point> m_deadline;
    uint64_t m_records { 0 };
    uint64_t m_points { 0 };
    uint64_t m_outline { 0 };
    uint64_t m_pixels { 0 };
    Limit m_exceeded { Limit::None };
    std::atomic<bool> m_stopped { false };
};

// The limit's name, for messages: "depth", "records"...
std::string_view limit_name(WorkBudget::Limit);

}
