#pragma once

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

namespace quarvel::xml {

struct RawAttribute {
    std::string_view name;  // qualified name as written
    std::string_view value; // between the quotes, references unexpanded
    char quote { '"' };     // the quote character used in the source
};

// The attribute masks of a start tag that the reader classed as it read the tag
// (Reader::next_classed): for a list of the usual shape of up to 128 bytes, what the masks walk
// of AttributeIterator starts from. They stand for the list of `size` bytes at `data` only.
struct ClassedAttributes {
    char const* data { nullptr };
    size_t size { 0 };
    bool ascii { true };
    // Bit i of word i / 64 for byte i; the second words are set for lists over 64 bytes only.
    uint64_t name_starts[2] {};
    uint64_t equals[2] {};
    uint64_t closing_quotes[2] {};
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
    // Starts from the reader's masks when they are those of `raw`; else as above.
    AttributeIterator(std::string_view raw, ClassedAttributes const* classed)
        : AttributeIterator(raw)
    {
        if (classed && classed->data == raw.data() && classed->size == raw.size() && !raw.empty())
            start_classed(*classed);
    }
    ~AttributeIterator()
    {
        if (m_rare) [[unlikely]]
            drop_rare();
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
    [[gnu::always_inline]] void start_classed(ClassedAttributes const& classed)
    {
        m_ascii = classed.ascii ? Ascii::Yes : Ascii::No;
        if (classed.size <= 64) {
            m_walk = Walk::Masks;
            m_masks = { classed.name_starts[0], classed.equals[0], classed.closing_quotes[0] };
        } else {
            m_walk = Walk::WideMasks;
            m_wide_masks = { { classed.name_starts[0], classed.name_starts[1] }, { classed.equals[0], classed.equals[1] },
                { classed.closing_quotes[0], classed.closing_quotes[1] } };
        }
    }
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
        // A name whose bit (of its size, middle and last bytes) was not seen yet is new.
        size_t const size = name.size();
        auto const byte = [&](size_t at) { return static_cast<size_t>(static_cast<uint8_t>(name[at])); };
        uint64_t const bit = uint64_t { 1 } << ((size + 3 * byte(size - 1) + 7 * byte(size / 2)) & 63);
        if ((m_seen_bits & bit) == 0 && m_seen_count < inline_names) {
            m_seen_bits |= bit;
            m_seen_inline[m_seen_count++] = { name.data(), size };
            return true;
        }
        m_seen_bits |= bit;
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
    // The bits of the names seen (see remember()).
    uint64_t m_seen_bits { 0 };
    SeenName m_seen_inline[inline_names];
    // What few tags need, allocated on first use: an error, names beyond the inline ones.
    struct Rare {
        std::string error;
        size_t error_offset { 0 };
        std::set<std::string_view> seen_more;
    };
    Rare& rare();
    void drop_rare();
    // Owned; a plain pointer so that an iterator that never needed it ends in one test.
    Rare* m_rare { nullptr };
};

}
