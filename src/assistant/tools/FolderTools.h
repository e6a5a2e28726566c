#pragma once

#include "assistant/tools/Tool.h"

#include <cstddef>

namespace quarvel::assistant {

// The most bytes of a file whose text read_open_folder_file gives back.
inline constexpr size_t READ_LIMIT = 200'000;

// Every file below the folder open as the library, listed on the agent thread when called.
class ListOpenFolderFilesTool final : public Tool {
public:
    ToolDefinition definition() const override;
    stdx::ErrorOr<ToolOutput> execute(nlohmann::json const& arguments, ToolContext const&) const override;
};

// The text of one file of the open folder, confined to it; hidden names are never read.
class ReadOpenFolderFileTool final : public Tool {
public:
    ToolDefinition definition() const override;
    stdx::ErrorOr<ToolOutput> execute(nlohmann::json const& arguments, ToolContext const&) const override;
};

}
