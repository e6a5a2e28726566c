#pragma once

#include "assistant/tools/Tool.h"

namespace quarvel::assistant {

#define QUARVEL_DECLARE_TOOL(Name)                                                                           \
    class Name final : public Tool {                                                                         \
    public:                                                                                                  \
        ToolDefinition definition() const override;                                                          \
        stdx::ErrorOr<ToolOutput> execute(nlohmann::json const& arguments, ToolContext const&) const override; \
    };

// Replaces the text of one paragraph.
QUARVEL_DECLARE_TOOL(ReplaceParagraphTool)
// Inserts a paragraph before another, or after the last.
QUARVEL_DECLARE_TOOL(InsertParagraphTool)
// Deletes one paragraph.
QUARVEL_DECLARE_TOOL(DeleteParagraphTool)
// Replaces several paragraphs in one action, all or none.
QUARVEL_DECLARE_TOOL(BatchEditTool)

}
