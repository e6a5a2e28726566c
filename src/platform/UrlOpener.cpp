#include "platform/UrlOpener.h"

#include "platform/Process.h"

namespace quarvel::platform {

namespace {

bool starts_with_scheme(std::string_view url, std::string_view scheme)
{
    if (url.size() < scheme.size())
        return false;
    for (size_t i = 0; i < scheme.size(); ++i) {
        char c = url[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != scheme[i])
            return false;
    }
    return true;
}

}

stdx::ErrorOr<void> UrlOpener::check(std::string_view url)
{
    if (!starts_with_scheme(url, "https://") && !starts_with_scheme(url, "http://"))
        return stdx::Report("Only web addresses (http or https) are opened");
    for (unsigned char c : url) {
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
    Process::release(TRY(start(url)));
    return {};
}

}
