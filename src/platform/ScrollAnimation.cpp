#include "platform/ScrollAnimation.h"

#include <algorithm>
#include <cmath>

namespace quarvel::platform {

ScrollAnimation::ScrollAnimation(float from, float to, double now)
    : m_from(from)
    , m_to(to)
    , m_start(now)
    , m_seconds(std::clamp(double(std::fabs(to - from)) / points_per_second, shortest_seconds, longest_seconds))
{
}

float ScrollAnimation::at(double now) const
{
    if (is_done(now))
        return m_to;
    double const t = std::clamp((now - m_start) / m_seconds, 0.0, 1.0);
    // Smoothstep: slow at both ends.
    double const eased = t * t * (3 - 2 * t);
    return float(m_from + (m_to - m_from) * eased);
}

}
