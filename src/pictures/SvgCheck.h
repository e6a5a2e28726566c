#pragma once

#include "stdx/ErrorOr.h"
#include "stdx/WorkBudget.h"

#include <string_view>

namespace quarvel::pictures {

// Checks an SVG document before MuPDF reads it, by the grammar MuPDF's XML parser follows: its
// elements nested no deeper than the budget's depth, also through the <use> references that
// MuPDF's drawing follows (a reference chain that comes back on itself is refused); the
// elements drawn with every reference expanded spent as records, the pixels of its embedded
// images as pixels. MuPDF draws recursively and without a limit of its own on fan-out, so
// what passes here is what it can draw within the budget.
stdx::ErrorOr<void> check_svg(std::string_view bytes, stdx::WorkBudget&);

}
