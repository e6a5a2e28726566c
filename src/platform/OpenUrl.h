#pragma once

#include "stdx/ErrorOr.h"

#include <string_view>

namespace quarvel::platform {

// Hands an address to the desktop's browser: `xdg-open` found on PATH, started by argument
// vector (no shell) and left to run. Callers check the address first.
stdx::ErrorOr<void> open_url(std::string_view url);

}
