/*
 * Searches PATH from left to right for an executable xdg-open and starts the first one found,
 * detached, with the address as its one argument.
 */
#include "platform/OpenUrl.h"

#include "platform/Process.h"

#include <unistd.h>

namespace quarvel::platform {

stdx::ErrorOr<void> open_url(std::string_view url)
{
    auto path = Process::environment_variable("PATH").value_or("/usr/local/bin:/usr/bin:/bin");
    std::string_view rest(path);
    while (true) {
        auto colon = rest.find(':');
        std::string_view directory = rest.substr(0, colon);
        // Empty and relative entries are passed over, since they would depend on the working
        // directory.
        if (!directory.empty() && directory.front() == '/') {
            std::string candidate(directory);
            candidate += "/xdg-open";
            if (::access(candidate.c_str(), X_OK) == 0)
                return Process::spawn_detached(candidate, { std::string(url) });
        }
        if (colon == std::string_view::npos)
            break;
        rest.remove_prefix(colon + 1);
    }
    return stdx::Report("xdg-open is not installed");
}

}
