#include "quarvel/storage/Provider.h"

namespace quarvel::app {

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
#include "quarvel/storage/ProviderKinds.def"
#undef PROVIDER_KIND
    }
    return {};
}

std::optional<ProviderKind> provider_kind_from_name(std::string_view name)
{
#define PROVIDER_KIND(kind, text) \
    if (name == text)             \
        return ProviderKind::kind;
#include "quarvel/storage/ProviderKinds.def"
#undef PROVIDER_KIND
    return std::nullopt;
}

}
