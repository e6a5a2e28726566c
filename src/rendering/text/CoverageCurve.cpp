/*
 * Maps glyph coverage to atlas texels through two 256-entry tables, each built on first use and
 * only read afterwards.
 */
#include "rendering/text/CoverageCurve.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace quarvel::rendering {

namespace {

std::array<uint8_t, 256> make_curve(DarkMode mode)
{
    std::array<uint8_t, 256> curve {};
    for (int coverage = 0; coverage < 256; ++coverage) {
        double a = std::min(1.0, coverage / 255.0);
        // Both curves keep 0 and 255 fixed; coverage 128 becomes 192 in dark mode and 119 in light
        // mode.
        double v = mode == DarkMode::On ? 2 * a - a * a : std::pow(a, 1.1);
        curve[coverage] = static_cast<uint8_t>(std::clamp(v * 255.0 + 0.5, 0.0, 255.0));
    }
    return curve;
}

}

uint8_t coverage_texel(uint8_t coverage, DarkMode mode)
{
    static auto const light = make_curve(DarkMode::Off);
    static auto const dark = make_curve(DarkMode::On);
    return mode == DarkMode::On ? dark[coverage] : light[coverage];
}

}
