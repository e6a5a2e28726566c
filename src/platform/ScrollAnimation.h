#pragma once

namespace quarvel::platform {

// The interface's scroll animation: a scroll the program makes (a tab brought into view)
// glides from where the view stands to its target at 1000 points a second, taking no less
// than 0.1 s and no more than 0.3 s, eased in and out. Times are the toolkit's, in seconds.
class ScrollAnimation {
public:
    static constexpr float points_per_second = 1000;
    static constexpr double shortest_seconds = 0.1;
    static constexpr double longest_seconds = 0.3;

    // From `from` to `to`, starting at `now`.
    ScrollAnimation(float from, float to, double now);

    // The offset at `now`: `from` before the start, the target once the time is up.
    float at(double now) const;
    bool is_done(double now) const { return now >= m_start + m_seconds; }
    double seconds() const { return m_seconds; }

private:
    float m_from { 0 };
    float m_to { 0 };
    double m_start { 0 };
    double m_seconds { 0 };
};

}
