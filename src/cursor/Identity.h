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
    // (the separator stays without a last name); an empty name counts as none. With neither,
    // the name Word gives an author it does not know, as readers expect one.
    std::string comment_author() const
    {
        std::string author = last_name.value_or("");
        if (first_name && !first_name->empty())
            author.append(", ").append(*first_name);
        return author.empty() ? std::string(unknown_author) : author;
    }

    static constexpr char const* unknown_author = "Author";

    bool operator==(Identity const&) const = default;
};

}
