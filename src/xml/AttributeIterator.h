#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>

namespace quarvel::xml {

struct RawAttribute {
    std::string_view name;  // qualified name as written
    std::string_view value; // between the quotes, references unexpanded
    char quote { '"' };     // the quote character used in the source
};

// Strict iteration over the attributes of one start tag: every attribute must be
// name, '=', quoted value; a name may appear once. Errors stop the iteration.
//
// `raw` is the data of a start or empty tag: white space separates the attributes and
// may surround '='; a value holds no '<' and no quote of its own kind. Nothing is
// allocated for a well-formed tag with up to 8 attributes.
//
// A tag of 8 to 128 bytes is first classed as a whole into bit masks, one bit a byte. When it
// has the usual shape (` name="value"` pieces) the attributes are read off the masks; any
// other tag is walked byte by byte, which finds what is wrong and where.
class AttributeIterator {
public:
    explicit AttributeIterator(std::string_view raw)
        : m_raw(raw)
    {
        // An empty list is a finished masks walk from the start.
        if (raw.empty()) {
            m_walk = Walk::Masks;
            m_ascii = Ascii::Yes;
            m_masks.equals = 0;
        }
    }
    // Its masks are left unset until a walk needs them: not to be copied or moved.
    AttributeIterator(AttributeIterator const&) = delete;
    AttributeIterator& operator=(AttributeIterator const&) = delete;

    // Next attribute into `out`; false at the end or on an error (see error()).
    bool next(RawAttribute& out)
    {
        if (m_walk == Walk::Masks)
            return next_from_masks(m_masks, out);
        return next_slow(out);
    }

    // True when no byte of the raw text is above 0x7F. Next to free for a tag of 8 to 128
    // bytes when asked before the first next().
    bool is_ascii()
    {
        if (m_walk == Walk::NotStarted)
            start();
        if (m_ascii != Ascii::Unknown)
            return m_ascii == Ascii::Yes;
        return is_ascii_by_bytes();
    }

    // Empty while no error was met; else the problem ("duplicate attribute: w:val", ...).
    std::string_view error() const { return m_rare ? std::string_view(m_rare->error) : std::string_view {}; }
    // Offset of the problem within the raw attribute bytes.
    size_t error_offset() const { return m_rare ? m_rare->error_offset : 0; }

private:
    enum class Walk : uint8_t {
        NotStarted,
        Masks,
        WideMasks,
        Bytes,
    };

    // The masks walk, bit i for byte i: where the names not yet delivered start, their '=',
    // and the closing quotes of their values.
    template<typename Word>
    struct Masks {
        Word name_starts;
        Word equals;
        Word closing_quotes;
    };
    // The bits of 128 bytes, the first 64 in `low`.
    struct WideBits {
        uint64_t low;
        uint64_t high;
    };
    static bool is_zero(uint64_t bits) { return bits == 0; }
    static bool is_zero(WideBits bits) { return (bits.low | bits.high) == 0; }
    static size_t lowest_bit(uint64_t bits) { return static_cast<size_t>(__builtin_ctzll(bits)); }
    static size_t lowest_bit(WideBits bits)
    {
        if (bits.low != 0)
            return static_cast<size_t>(__builtin_ctzll(bits.low));
        return 64 + static_cast<size_t>(__builtin_ctzll(bits.high));
    }
    static void clear_lowest_bit(uint64_t& bits) { bits &= bits - 1; }
    static void clear_lowest_bit(WideBits& bits)
    {
        if (bits.low != 0)
            bits.low &= bits.low - 1;
        else
            bits.high &= bits.high - 1;
    }

    // Picks the walk; for a tag that fits the masks, classes its bytes and checks its shape.
    void start();
    bool start_masks();
    bool start_wide_masks();
    bool next_slow(RawAttribute& out);
    bool is_ascii_by_bytes();
    template<typename Word>
    bool next_from_masks(Masks<Word>& masks, RawAttribute& out)
    {
        if (is_zero(masks.equals))
            return false;
        size_t const name_begin = lowest_bit(masks.name_starts);
        size_t const equals = lowest_bit(masks.equals);
        size_t const value_end = lowest_bit(masks.closing_quotes);
        clear_lowest_bit(masks.name_starts);
        clear_lowest_bit(masks.equals);
        clear_lowest_bit(masks.closing_quotes);
        std::string_view const name(m_raw.data() + name_begin, equals - name_begin);
        // The masks only know name bytes; which of them may start one is checked here.
        if (!starts_name(m_raw[name_begin]) || !remember(name))
            return fail_from_masks(name_begin, name);
        out.name = name;
        out.value = std::string_view(m_raw.data() + equals + 2, value_end - equals - 2);
        out.quote = '"';
        return true;
    }
    // Whether a byte known to be a name byte may start a name: digits, '-' and '.' may not.
    static bool starts_name(char c) { return static_cast<uint8_t>(c - '-') > '9' - '-'; }
    bool fail_from_masks(size_t name_begin, std::string_view name);
    bool next_from_bytes(RawAttribute& out);
    bool fail(size_t offset, std::string_view message, std::string_view name = {});
    // False when `name` was seen before; else remembers it.
    bool remember(std::string_view name)
    {
        // A name of a size not seen yet is new (names of 63 bytes and more share a bit).
        uint64_t const size_bit = uint64_t { 1 } << (name.size() < 63 ? name.size() : 63);
        if ((m_seen_sizes & size_bit) == 0 && m_seen_count < inline_names) {
            m_seen_sizes |= size_bit;
            m_seen_inline[m_seen_count++] = { name.data(), name.size() };
            return true;
        }
        m_seen_sizes |= size_bit;
        return remember_by_bytes(name);
    }
    bool remember_by_bytes(std::string_view name);

    static constexpr size_t inline_names = 8;

    // A name seen before; left uninitialised until used, so that a new iterator costs nothing.
    struct SeenName {
        char const* data;
        size_t size;
    };

    enum class Ascii : uint8_t {
        Unknown,
        Yes,
        No,
    };

    std::string_view m_raw;
    Walk m_walk { Walk::NotStarted };
    Ascii m_ascii { Ascii::Unknown };
    bool m_failed { false };
    // Set when the masks walk is picked.
    Masks<uint64_t> m_masks;
    Masks<WideBits> m_wide_masks;
    // The byte walk; set when the walk is picked.
    size_t m_pos;
    // Names seen so far: the first few inline, the rest in an ordered set (see Rare) so that a
    // tag with very many attributes stays O(n log n).
    size_t m_seen_count { 0 };
    // Bit i set once a name of i bytes was seen.
    uint64_t m_seen_sizes { 0 };
    SeenName m_seen_inline[inline_names];
    // What few tags need, allocated on first use: an error, names beyond the inline ones.
    struct Rare {
        std::string error;
        size_t error_offset { 0 };
        std::set<std::string_view> seen_more;
    };
    Rare& rare();
    std::unique_ptr<Rare> m_rare;
};

}
