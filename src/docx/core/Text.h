#pragma once

#include "docx/core/Arena.h"

#include <compare>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iosfwd>
#include <string>
#include <string_view>

namespace quarvel::docx {

// Text the element model owns (a name, a value as written, character data): one piece of
// arena memory with its length, its bytes and a closing NUL. An empty text is a null pointer,
// so a field that is mostly empty costs eight bytes.
class Text {
public:
    Text() = default;
    explicit Text(std::string_view);
    Text(Text const&);
    Text(Text&& other) noexcept
        : m_piece(other.m_piece)
    {
        other.m_piece = nullptr;
    }
    Text& operator=(Text const&);
    Text& operator=(Text&& other) noexcept
    {
        if (this != &other) {
            release();
            m_piece = other.m_piece;
            other.m_piece = nullptr;
        }
        return *this;
    }
    Text& operator=(std::string_view);
    ~Text() { release(); }

    // A text of at most `capacity` bytes written by `fill(char*)`, which returns how many it wrote.
    template<typename Fill>
    static Text build(size_t capacity, Fill&& fill)
    {
        Text text;
        char* bytes = text.allocate(capacity);
        text.finish(capacity, fill(bytes));
        return text;
    }

    std::string_view view() const { return m_piece ? std::string_view(m_piece + header, length()) : std::string_view(); }
    operator std::string_view() const { return view(); }
    char const* data() const { return m_piece ? m_piece + header : ""; }
    size_t size() const { return m_piece ? length() : 0; }
    bool empty() const { return !m_piece; }
    std::string str() const { return std::string(view()); }
    // The arena bytes a text of `size` bytes takes (none when empty).
    static size_t arena_bytes_of(size_t size) { return size ? (header + size + 1 + 7) & ~size_t(7) : 0; }
    size_t arena_bytes() const { return arena_bytes_of(size()); }
    void clear() { release(); }

    // The arena piece of a text that is not empty (null for an empty one), for a holder that
    // packs it with other bits: taken out of the text, read by view_of_piece and given back
    // by free_piece.
    char* take_piece()
    {
        char* piece = m_piece;
        m_piece = nullptr;
        return piece;
    }
    static std::string_view view_of_piece(char const* piece)
    {
        if (!piece)
            return {};
        uint32_t size;
        std::memcpy(&size, piece, sizeof size);
        return std::string_view(piece + header, size);
    }
    // A piece of its own holding the same text (null for null).
    static char* copy_of_piece(char const* piece);
    static void free_piece(char* piece)
    {
        if (piece)
            arena_free(piece);
    }

    friend bool operator==(Text const& a, Text const& b) { return a.view() == b.view(); }
    friend bool operator==(Text const& a, std::string_view b) { return a.view() == b; }
    friend bool operator==(Text const& a, char const* b) { return a.view() == std::string_view(b); }
    friend auto operator<=>(Text const& a, Text const& b) { return a.view() <=> b.view(); }
    friend std::ostream& operator<<(std::ostream&, Text const&);

private:
    static constexpr size_t header = sizeof(uint32_t);

    uint32_t length() const
    {
        uint32_t size;
        std::memcpy(&size, m_piece, sizeof size);
        return size;
    }
    char* allocate(size_t capacity);
    void finish(size_t capacity, size_t used);
    void release()
    {
        if (m_piece) {
            arena_free(m_piece);
            m_piece = nullptr;
        }
    }

    char* m_piece { nullptr };
};

}
