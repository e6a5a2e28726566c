#include "docx/core/BlockId.h"

#include <atomic>

namespace quarvel::docx {

static std::atomic<uint32_t> NEXT_BLOCK_ID { 666 };

BlockId next_block_id()
{
    return NEXT_BLOCK_ID.fetch_add(1, std::memory_order_relaxed);
}

BlockId next_block_id_to_draw()
{
    return NEXT_BLOCK_ID.load(std::memory_order_relaxed);
}

}
