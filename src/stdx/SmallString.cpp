/*
 * Moves text between the object's own 16 bytes and a heap block. Reserving and trimming go through
 * move_to, which rewrites text, size and mark together; append builds a larger string aside and
 * moves it in when room runs out.
 */
#include "stdx/SmallString.h"

#include <algorithm>
#include <cassert>

namespace quarvel::stdx {

void SmallString::move_to(size_t capacity)
{
    size_t const length = size();
    if (capacity <= in_place) {
        if (is_in_place())
            return;
        // The pointer lies in m_bytes, which the copy overwrites, so it is taken out first.
        char* const held = block();
        std::memcpy(m_bytes, held, length);
        std::memset(m_bytes + length, 0, in_place - length);
        m_bytes[in_place] = static_cast<char>(length);
        delete[] held;
        return;
    }
    char* const made = new char[capacity];
    std::memcpy(made, data(), length);
    if (!is_in_place())
        delete[] block();
    std::memcpy(m_bytes, &made, sizeof made);
    set_word(size_at, static_cast<uint32_t>(length));
    // The mark lands in the top bit of m_bytes[15], the bit is_in_place tests.
    set_word(capacity_at, static_cast<uint32_t>(capacity) | block_mark);
}

void SmallString::reserve(size_t wanted)
{
    if (wanted > capacity())
        move_to(std::min(wanted, max_size));
}

void SmallString::shrink_to_fit()
{
    if (capacity() > size())
        move_to(size());
}

void SmallString::append(std::string_view text)
{
    size_t const length = size();
    assert(text.size() <= max_size - length);
    size_t const needed = length + text.size();
    if (needed > capacity()) {
        // The text appended may lie in the block that goes: copied before it does.
        SmallString grown;
        // Doubling keeps repeated appends cheap: 15 bytes in place plus one need 16 and get a
        // block of 30.
        grown.move_to(std::min(std::max(needed, 2 * capacity()), max_size));
        std::memcpy(grown.block(), data(), length);
        std::memcpy(grown.block() + length, text.data(), text.size());
        // move_to recorded a size of 0, since grown was empty then.
        grown.set_word(size_at, static_cast<uint32_t>(needed));
        *this = std::move(grown);
        return;
    }
    if (is_in_place()) {
        std::memmove(m_bytes + length, text.data(), text.size());
        m_bytes[in_place] = static_cast<char>(needed);
    } else {
        std::memmove(block() + length, text.data(), text.size());
        set_word(size_at, static_cast<uint32_t>(needed));
    }
}

}
