#include "docx/core/Text.h"

#include "docx/core/Arena.h"
#include "stdx/Bytes.h"

#include <cassert>
#include <cstring>
#include <limits>
#include <ostream>

namespace quarvel::docx {

char* Text::allocate(size_t capacity)
{
    release();
    assert(capacity < std::numeric_limits<uint32_t>::max());
    m_piece = static_cast<char*>(arena_allocate(header + capacity + 1));
    return m_piece + header;
}

void Text::finish(size_t capacity, size_t used)
{
    if (used == 0) {
        arena_free(m_piece);
        m_piece = nullptr;
        return;
    }
    auto size = static_cast<uint32_t>(used);
    std::memcpy(m_piece, &size, sizeof size);
    m_piece[header + used] = '\0';
    if (used < capacity)
        arena_shrink(m_piece, header + capacity + 1, header + used + 1);
}

Text::Text(std::string_view text)
{
    size_t size = text.size();
    if (size == 0)
        return;
    assert(size < std::numeric_limits<uint32_t>::max());
    m_piece = static_cast<char*>(arena_allocate(header + size + 1));
    auto length = static_cast<uint32_t>(size);
    std::memcpy(m_piece, &length, sizeof length);
    char* bytes = m_piece + header;
    char const* from = text.data();
    // Names and values are mostly short: copied by two loads that may overlap.
    if (size >= 8 && size <= 16)
        stdx::copy_by_two_words<uint64_t>(bytes, from, size);
    else if (size >= 4 && size < 8)
        stdx::copy_by_two_words<uint32_t>(bytes, from, size);
    else
        std::memcpy(bytes, from, size);
    bytes[size] = '\0';
}

Text::Text(Text const& other)
    : m_piece(copy_of_piece(other.m_piece))
{
}

char* Text::copy_of_piece(char const* piece)
{
    if (!piece)
        return nullptr;
    uint32_t size;
    std::memcpy(&size, piece, sizeof size);
    // A piece is the arena's bytes rounded up to words: copied a word at a time, the bytes
    // past the text's end included.
    size_t bytes = (header + size + 1 + 7) & ~size_t(7);
    auto* copy = static_cast<char*>(arena_allocate(bytes));
    if (bytes <= 32) {
        for (size_t at = 0; at < bytes; at += 8)
            std::memcpy(copy + at, piece + at, 8);
    } else {
        std::memcpy(copy, piece, bytes);
    }
    return copy;
}

Text& Text::operator=(Text const& other)
{
    if (this != &other)
        *this = other.view();
    return *this;
}

Text& Text::operator=(std::string_view text)
{
    Text copy(text);
    *this = std::move(copy);
    return *this;
}

std::ostream& operator<<(std::ostream& out, Text const& text)
{
    return out << text.view();
}

}
