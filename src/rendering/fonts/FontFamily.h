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

    Tag tag() const { return m_tag; }
    // Empty unless the family is `Named`.
    std::string_view name() const { return m_name ? std::string_view(*m_name) : std::string_view(); }
    std::shared_ptr<std::string const> const& shared_name() const { return m_name; }
    // `Named` "wingdings": the stand-in for the Wingdings symbol font; `symbolic`: that or
    // `Symbol` (told once, when made).
    bool is_wingdings() const { return m_wingdings; }
    bool is_symbolic() const { return m_symbolic; }

    // "Noto", "Symbol", or `Named("the name")` with the name escaped.
    std::string debug_text() const;
    // "Noto", "Symbol", or the name itself.
    std::string_view display_name() const;

    size_t hash() const;

    std::strong_ordering operator<=>(FontFamily const& other) const;
    bool operator==(FontFamily const& other) const;

private:
    FontFamily(Tag tag, std::shared_ptr<std::string const> name)
        : m_tag(tag)
        , m_wingdings(tag == Tag::Named && name && *name == "wingdings")
        , m_symbolic(tag == Tag::Symbol || m_wingdings)
        , m_name(std::move(name))
    {
    }

    Tag m_tag;
    bool m_wingdings;
    bool m_symbolic;
    std::shared_ptr<std::string const> m_name;
};

}
