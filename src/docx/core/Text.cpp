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
    uint32_t const holders = 0;
    std::memcpy(m_piece + sizeof(uint32_t), &holders, sizeof holders);
    return m_piece + header;
}

void Text::finish(size_t capacity, size_t used)
{
    if (used == 0) {
        free_piece(m_piece);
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
    uint32_t const words[2] = { static_cast<uint32_t>(size), 0 };
    std::memcpy(m_piece, words, sizeof words);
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

Text& Text::operator=(Text const& other)
{
    if (this != &other) {
        char* piece = share_piece(other.m_piece);
        release();
        m_piece = piece;
    }
    return *this;
}

Text& Text::operator=(std::string_view text)
{
    Text copy(text);
    *this = std::move(copy);
    return *this;
}

Text SharedTexts::text_of(std::string_view bytes)
{
    if (m_paused || bytes.size() > longest)
        return Text(bytes);
    if (auto found = m_texts.find(bytes); found != m_texts.end())
        return found->second;
    Text text(bytes);
    if (m_texts.size() < most)
        m_texts.emplace(text.view(), text);
    return text;
}

std::ostream& operator<<(std::ostream& out, Text const& text)
{
    return out << text.view();
}

}
