#include "docx/core/Arena.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <utility>

namespace quarvel::docx {

thread_local constinit ArenaCursor arena_cursor;

#if defined(QUARVEL_ARENA_PASSTHROUGH)

// Under the address sanitizer every piece is an allocation of its own, so that a use after
// free or an overrun in the model is caught.
void* arena_allocate_slow(size_t bytes)
{
    void* piece = std::malloc(bytes);
    if (!piece)
        throw std::bad_alloc();
    return piece;
}

void arena_free(void* piece) noexcept
{
    std::free(piece);
}

void arena_shrink(void*, size_t, size_t) noexcept
{
}

ArenaLane::~ArenaLane() = default;

void ArenaLane::swap() noexcept
{
}

#else

namespace {

constexpr size_t block_size = 64 * 1024;
constexpr uintptr_t block_mask = ~static_cast<uintptr_t>(block_size - 1);
// A block in use by its thread counts this many pieces more than it holds, so that frees on
// other threads cannot bring it to zero before the thread hands it over.
constexpr int64_t open_bias = int64_t(1) << 40;

struct alignas(16) BlockHeader {
    std::atomic<int64_t> live;
};
constexpr size_t header_size = sizeof(BlockHeader);

// A block starts at a multiple of its size, so that a piece finds its header by masking its
// address (a large piece's header lies in the first block size of its allocation as well).
void* allocate_block(size_t bytes)
{
    void* block = std::aligned_alloc(block_size, (bytes + 15) & ~size_t(15));
    if (!block)
        throw std::bad_alloc();
    return block;
}

// The block a thread carves from (its free end in arena_cursor); handed over when it is full
// or the thread ends.
struct CurrentBlock {
    char* block { nullptr };

    ~CurrentBlock() { hand_over(); }

    void hand_over() noexcept
    {
        if (!block)
            return;
        ArenaCursor& cursor = arena_cursor;
        auto* header = reinterpret_cast<BlockHeader*>(block);
        int64_t settle = open_bias - cursor.carved;
        if (header->live.fetch_sub(settle, std::memory_order_acq_rel) == settle)
            std::free(block);
        block = nullptr;
        cursor = {};
    }

    void start_new()
    {
        hand_over();
        block = static_cast<char*>(allocate_block(block_size));
        new (block) BlockHeader { open_bias };
        arena_cursor = { block + header_size, block + block_size, 0 };
    }
};

thread_local CurrentBlock current;

}

void* arena_allocate_slow(size_t bytes)
{
    if (bytes > arena_large_piece) {
        char* block = static_cast<char*>(allocate_block(header_size + bytes));
        new (block) BlockHeader { 1 };
        return block + header_size;
    }
    current.start_new();
    ArenaCursor& cursor = arena_cursor;
    char* piece = cursor.next;
    cursor.next += bytes;
    ++cursor.carved;
    return piece;
}

void arena_free(void* piece) noexcept
{
    if (!piece)
        return;
    auto* block = reinterpret_cast<char*>(reinterpret_cast<uintptr_t>(piece) & block_mask);
    auto* header = reinterpret_cast<BlockHeader*>(block);
    if (header->live.fetch_sub(1, std::memory_order_acq_rel) == 1)
        std::free(block);
}

ArenaLane::~ArenaLane()
{
    if (!m_block)
        return;
    swap();
    current.hand_over();
    swap();
}

void ArenaLane::swap() noexcept
{
    std::swap(arena_cursor, m_cursor);
    std::swap(current.block, m_block);
}

void arena_shrink(void* piece, size_t old_bytes, size_t new_bytes) noexcept
{
    old_bytes = (old_bytes + 7) & ~size_t(7);
    new_bytes = (new_bytes + 7) & ~size_t(7);
    if (new_bytes == 0)
        new_bytes = 8;
    ArenaCursor& cursor = arena_cursor;
    if (static_cast<char*>(piece) + old_bytes == cursor.next && new_bytes <= old_bytes)
        cursor.next = static_cast<char*>(piece) + new_bytes;
}

#endif

}
