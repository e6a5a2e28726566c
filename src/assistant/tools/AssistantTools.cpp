#include "assistant/tools/AssistantTools.h"

#include "assistant/tools/DraftTools.h"
#include "assistant/tools/EditTools.h"
#include "assistant/tools/FolderTools.h"
#include "assistant/tools/ReadTools.h"

namespace quarvel::assistant {

void register_assistant_tools(ToolRegistry& registry)
{
    registry.register_tool(std::make_unique<ListDocumentsTool>());
    registry.register_tool(std::make_unique<ReadDocumentTool>());
    registry.register_tool(std::make_unique<ReadParagraphsTool>());
    registry.register_tool(std::make_unique<SearchTextTool>());
    registry.register_tool(std::make_unique<ListOpenFolderFilesTool>());
    registry.register_tool(std::make_unique<ReadOpenFolderFileTool>());
    registry.register_tool(std::make_unique<ReplaceParagraphTool>());
    registry.register_tool(std::make_unique<InsertParagraphTool>());
    registry.register_tool(std::make_unique<DeleteParagraphTool>());
    registry.register_tool(std::make_unique<BatchEditTool>());
    registry.register_tool(std::make_unique<CreateDocumentTool>());
    registry.register_tool(std::make_unique<DraftSectionTool>());
    registry.register_tool(std::make_unique<CompareDocumentsTool>());
    registry.register_tool(std::make_unique<CopyClauseTool>());
}

}
