#pragma once

#include <optional>
#include <string>

namespace quarvel::app {

// The user's names, used as the author of comments.
struct Identity {
    std::optional<std::string> first_name;
    std::optional<std::string> last_name;
    std::optional<std::string> organization;

    bool operator==(Identity const&) const = default;
};

}
