#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

#if defined(__SANITIZE_ADDRESS__)
#    define QUARVEL_ARENA_PASSTHROUGH 1
#elif defined(__has_feature)
#    if __has_feature(address_sanitizer)
#        define QUARVEL_ARENA_PASSTHROUGH 1
#    endif
#endif

namespace quarvel::docx {

// The memory of the element model: records, child lists and kept texts are carved in turn
// from blocks of 64 KiB, so reading a part costs a pointer bump per allocation and no header
// per record, and a part's records lie together in document order. A block goes back to the
// system once everything carved from it is freed; freeing may happen on any thread.
// Pieces are aligned to 8 bytes.
inline void* arena_allocate(size_t bytes);
void arena_free(void*) noexcept;
// Gives back the end of the latest allocation of this thread (`old_bytes` long, still
// `new_bytes` used); elsewhere nothing happens.
void arena_shrink(void*, size_t old_bytes, size_t new_bytes) noexcept;

// Where the thread carves its next piece: the free end of its current block, and how many
// pieces it carved from that block. Empty until the first allocation.
struct ArenaCursor {
    char* next { nullptr };
    char* end { nullptr };
    int64_t carved { 0 };
};
extern thread_local constinit ArenaCursor arena_cursor;

// Pieces larger than this get a block of their own.
constexpr size_t arena_large_piece = 8 * 1024;

// A new block, a piece of a block of its own, or (under the address sanitizer) an allocation
// of its own; `bytes` rounded up to 8.
void* arena_allocate_slow(size_t bytes);

// A piece is a pointer bump in the thread's block, inlined. Only arena_allocate_slow sets up
// blocks, so whether pieces are allocations of their own is decided in Arena.cpp alone: a
// caller built with other sanitizer flags still frees what it gets.
inline void* arena_allocate(size_t bytes)
{
    bytes = bytes == 0 ? 8 : (bytes + 7) & ~size_t(7);
#if !defined(QUARVEL_ARENA_PASSTHROUGH)
    ArenaCursor& cursor = arena_cursor;
    if (bytes <= arena_large_piece && static_cast<size_t>(cursor.end - cursor.next) >= bytes) [[likely]] {
        char* piece = cursor.next;
        cursor.next = piece + bytes;
        ++cursor.carved;
        return piece;
    }
#endif
    return arena_allocate_slow(bytes);
}

// A second place for the thread to carve from, for pieces most of which are soon freed (the
// properties of a run read again where equal ones are shared): its blocks go back to the
// system once those are freed, whatever the thread carves elsewhere meanwhile. While it is
// entered, every piece the thread carves comes from it.
class ArenaLane {
public:
    ArenaLane() = default;
    ~ArenaLane();
    ArenaLane(ArenaLane const&) = delete;
    ArenaLane& operator=(ArenaLane const&) = delete;

    // Swaps the thread's place with the lane's: entering, and again leaving.
    void swap() noexcept;

    // Enters a lane for the life of the scope.
    class Entered {
    public:
        explicit Entered(ArenaLane& lane)
            : m_lane(lane)
        {
            m_lane.swap();
        }
        ~Entered() { m_lane.swap(); }
        Entered(Entered const&) = delete;
        Entered& operator=(Entered const&) = delete;

    private:
        ArenaLane& m_lane;
    };

private:
    ArenaCursor m_cursor {};
    char* m_block { nullptr };
};

template<typename T, typename... Args>
T* arena_new(Args&&... args)
{
    static_assert(alignof(T) <= 8, "arena pieces are aligned to 8 bytes");
    return new (arena_allocate(sizeof(T))) T(std::forward<Args>(args)...);
}

template<typename T>
void arena_delete(T* object) noexcept
{
    if (!object)
        return;
    object->~T();
    arena_free(object);
}

}
