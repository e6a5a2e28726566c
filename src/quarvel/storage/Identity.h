#pragma once

#include "cursor/Identity.h"
#include "quarvel/storage/Provider.h"
#include "quarvel/storage/Written.h"

#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

namespace quarvel::app {

// The user's identity lives with the editing model; the settings file keeps its members.
using Identity = cursor::Identity;

// The members of the identity in the settings file's order (SettingsFields.def), for the
// reader and writer of the file.
struct IdentityFields {
    template<typename Self, typename Visit>
    static void fields(Self& self, Visit&& visit)
    {
#define QUARVEL_IDENTITY_FIELD(member, Type, written, initial) visit(std::string_view(#member), self.member, Written::written);
#include "quarvel/storage/SettingsFields.def"
    }
};

#define QUARVEL_IDENTITY_FIELD(member, Type, written, initial) \
    static_assert(std::is_same_v<decltype(Identity::member), Type>, "SettingsFields.def lists the identity's members with their types");
#include "quarvel/storage/SettingsFields.def"

// The member walk of a settings record: its own `fields`, the identity's from the list above.
template<typename Record, typename Visit>
void visit_fields(Record& record, Visit&& visit)
{
    if constexpr (std::is_same_v<std::remove_const_t<Record>, Identity>)
        IdentityFields::fields(record, visit);
    else if constexpr (std::is_same_v<std::remove_const_t<Record>, ProviderConfiguration>)
        visit_configuration_fields(record, visit);
    else
        std::remove_const_t<Record>::fields(record, visit);
}

}
