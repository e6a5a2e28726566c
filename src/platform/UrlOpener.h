#pragma once

#include "stdx/ErrorOr.h"

#include <string_view>
#include <sys/types.h>

namespace quarvel::platform {

// Opens web addresses in the user's browser through `xdg-open`, found on $PATH and started by
// argument vector: the address is one argument and never passes through a shell.
class UrlOpener {
public:
    // Only "http://" and "https://" addresses without control characters or blanks are
    // opened; anything else (another scheme, a text that xdg-open would read as an option or a
    // file) is refused with an error.
    static stdx::ErrorOr<void> check(std::string_view url);

    // Starts xdg-open on the address; the caller waits for it or releases it.
    static stdx::ErrorOr<pid_t> start(std::string_view url);

    // Starts it and does not wait: whether a browser opened the page is not known.
    static stdx::ErrorOr<void> open(std::string_view url);
};

}
