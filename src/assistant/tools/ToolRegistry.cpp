#include "assistant/tools/ToolRegistry.h"

#include "stdx/Panic.h"

namespace quarvel::assistant {

nlohmann::json ToolDefinition::to_json() const
{
    nlohmann::json properties = nlohmann::json::object();
    nlohmann::json required = nlohmann::json::array();
    for (auto const& parameter : parameters) {
        nlohmann::json property = nlohmann::json::object();
        property["description"] = parameter.description;
        property["type"] = parameter.param_type;
        if (parameter.enum_values)
            property["enum"] = *parameter.enum_values;
        if (parameter.items)
            property["items"] = *parameter.items;
        properties[parameter.name] = std::move(property);
        if (parameter.required)
            required.push_back(parameter.name);
    }
    nlohmann::json schema = nlohmann::json::object();
    schema["additionalProperties"] = false;
    schema["properties"] = std::move(properties);
    schema["required"] = std::move(required);
    schema["type"] = "object";
    nlohmann::json function = nlohmann::json::object();
    function["description"] = description;
    function["name"] = name;
    function["parameters"] = std::move(schema);
    nlohmann::json out = nlohmann::json::object();
    out["function"] = std::move(function);
    out["type"] = "function";
    return out;
}

void ToolRegistry::register_tool(std::unique_ptr<Tool> tool)
{
    std::string name = tool->definition().name;
    if (find(name))
        stdx::panic("Duplicate tool registration: " + name);
    m_tools.push_back(std::move(tool));
}

Tool const* ToolRegistry::find(std::string_view name) const
{
    for (auto const& tool : m_tools) {
        if (tool->definition().name == name)
            return tool.get();
    }
    return nullptr;
}

nlohmann::json ToolRegistry::to_json() const
{
    nlohmann::json out = nlohmann::json::array();
    for (auto const& tool : m_tools)
        out.push_back(tool->definition().to_json());
    return out;
}

}
