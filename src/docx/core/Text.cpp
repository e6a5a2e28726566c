/*
 * Makes, fills and copies the arena pieces behind Text, and keeps the table that shares repeated
 * texts. A text is built either straight from bytes or in two steps, where allocate gives room to
 * write in and finish settles the length and the final storage.
 */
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
    char* made = static_cast<char*>(arena_allocate(header + capacity + 1));
    // Zero means no holder besides this one. It is set before the bytes are filled in so that the
    // piece can be released properly even if finish is never reached; the length is written only
    // by finish.
    uint32_t const holders = 0;
    std::memcpy(made + sizeof(uint32_t), &holders, sizeof holders);
    m_word = reinterpret_cast<uintptr_t>(made);
    return made + header;
}

void Text::finish(size_t capacity, size_t used)
{
    char* made = piece();
    if (used == 0) {
        free_piece(made);
        m_word = 0;
        return;
    }
    if (used <= in_word) {
        // This overwrites `m_word`, so from here on only `made` still leads to the piece.
        hold_in_word(std::string_view(made + header, used));
        arena_shrink(made, header + capacity + 1, 0);
        free_piece(made);
        return;
    }
    auto size = static_cast<uint32_t>(used);
    std::memcpy(made, &size, sizeof size);
    made[header + used] = '\0';
    if (used < capacity)
        arena_shrink(made, header + capacity + 1, header + used + 1);
}

char* Text::new_piece(std::string_view text)
{
    size_t size = text.size();
    assert(size < std::numeric_limits<uint32_t>::max());
    char* made = static_cast<char*>(arena_allocate(header + size + 1));
    uint32_t const words[2] = { static_cast<uint32_t>(size), 0 };
    std::memcpy(made, words, sizeof words);
    char* bytes = made + header;
    char const* from = text.data();
    // Names and values are mostly short: copied by two loads that may overlap.
    if (size >= 8 && size <= 16)
        stdx::copy_by_two_words<uint64_t>(bytes, from, size);
    else if (size >= 4 && size < 8)
        stdx::copy_by_two_words<uint32_t>(bytes, from, size);
    else
        std::memcpy(bytes, from, size);
    bytes[size] = '\0';
    return made;
}

void Text::move_into_piece()
{
    // Byte 0 of the copied word holds the length and mark, so the text starts at `held + 1`.
    // `m_word` is replaced only after size() and the copy have used it.
    char held[2 * sizeof m_word] = {};
    std::memcpy(held, &m_word, sizeof m_word);
    m_word = reinterpret_cast<uintptr_t>(new_piece(std::string_view(held + 1, size())));
}

Text::Text(std::string_view text)
{
    size_t size = text.size();
    if (size == 0)
        return;
    if (size <= in_word) {
        hold_in_word(text);
        return;
    }
    m_word = reinterpret_cast<uintptr_t>(new_piece(text));
}

Text& Text::operator=(Text const& other)
{
    if (this != &other) {
        uintptr_t const word = share_word(other.m_word);
        release();
        m_word = word;
    }
    return *this;
}

Text& Text::operator=(std::string_view text)
{
    // The copy is made before the old text is released, because `text` may be a view into this
    // very object.
    Text copy(text);
    *this = std::move(copy);
    return *this;
}

Text SharedTexts::text_of(std::string_view bytes)
{
    // A text held in its word needs no sharing (and its view lies in the text).
    if (m_paused || bytes.size() > longest || bytes.size() <= Text::in_word)
        return Text(bytes);
    if (auto found = m_texts.find(bytes); found != m_texts.end())
        return found->second;
    Text text(bytes);
    // The key views bytes in the piece that the stored Text keeps alive, so it stays valid when
    // the map rehashes. Once 65536 texts are held, new ones are still returned but not remembered.
    if (m_texts.size() < most)
        m_texts.emplace(text.view(), text);
    return text;
}

std::ostream& operator<<(std::ostream& out, Text const& text)
{
    return out << text.view();
}

}
