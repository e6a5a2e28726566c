#pragma once

#include "assistant/Agent.h"
#include "assistant/tools/Tool.h"
#include "stdx/ErrorOr.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quarvel::assistant {

// A member of the arguments object as the tools take it: an integer only as a non-negative
// JSON integer (no fraction, no exponent, no string), a string only as a JSON string, an array
// only as a JSON array. Anything else, and any member of arguments that are no object, is
// missing.
std::optional<uint64_t> integer_argument(nlohmann::json const& arguments, char const* key);
std::string const* string_argument(nlohmann::json const& arguments, char const* key);
nlohmann::json const* array_argument(nlohmann::json const& arguments, char const* key);

// The integer, or the error "{key} is required".
stdx::ErrorOr<uint64_t> required_integer(nlohmann::json const& arguments, char const* key);
stdx::ErrorOr<std::string> required_string(nlohmann::json const& arguments, char const* key);

// Parameters of the tools' definitions.
enum class Presence : bool {
    Optional,
    Required,
};
ToolParameter integer_parameter(char const* name, char const* description, Presence = Presence::Required);
ToolParameter string_parameter(char const* name, char const* description);

// The first document of the context with this index.
ContextDocument const* find_document(ToolContext const&, uint64_t index);

}
