#include "assistant/Provider.h"

#include "document/ReaderPool.h"
#include "stdx/Utf8.h"

namespace quarvel::assistant {

std::string_view trim_white_space(std::string_view text)
{
    auto is_blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; };
    while (!text.empty() && is_blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && is_blank(text.back()))
        text.remove_suffix(1);
    return text;
}

std::string relay_url()
{
    std::string url(QUARVEL_SERVICE_ORIGIN);
    url += "/assistant-streaming";
    return url;
}

ProviderConfiguration ProviderConfiguration::relay_default()
{
    ProviderConfiguration configuration;
    configuration.name = "Quarvel";
    configuration.url = relay_url();
    configuration.query_parameters.push_back({ "id", "anonymous" });
    return configuration;
}

std::string_view provider_kind_name(ProviderKind kind)
{
    switch (kind) {
#define PROVIDER_KIND(name, text) \
    case ProviderKind::name:      \
        return text;
#include "assistant/ProviderKinds.def"
#undef PROVIDER_KIND
    }
    return {};
}

std::optional<ProviderKind> provider_kind_from_name(std::string_view name)
{
#define PROVIDER_KIND(kind, text) \
    if (name == text)             \
        return ProviderKind::kind;
#include "assistant/ProviderKinds.def"
#undef PROVIDER_KIND
    return std::nullopt;
}

void Provider::set_token(std::string token)
{
    if (!is_relay())
        configuration.token = std::move(token);
}

void Provider::set_token_path(std::string path)
{
    if (!is_relay())
        configuration.location = TokenLocation::file(std::move(path));
}

std::optional<std::string> Provider::resolve_token()
{
    if (is_relay())
        return std::nullopt;
    if (configuration.token)
        return configuration.token;
    if (configuration.location.kind == TokenLocation::Kind::Memory)
        return std::nullopt;
    std::string token;
    if (auto text = document::read_regular_file(configuration.location.path, max_token_file_size); !text.is_error() && stdx::is_valid_utf8(*text))
        token = std::string(trim_white_space(*text));
    configuration.token = token;
    return token;
}

}
