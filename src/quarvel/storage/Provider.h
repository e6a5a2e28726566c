#pragma once

#include "quarvel/storage/Written.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quarvel::app {

// Where a provider's token comes from: the configuration itself, or a file holding it.
struct TokenLocation {
    enum class Kind : uint8_t {
        Memory,
        File,
    };
    Kind kind { Kind::Memory };
    // The file's path when kind is File.
    std::string path;

    static TokenLocation memory() { return {}; }
    static TokenLocation file(std::string path) { return { Kind::File, std::move(path) }; }
    bool operator==(TokenLocation const&) const = default;
};

enum class PayloadType : uint8_t {
    Json,
    Form,
};

struct QueryParameter {
    std::string key;
    std::string value;
    bool operator==(QueryParameter const&) const = default;
};

// How the assistant reaches one provider's chat-completions endpoint.
struct ProviderConfiguration {
#define QUARVEL_CONFIGURATION_FIELD(member, Type, written, initial) Type member initial;
#include "quarvel/storage/SettingsFields.def"

    // visit(name, member, Written) for each member, in the file's order.
    template<typename Self, typename Visit>
    static void fields(Self& self, Visit&& visit)
    {
#define QUARVEL_CONFIGURATION_FIELD(member, Type, written, initial) visit(std::string_view(#member), self.member, Written::written);
#include "quarvel/storage/SettingsFields.def"
    }

    // The built-in relay: "Quarvel", the maker's relay endpoint, ("id", "anonymous").
    static ProviderConfiguration relay_default();
    bool operator==(ProviderConfiguration const&) const = default;
};

enum class ProviderKind : uint8_t {
#define PROVIDER_KIND(name, text) name,
#include "quarvel/storage/ProviderKinds.def"
#undef PROVIDER_KIND
};

std::string_view provider_kind_name(ProviderKind);
std::optional<ProviderKind> provider_kind_from_name(std::string_view);

// The chosen provider and its configuration.
struct Provider {
    ProviderKind kind { ProviderKind::Quarvel };
    ProviderConfiguration configuration { ProviderConfiguration::relay_default() };

    bool is_relay() const { return kind == ProviderKind::Quarvel; }
    bool operator==(Provider const&) const = default;
};

// The relay's address: the maker's service origin (a build setting) and "/assistant-streaming".
std::string relay_url();

}
