#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quarvel::assistant {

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

// Kept in the settings; requests are sent as JSON whatever it says.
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
#include "assistant/ProviderConfigurationFields.def"

    // The built-in relay: "Quarvel", the maker's relay endpoint, ("id", "anonymous").
    static ProviderConfiguration relay_default();
    bool operator==(ProviderConfiguration const&) const = default;
};

enum class ProviderKind : uint8_t {
#define PROVIDER_KIND(name, text) name,
#include "assistant/ProviderKinds.def"
#undef PROVIDER_KIND
};

std::string_view provider_kind_name(ProviderKind);
std::optional<ProviderKind> provider_kind_from_name(std::string_view);

// The chosen provider and its configuration. The relay takes no token; every other kind
// sends one as a bearer token.
struct Provider {
    ProviderKind kind { ProviderKind::Quarvel };
    ProviderConfiguration configuration { ProviderConfiguration::relay_default() };

    // Token files larger than this are not read.
    static constexpr size_t max_token_file_size = 64 * 1024;

    bool is_relay() const { return kind == ProviderKind::Quarvel; }
    // The token kept in memory, replacing any earlier one (the relay ignores it).
    void set_token(std::string token);
    // The token is read from this file from now on (the relay ignores it).
    void set_token_path(std::string path);
    // Nothing for the relay; the kept token when there is one; else the token file's text,
    // trimmed, read once and kept (empty when the file is missing, not a regular file, larger
    // than `max_token_file_size`, unreadable or not UTF-8).
    std::optional<std::string> resolve_token();

    bool operator==(Provider const&) const = default;
};

// The relay's address: the maker's service origin (a build setting) and "/assistant-streaming".
std::string relay_url();

// The text without white space (ASCII blanks, tabs, line breaks) at either end.
std::string_view trim_white_space(std::string_view);

}
