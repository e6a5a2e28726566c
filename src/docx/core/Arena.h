#pragma once

#include <cstddef>
#include <new>
#include <utility>

namespace quarvel::docx {

// The memory of the element model: records, child lists and kept texts are carved in turn
// from blocks of 64 KiB, so reading a part costs a pointer bump per allocation and no header
// per record, and a part's records lie together in document order. A block goes back to the
// system once everything carved from it is freed; freeing may happen on any thread.
// Pieces are aligned to 8 bytes.
void* arena_allocate(size_t bytes);
void arena_free(void*) noexcept;
// Gives back the end of the latest allocation of this thread (`old_bytes` long, still
// `new_bytes` used); elsewhere nothing happens.
void arena_shrink(void*, size_t old_bytes, size_t new_bytes) noexcept;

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
