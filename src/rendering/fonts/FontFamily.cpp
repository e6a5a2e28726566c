/*
 * Makes, compares, hashes and prints font family keys. The tag decides first and the name counts
 * only for Named families, so the two fixed families need no string. Equal keys hash alike and
 * compare as equal in the ordering, so a key works in ordered and hashed containers.
 */
#include "rendering/fonts/FontFamily.h"

#include "stdx/Quoted.h"

#include <cstdio>
#include <functional>

namespace quarvel::rendering {

FontFamily FontFamily::named(std::string name)
{
    return FontFamily(Tag::Named, std::make_shared<std::string const>(std::move(name)));
}

FontFamily FontFamily::named(std::shared_ptr<std::string const> name)
{
    // A null name becomes an empty one, so equality and hashing treat both alike.
    if (!name)
        name = std::make_shared<std::string const>();
    return FontFamily(Tag::Named, std::move(name));
}

std::string FontFamily::debug_text() const
{
    if (tag() != Tag::Named)
        return std::string(display_name());
    std::string text;
    // Nine covers the opening word with its bracket (6), two quotes and the closing bracket;
    // escapes can make the text longer.
    text.reserve(name().size() + 9);
    text.append("Named(");
    text.append(stdx::quoted(name()));
    text.push_back(')');
    return text;
}

std::string_view FontFamily::display_name() const
{
    switch (tag()) {
    case Tag::Noto:
        return "Noto";
    case Tag::Symbol:
        return "Symbol";
    case Tag::Named:
        break;
    }
    return name();
}

size_t FontFamily::hash() const
{
    size_t seed = static_cast<size_t>(tag()) * 0x9e3779b97f4a7c15ull;
    if (tag() == Tag::Named)
        seed ^= std::hash<std::string_view> {}(name());
    return seed;
}

std::strong_ordering FontFamily::operator<=>(FontFamily const& other) const
{
    if (auto order = tag() <=> other.tag(); order != 0)
        return order;
    if (tag() != Tag::Named)
        return std::strong_ordering::equal;
    // compare returns a negative, zero or positive int; comparing that with 0 turns it into a
    // strong_ordering.
    int compared = name().compare(other.name());
    return compared <=> 0;
}

bool FontFamily::operator==(FontFamily const& other) const
{
    // The flags follow from the tag and the name: equal families have equal bits.
    return m_bits == other.m_bits && (tag() != Tag::Named || name() == other.name());
}

}
