#pragma once

#include "stdx/Color.h"

namespace quarvel::stdx {

// WCAG 2 relative luminance of an opaque sRGB colour: 0 for black, 1 for white.
double relative_luminance(Color);

// WCAG 2 contrast ratio of two opaque colours: from 1 (the same luminance) to 21.
double contrast_ratio(Color, Color);

// The contrast body text keeps against its page (WCAG 2 level AA).
inline constexpr double least_text_contrast = 4.5;

// The colour text of colour `text` is shown in on a page of colour `page`. On a dark page,
// text that contrasts with it less than `least_text_contrast` is lightened towards white, its
// hue kept, until it contrasts with the page as much as it does with white paper (so dark
// text shows nearly white and grey text light grey), and at least that much; a page too dark
// for it gives white. Text that contrasts enough, and any text on a light page, is shown as
// it is. Translucent colours are taken as opaque.
Color readable_text_color(Color text, Color page);

}
