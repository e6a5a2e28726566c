/*
 * Checks a web address, then hands it to xdg-open in a separate process; open() goes through
 * start(), which runs check() first.
 */
#include "platform/UrlOpener.h"

#include "platform/Process.h"
#include "stdx/AsciiCase.h"

namespace quarvel::platform {

stdx::ErrorOr<void> UrlOpener::check(std::string_view url)
{
    if (!stdx::starts_with_ignoring_ascii_case(url, "https://") && !stdx::starts_with_ignoring_ascii_case(url, "http://"))
        return stdx::Report("Only web addresses (http or https) are opened");
    for (unsigned char c : url) {
        // The unsigned type matters: as signed chars, UTF-8 bytes from 0x80 up would be negative
        // and refused as control characters.
        if (c <= 0x20 || c == 0x7f)
            return stdx::Report("A web address with blanks or control characters is not opened");
    }
    return {};
}

stdx::ErrorOr<pid_t> UrlOpener::start(std::string_view url)
{
    TRY(check(url));
    auto program = Process::find_in_path("xdg-open");
    if (!program)
        return stdx::Report("xdg-open is not installed");
    return Process::spawn(*program, { std::string(url) });
}

stdx::ErrorOr<void> UrlOpener::open(std::string_view url)
{
    // A failed start returns here, before there is a process to release.
    Process::release(TRY(start(url)));
    return {};
}

}
