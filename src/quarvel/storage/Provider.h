/*
 * Brings the assistant's provider types into quarvel::app and walks a provider configuration
 * member by member, so that code handling the record need not name its members itself.
 */
#pragma once

#include "assistant/Provider.h"
#include "quarvel/storage/Written.h"

#include <string_view>

namespace quarvel::app {

using assistant::PayloadType;
using assistant::Provider;
using assistant::ProviderConfiguration;
using assistant::ProviderKind;
using assistant::QueryParameter;
using assistant::TokenLocation;
using assistant::provider_kind_from_name;
using assistant::provider_kind_name;
using assistant::relay_url;

// visit(name, member, Written) for each member of a provider configuration, in the file's order.
template<typename Self, typename Visit>
void visit_configuration_fields(Self& self, Visit&& visit)
{
// Only the name, the member and its Written value are used here; the entry's type and initial
// value are ignored.
#define QUARVEL_CONFIGURATION_FIELD(member, Type, written, initial) visit(std::string_view(#member), self.member, Written::written);
#include "assistant/ProviderConfigurationFields.def"
}

}
