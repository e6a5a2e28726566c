#pragma once

#include <cstdint>

namespace quarvel::docx {

// Runtime id of a block (paragraph, content control, table, row, cell); never read from or
// written to a file.
using BlockId = uint32_t;

// Draws the next id from the process-wide counter (the first is 666; wraps after 2^32).
BlockId next_block_id();

}
