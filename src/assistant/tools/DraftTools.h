#pragma once

#include "assistant/tools/EditTools.h"

namespace quarvel::assistant {

// A new document of the given paragraphs, opened by the interface under the given name.
QUARVEL_DECLARE_TOOL(CreateDocumentTool)
// Several paragraphs inserted into an open document.
QUARVEL_DECLARE_TOOL(DraftSectionTool)
// Asks the interface for the redline of two open documents.
QUARVEL_DECLARE_TOOL(CompareDocumentsTool)
// Copies the texts of a range of paragraphs into another (or the same) document.
QUARVEL_DECLARE_TOOL(CopyClauseTool)

}
