#pragma once

#include "assistant/tools/Tool.h"

#include <memory>
#include <string_view>
#include <vector>

namespace quarvel::assistant {

// The tools of one run, in registration order (the order of every request's tool list).
class ToolRegistry {
public:
    // Adds the tool at the end; a name already registered is a programming error.
    void register_tool(std::unique_ptr<Tool>);
    // The tool of exactly this name.
    Tool const* find(std::string_view name) const;
    std::vector<std::unique_ptr<Tool>> const& tools() const { return m_tools; }
    // Every definition in registration order, as the request's "tools".
    nlohmann::json to_json() const;

private:
    std::vector<std::unique_ptr<Tool>> m_tools;
};

}
