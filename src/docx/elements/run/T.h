#pragma once

#include "docx/core/TypedRecord.h"

#include <cassert>
#include <cstdint>
#include <optional>
#include <string_view>

namespace quarvel::docx {

// A text's xml:space as written (escaped), held as Typed<Text> holds a text attribute, with
// the layout engine's mark of the text in a bit of the same word: zero when absent, one when
// present but empty, else the text's arena piece (aligned to eight bytes); the mark is the
// bit of four. A copy holds the mark too; setting or resetting the attribute keeps it.
// The few texts with other attributes hold them and xml:space in a piece apart, marked by
// the bit of two.
class TextSpace {
public:
    TextSpace() = default;
    TextSpace(TextSpace const& other)
        : m_bits(share_bits(other.m_bits))
    {
    }
    TextSpace(TextSpace&& other) noexcept
        : m_bits(other.m_bits)
    {
        other.m_bits = absent;
    }
    TextSpace& operator=(TextSpace const& other)
    {
        if (this != &other)
            *this = TextSpace(other);
        return *this;
    }
    TextSpace& operator=(TextSpace&& other) noexcept
    {
        if (this != &other) {
            free_bits(m_bits);
            m_bits = other.m_bits;
            other.m_bits = absent;
        }
        return *this;
    }
    ~TextSpace() { free_bits(m_bits); }

    static TextSpace read(std::string_view stored)
    {
        TextSpace space;
        space.read_into_absent(stored);
        return space;
    }
    // The same reading into this field, which must be absent (its mark is kept).
    void read_into_absent(std::string_view stored)
    {
        assert(!present());
        if (is_apart()) [[unlikely]] {
            apart_space().read_into_absent(stored);
            return;
        }
        // xml:space on most texts: one piece for all.
        char* piece = stored.size() == 8 && stored == "preserve" ? Text::of_static(preserve_piece).take_piece() : Text::piece_of(stored);
        m_bits = (piece ? reinterpret_cast<uintptr_t>(piece) : present_empty) | (m_bits & mark_bit);
    }
    // `escaped` in the stored form of attribute values.
    static TextSpace of(std::string_view escaped) { return read(escaped); }

    bool present() const { return is_apart() ? apart_space().present() : (m_bits & ~mark_bit) != absent; }
    bool understood() const { return present(); }
    std::optional<std::string_view> value() const { return present() ? std::optional<std::string_view>(text()) : std::nullopt; }
    std::string_view value_or(std::string_view fallback) const { return present() ? text() : fallback; }
    std::string_view text() const { return is_apart() ? apart_space().text() : Text::view_of_piece(piece()); }

    // Setting or resetting xml:space keeps the other attributes.
    void set(std::string_view escaped)
    {
        if (is_apart()) {
            apart_space().set(escaped);
            return;
        }
        bool was_marked = marked();
        *this = of(escaped);
        set_marked(was_marked);
    }
    void reset()
    {
        if (is_apart()) {
            apart_space().reset();
            return;
        }
        free_bits(m_bits);
        m_bits &= mark_bit;
    }

    // The text's attributes besides xml:space, kept as read (most texts have none).
    KeptAttributes const& attributes() const;
    // The same for change; null when there are none.
    KeptAttributes* kept_attributes();
    void set_attributes(KeptAttributes);

    bool marked() const { return m_bits & mark_bit; }
    void set_marked(bool on) { m_bits = on ? m_bits | mark_bit : m_bits & ~mark_bit; }

    // ` name="text"` when present.
    void write(TextSink& sink, std::string_view name) const
    {
        if (present())
            write_attribute(sink, name, text());
    }

    bool operator==(TextSpace const& other) const { return marked() == other.marked() && present() == other.present() && text() == other.text(); }
    // Present and holding that text.
    friend bool operator==(TextSpace const& space, std::string_view text) { return space.present() && space.text() == text; }

private:
    static constexpr uintptr_t absent = 0;
    static constexpr uintptr_t present_empty = 1;
    static constexpr uintptr_t apart_bit = 2;
    static constexpr uintptr_t mark_bit = 4;

    // xml:space and the other attributes of a text that has some; its xml:space is never
    // apart itself and holds no mark.
    struct Apart;

    bool is_apart() const { return m_bits & apart_bit; }
    static Apart* apart_of(uintptr_t bits) { return reinterpret_cast<Apart*>(bits & ~(apart_bit | mark_bit)); }
    TextSpace const& apart_space() const;
    TextSpace& apart_space();
    // The arena piece the bits hold (null for none).
    static char* piece_of(uintptr_t bits)
    {
        uintptr_t held = bits & ~mark_bit;
        return held > present_empty && !(held & apart_bit) ? reinterpret_cast<char*>(held) : nullptr;
    }
    char const* piece() const { return piece_of(m_bits); }
    // The bits of a copy: the piece shared with one more holder, or a copy of what is apart.
    static uintptr_t share_bits(uintptr_t bits)
    {
        if (bits & apart_bit) [[unlikely]]
            return copy_apart(bits);
        Text::share_piece(piece_of(bits));
        return bits;
    }
    static void free_bits(uintptr_t bits)
    {
        if (bits & apart_bit) [[unlikely]] {
            free_apart(bits);
            return;
        }
        Text::free_piece(piece_of(bits));
    }
    static uintptr_t copy_apart(uintptr_t bits);
    static void free_apart(uintptr_t bits) noexcept;

    uintptr_t m_bits { absent };
};

// A piece of a run's text (w:t), held plain: references resolved on reading, the text
// escaped on writing.
struct T {
    // xml:space as written (escaped); absent when the tag has none. Its word also holds the
    // mark the layout engine sets (marked()) and the other attributes of a text that has them.
    TextSpace space;
    Text text;

    // Every other attribute, in order.
    KeptAttributes const& attributes() const { return space.attributes(); }
    // The same for change; null when there are none.
    KeptAttributes* kept_attributes() { return space.kept_attributes(); }

    // Set and read by the layout engine; never read from or written to a file.
    bool marked() const { return space.marked(); }
    void set_marked(bool on) { space.set_marked(on); }

    // A text from a plain string, without attributes.
    static T from_text(std::string_view text);

    // xml:space is read as a typed field; any other attribute goes apart with it.
    static T read_attributes(StartTag const& tag, ElementReader& reader);
    // Every piece of character data (CDATA sections included) joined in order; a nested
    // element is passed over whole.
    void read(StartTag const&, ElementReader&);
    // xml:space as held, or "preserve" when none is held and the text starts or ends with
    // white space; the text escaped, characters that XML cannot hold dropped.
    stdx::ErrorOr<void> write(TextSink&) const;

    bool operator==(T const& other) const { return space == other.space && attributes() == other.attributes() && text == other.text; }
};
static_assert(sizeof(T) == 16, "a text is its xml:space with the layout's mark (and any other attributes apart) and its text");

}
