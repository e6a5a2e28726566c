#pragma once

#include "assistant/tools/ToolRegistry.h"

namespace quarvel::assistant {

// Registers the assistant's tools in the order every request lists them.
void register_assistant_tools(ToolRegistry&);

}
