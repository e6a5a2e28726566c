#pragma once

#include "platform/RgbaImage.h"
#include "stdx/ErrorOr.h"
#include "stdx/WorkBudget.h"

#include <functional>

namespace quarvel::pictures {

using Draw = std::function<stdx::ErrorOr<platform::RgbaImage>(stdx::WorkBudget&)>;

// Runs `draw` in a child process that hands the image back through a pipe, and waits for it
// only as long as the budget's time and stop allow: then the child is killed. For a library
// that cannot be stopped from inside and whose loops need not end (libwmf): nothing it does
// outlasts its budget, and nothing it allocates stays behind. The child runs on a copy of
// this process made by fork() and calls nothing but `draw`; what it spent past its budget
// comes back as the budget's exceeded limit.
stdx::ErrorOr<platform::RgbaImage> draw_in_child(Draw const& draw, stdx::WorkBudget&);

}
