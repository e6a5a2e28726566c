#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quarvel::app {

// The interface language at start-up.
class InterfaceLanguage {
public:
    // The user's preferred languages, first choice first: the entries of LANGUAGE, then
    // LC_ALL, LC_MESSAGES and LANG ("de_DE.UTF-8" stays as it is).
    static std::vector<std::string> preferred_languages();

    // The selectable code that the first preferred language names: its first two characters in
    // lower case when they are one of the offered codes; nothing otherwise (no list, a first
    // entry shorter than two characters or not UTF-8, no match).
    static std::optional<std::string> match_offered(std::vector<std::string> const& preferred);
};

}
