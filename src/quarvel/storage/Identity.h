#pragma once

#include "quarvel/storage/Written.h"

#include <optional>
#include <string>
#include <string_view>

namespace quarvel::app {

// The user's names, used as the author of comments.
struct Identity {
#define QUARVEL_IDENTITY_FIELD(member, Type, written, initial) Type member initial;
#include "quarvel/storage/SettingsFields.def"

    // visit(name, member, Written) for each member, in the file's order.
    template<typename Self, typename Visit>
    static void fields(Self& self, Visit&& visit)
    {
#define QUARVEL_IDENTITY_FIELD(member, Type, written, initial) visit(std::string_view(#member), self.member, Written::written);
#include "quarvel/storage/SettingsFields.def"
    }

    bool operator==(Identity const&) const = default;
};

}
