#pragma once

#include "docx/core/Arena.h"

#include <atomic>
#include <bit>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iosfwd>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace quarvel::docx {

// Text the element model owns (a name, a value as written, character data): one piece of
// arena memory with its length, a count of its other holders, its bytes and a closing NUL.
// An empty text is a null pointer, so a field that is mostly empty costs eight bytes. A piece
// is never changed once made: a copy shares it (a clone of a model shares every text with its
// original), and a piece goes back to the arena with its last holder, on any thread.
// A text of at most `in_word` bytes is held in the word itself, with no piece: its length in
// the low byte (marked by the bit of one, which no piece's address has), its bytes and a NUL
// after. Its view lies in the word, so it lasts as long as the text stays where it is.
class Text {
public:
    Text() = default;
    explicit Text(std::string_view);
    Text(Text const& other)
        : m_word(share_word(other.m_word))
    {
    }
    Text(Text&& other) noexcept
        : m_word(other.m_word)
    {
        other.m_word = 0;
    }
    Text& operator=(Text const&);
    Text& operator=(Text&& other) noexcept
    {
        if (this != &other) {
            release();
            m_word = other.m_word;
            other.m_word = 0;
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
        if (capacity <= in_word) {
            char bytes[in_word];
            if (size_t const used = fill(bytes))
                text.hold_in_word(std::string_view(bytes, used));
            return text;
        }
        char* bytes = text.allocate(capacity);
        text.finish(capacity, fill(bytes));
        return text;
    }

    std::string_view view() const { return std::string_view(data(), size()); }
    operator std::string_view() const { return view(); }
    char const* data() const
    {
        if (in_place())
            return reinterpret_cast<char const*>(&m_word) + 1;
        return m_word ? piece() + header : "";
    }
    size_t size() const
    {
        if (in_place())
            return (m_word & 0xff) >> 1;
        return m_word ? length() : 0;
    }
    bool empty() const { return !m_word; }
    std::string str() const { return std::string(view()); }
    // The most bytes a text holds in its own word.
    static constexpr size_t in_word = sizeof(uintptr_t) - 2;
    // The arena bytes a piece of `size` bytes takes (none when empty).
    static size_t arena_bytes_of(size_t size) { return size ? (header + size + 1 + 7) & ~size_t(7) : 0; }
    // The arena bytes the text takes: none when empty or held in its word.
    size_t arena_bytes() const { return in_place() ? 0 : arena_bytes_of(size()); }
    void clear() { release(); }

    // The arena piece of a text that is not empty (null for an empty one), for a holder that
    // packs it with other bits: taken out of the text, read by view_of_piece and given back
    // by free_piece. A text held in its word is first copied into a piece.
    char* take_piece()
    {
        if (in_place())
            move_into_piece();
        char* taken = piece();
        m_word = 0;
        return taken;
    }
    // A piece holding `text` for such a holder, whatever its length (null when empty).
    static char* piece_of(std::string_view text) { return text.empty() ? nullptr : new_piece(text); }
    static std::string_view view_of_piece(char const* piece)
    {
        if (!piece)
            return {};
        uint32_t size;
        std::memcpy(&size, piece, sizeof size);
        return std::string_view(piece + header, size);
    }
    // The piece for one more holder (null for null).
    static char* share_piece(char const* piece)
    {
        if (piece) {
            std::atomic_ref<uint32_t> holders(holders_of(piece));
            if (holders.load(std::memory_order_relaxed) != static_piece) [[likely]]
                holders.fetch_add(1, std::memory_order_relaxed);
        }
        return const_cast<char*>(piece);
    }
    // Lets go of a piece: it goes back to the arena with its last holder.
    static void free_piece(char* piece)
    {
        if (!piece)
            return;
        uint32_t& holders = holders_of(piece);
        uint32_t const others = std::atomic_ref<uint32_t>(holders).load(std::memory_order_acquire);
        if (others == static_piece)
            return;
        if (others == 0 || std::atomic_ref<uint32_t>(holders).fetch_sub(1, std::memory_order_acq_rel) == 0)
            arena_free(piece);
    }
    // A piece that lives as long as the program, for a text many records hold alike: never
    // counted nor freed. `Size` counts the closing NUL.
    template<size_t Size>
    struct StaticPiece {
        alignas(8) uint32_t length;
        uint32_t holders;
        char text[Size];
    };
    template<size_t Size>
    static constexpr StaticPiece<Size> static_piece_of(char const (&text)[Size])
    {
        StaticPiece<Size> piece { Size - 1, static_piece, {} };
        for (size_t i = 0; i < Size; ++i)
            piece.text[i] = text[i];
        return piece;
    }
    // Holds a static piece.
    template<size_t Size>
    static Text of_static(StaticPiece<Size> const& piece)
    {
        static_assert(offsetof(StaticPiece<Size>, text) == header);
        Text text;
        text.m_word = reinterpret_cast<uintptr_t>(&piece);
        return text;
    }

    friend bool operator==(Text const& a, Text const& b) { return a.view() == b.view(); }
    friend bool operator==(Text const& a, std::string_view b) { return a.view() == b; }
    friend bool operator==(Text const& a, char const* b) { return a.view() == std::string_view(b); }
    friend auto operator<=>(Text const& a, Text const& b) { return a.view() <=> b.view(); }
    friend std::ostream& operator<<(std::ostream&, Text const&);

private:
    // The length, then how many holders the piece has besides the first.
    static constexpr size_t header = 2 * sizeof(uint32_t);
    static constexpr uint32_t static_piece = 0xffffffff;

    static uint32_t& holders_of(char const* piece) { return *reinterpret_cast<uint32_t*>(const_cast<char*>(piece) + sizeof(uint32_t)); }

    static constexpr uintptr_t in_place_bit = 1;

    bool in_place() const { return m_word & in_place_bit; }
    // The piece, when the text has one.
    char* piece() const { return reinterpret_cast<char*>(m_word); }
    uint32_t length() const
    {
        uint32_t size;
        std::memcpy(&size, piece(), sizeof size);
        return size;
    }
    // The word of a copy: the piece shared with one more holder, or the bytes held in place.
    static uintptr_t share_word(uintptr_t word)
    {
        if (!(word & in_place_bit))
            share_piece(reinterpret_cast<char const*>(word));
        return word;
    }
    // Holds `text` (1 to `in_word` bytes) in the word.
    void hold_in_word(std::string_view text)
    {
        uintptr_t word = in_place_bit | text.size() << 1;
        std::memcpy(reinterpret_cast<char*>(&word) + 1, text.data(), text.size());
        m_word = word;
    }
    // A piece holding `text` (not empty).
    static char* new_piece(std::string_view text);
    void move_into_piece();
    char* allocate(size_t capacity);
    void finish(size_t capacity, size_t used);
    void release()
    {
        if (m_word) {
            if (!in_place())
                free_piece(piece());
            m_word = 0;
        }
    }

    // Zero when empty, else a piece's address or the bytes held in place.
    uintptr_t m_word { 0 };
};
static_assert(std::endian::native == std::endian::little, "a text held in its word keeps its length in the word's first byte");

// One text for each distinct short text a reader meets (the attributes runs and paragraphs
// keep, which repeat through a document): every holder shares its piece.
class SharedTexts {
public:
    // A text holding `bytes`, shared with those given before for the same bytes.
    Text text_of(std::string_view bytes);

    // While one lives, texts are made apart and none is kept for sharing (pieces carved from a
    // lane of the arena that is soon given back).
    class Paused {
    public:
        explicit Paused(SharedTexts& texts)
            : m_texts(texts)
            , m_was(std::exchange(texts.m_paused, true))
        {
        }
        ~Paused() { m_texts.m_paused = m_was; }
        Paused(Paused const&) = delete;
        Paused& operator=(Paused const&) = delete;

    private:
        SharedTexts& m_texts;
        bool m_was;
    };

private:
    bool m_paused { false };
    static constexpr size_t longest = 128;
    static constexpr size_t most = 1 << 16;
    std::unordered_map<std::string_view, Text> m_texts;
};

inline constinit Text::StaticPiece<9> preserve_piece = Text::static_piece_of("preserve");

}
