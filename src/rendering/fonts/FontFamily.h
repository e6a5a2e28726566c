#pragma once

#include <compare>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace quarvel::rendering {

// The key of a font family: `Noto`, `Symbol`, or `Named` with a shared font name. Ordered by
// tag, then named families by their names compared byte-wise.
class FontFamily {
public:
    enum class Tag : uint8_t {
        Noto = 0,
        Symbol = 1,
        Named = 2,
    };

    static FontFamily noto() { return FontFamily(Tag::Noto, nullptr); }
    static FontFamily symbol() { return FontFamily(Tag::Symbol, nullptr); }
    static FontFamily named(std::string name);
    static FontFamily named(std::shared_ptr<std::string const> name);

    Tag tag() const { return static_cast<Tag>(static_cast<uint8_t>(m_bits)); }
    // Empty unless the family is `Named`.
    std::string_view name() const { return m_name ? std::string_view(*m_name) : std::string_view(); }
    std::shared_ptr<std::string const> const& shared_name() const { return m_name; }
    // `Named` "wingdings": the stand-in for the Wingdings symbol font; `symbolic`: that or
    // `Symbol` (told once, when made).
    bool is_wingdings() const { return (m_bits & wingdings_bit) != 0; }
    bool is_symbolic() const { return (m_bits & symbolic_bit) != 0; }

    // "Noto", "Symbol", or `Named("the name")` with the name escaped.
    std::string debug_text() const;
    // "Noto", "Symbol", or the name itself.
    std::string_view display_name() const;

    size_t hash() const;

    std::strong_ordering operator<=>(FontFamily const& other) const;
    bool operator==(FontFamily const& other) const;

private:
    FontFamily(Tag tag, std::shared_ptr<std::string const> name)
        : m_bits(static_cast<uint16_t>(tag))
        , m_name(std::move(name))
    {
        if (tag == Tag::Named && m_name && *m_name == "wingdings")
            m_bits |= wingdings_bit | symbolic_bit;
        if (tag == Tag::Symbol)
            m_bits |= symbolic_bit;
    }

    // The tag in the low byte and what the family stands for in the high one: one word to
    // copy, the tag read as it was.
    static constexpr uint16_t wingdings_bit = 0x100;
    static constexpr uint16_t symbolic_bit = 0x200;
    uint16_t m_bits;
    std::shared_ptr<std::string const> m_name;
};

}
