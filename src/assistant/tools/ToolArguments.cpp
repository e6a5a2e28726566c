#include "assistant/tools/ToolArguments.h"

namespace quarvel::assistant {

namespace {

nlohmann::json const* argument(nlohmann::json const& arguments, char const* key)
{
    if (!arguments.is_object())
        return nullptr;
    auto found = arguments.find(key);
    return found == arguments.end() ? nullptr : &*found;
}

}

std::optional<uint64_t> integer_argument(nlohmann::json const& arguments, char const* key)
{
    auto const* value = argument(arguments, key);
    if (!value || !value->is_number_unsigned())
        return std::nullopt;
    return value->get<uint64_t>();
}

std::string const* string_argument(nlohmann::json const& arguments, char const* key)
{
    auto const* value = argument(arguments, key);
    return value && value->is_string() ? &value->get_ref<std::string const&>() : nullptr;
}

nlohmann::json const* array_argument(nlohmann::json const& arguments, char const* key)
{
    auto const* value = argument(arguments, key);
    return value && value->is_array() ? value : nullptr;
}

stdx::ErrorOr<uint64_t> required_integer(nlohmann::json const& arguments, char const* key)
{
    if (auto value = integer_argument(arguments, key))
        return *value;
    return stdx::Report(std::string(key) + " is required");
}

stdx::ErrorOr<std::string> required_string(nlohmann::json const& arguments, char const* key)
{
    if (auto const* value = string_argument(arguments, key))
        return *value;
    return stdx::Report(std::string(key) + " is required");
}

ToolParameter integer_parameter(char const* name, char const* description, Presence presence)
{
    return { name, description, "integer", std::nullopt, std::nullopt, presence == Presence::Required };
}

ToolParameter string_parameter(char const* name, char const* description)
{
    return { name, description, "string", std::nullopt, std::nullopt, true };
}

ContextDocument const* find_document(ToolContext const& context, uint64_t index)
{
    for (auto const& document : context.documents) {
        if (document.index == index)
            return &document;
    }
    return nullptr;
}

}
