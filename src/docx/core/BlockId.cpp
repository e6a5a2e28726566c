#include "docx/core/BlockId.h"

#include <atomic>

namespace quarvel::docx {

static std::atomic<uint32_t> NEXT_BLOCK_ID { 666 };

static thread_local uint64_t drawn_on_this_thread = 0;

BlockId next_block_id()
{
    ++drawn_on_this_thread;
    return NEXT_BLOCK_ID.fetch_add(1, std::memory_order_relaxed);
}

uint64_t block_ids_drawn_on_this_thread()
{
    return drawn_on_this_thread;
}

}
