#pragma once

#include "assistant/Agent.h"
#include "stdx/ErrorOr.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

namespace quarvel::assistant {

struct ToolParameter {
    std::string name;
    std::string description;
    // "integer", "string" or "array".
    std::string param_type;
    std::optional<std::vector<std::string>> enum_values;
    // The schema of an array's elements.
    std::optional<nlohmann::json> items;
    bool required { true };
};

struct ToolDefinition {
    std::string name;
    std::string description;
    std::vector<ToolParameter> parameters;
    bool read_only { false };

    // The definition as the model is given it.
    nlohmann::json to_json() const;
};

// What a tool gives back: text for the model and, for a changing tool, the actions the
// interface applies.
struct ToolOutput {
    std::string text;
    std::vector<DocumentAction> actions;
};

// The output of a tool that answers with text only.
inline ToolOutput text_output(std::string text)
{
    return ToolOutput { std::move(text), {} };
}

// One tool the model may call. Tools hold no state; they read documents only through the
// context's handles, under read locks held just long enough to copy text.
class Tool {
public:
    virtual ~Tool() = default;
    virtual ToolDefinition definition() const = 0;
    // An error is a message for the model.
    virtual stdx::ErrorOr<ToolOutput> execute(nlohmann::json const& arguments, ToolContext const& context) const = 0;
};

}
