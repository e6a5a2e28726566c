/*
 * Measures contrast between colours and lightens text that is hard to read on a dark page.
 * Channels are made linear and weighted into a luminance, and two luminances give a ratio. The
 * text search works back from a wanted ratio to a luminance, then bisects the mix with white.
 */
#include "stdx/ColorContrast.h"

#include <algorithm>
#include <cmath>

namespace quarvel::stdx {

namespace {

constexpr Color white_text { 255, 255, 255, 255 };

double linear_channel(uint8_t channel)
{
    double const value = channel / 255.0;
    return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

double ratio_of_luminances(double first, double second)
{
    return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
}

// The colour `share` of the way from `color` to white.
Color towards_white(Color color, double share)
{
    auto channel = [&](uint8_t value) { return static_cast<uint8_t>(std::lround(value + share * (255 - value))); };
    return { channel(color.r), channel(color.g), channel(color.b), 255 };
}

}

double relative_luminance(Color color)
{
    return 0.2126 * linear_channel(color.r) + 0.7152 * linear_channel(color.g) + 0.0722 * linear_channel(color.b);
}

double contrast_ratio(Color first, Color second)
{
    return ratio_of_luminances(relative_luminance(first), relative_luminance(second));
}

Color readable_text_color(Color text, Color page)
{
    // The page luminance at which white and black text contrast with it equally.
    constexpr double middle_luminance = 0.1791287847;
    double const page_luminance = relative_luminance(page);
    double const text_luminance = relative_luminance(text);
    if (page_luminance >= middle_luminance)
        return text;
    if (text_luminance > page_luminance && ratio_of_luminances(text_luminance, page_luminance) >= least_text_contrast)
        return text;
    double const on_paper = ratio_of_luminances(text_luminance, 1.0);
    double const most = ratio_of_luminances(1.0, page_luminance);
    // White on these pages reaches at least about 4.58, so the cap at `most` does not drop below
    // 4.5. Text luminance 0.2 on page 0.01: on paper 4.2, wanted 4.5, needed 4.5 * 0.06 - 0.05 =
    // 0.22.
    double const wanted = std::min(std::max(least_text_contrast, on_paper), most);
    double const needed = wanted * (page_luminance + 0.05) - 0.05;
    if (wanted >= most)
        return white_text;
    // Luminance grows with the share of white: the least share that reaches it.
    double low = 0;
    // White reaches `needed` here, so `high` stays a share that suffices, while `low` may fall
    // short; returning `high` keeps the contrast.
    double high = 1;
    for (int step = 0; step < 24; ++step) {
        double const middle = (low + high) / 2;
        if (relative_luminance(towards_white(text, middle)) >= needed)
            high = middle;
        else
            low = middle;
    }
    return towards_white(text, high);
}

}
