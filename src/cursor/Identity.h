#pragma once

#include <optional>
#include <string>

namespace quarvel::cursor {

// The user's names: copied into every recorded edit and read for comment authors. The settings
// file lists these members (quarvel/storage/SettingsFields.def).
struct Identity {
    std::optional<std::string> first_name;
    std::optional<std::string> last_name;
    std::optional<std::string> organization;

    // The author of a comment: the last name, then ", " and the first name when there is one
    // (the separator stays without a last name); empty with neither.
    std::string comment_author() const
    {
        std::string author = last_name.value_or("");
        if (first_name)
            author.append(", ").append(*first_name);
        return author;
    }

    bool operator==(Identity const&) const = default;
};

}
