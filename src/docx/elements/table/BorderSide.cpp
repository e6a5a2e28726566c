/*
 * Holds each border attribute twice where layout needs it: as text in the attribute list and as a
 * parsed value in a member. Reading stores all the text first and then parses it; each setter
 * updates both copies. Code that changes the list without the matching member would make the
 * getters disagree with what attributes() returns.
 */
#include "docx/elements/table/BorderSide.h"

#include "docx/core/Attribute.h"
#include "docx/core/ElementReader.h"

#include <limits>

namespace quarvel::docx {

static std::optional<uint32_t> parse_u32(std::string_view text)
{
    // The limit passed here is what lets the cast below narrow without losing digits.
    auto value = parse_unsigned_decimal(text, std::numeric_limits<uint32_t>::max());
    if (!value)
        return std::nullopt;
    return static_cast<uint32_t>(*value);
}

BorderSide BorderSide::read_attributes(StartTag const& tag, ElementReader& reader)
{
    BorderSide side;
    side.m_attributes = reader.read_all_attributes(tag);
    for (auto const& attribute : side.m_attributes)
        side.understand(attribute.name, attribute.value);
    return side;
}

void BorderSide::understand(std::string_view name, std::string_view value)
{
    // Bad text still gives a usable value: w:sz="abc" becomes 0 and an unknown w:val becomes
    // single. Names not listed here are left as text only.
    if (name == "w:val")
        m_val = parse_word<ST_Border>(value).value_or(ST_Border::Single);
    else if (name == "w:color")
        m_color = HexColor::from_str(value);
    else if (name == "w:sz")
        m_sz = parse_u32(value).value_or(0);
}

std::optional<uint32_t> BorderSide::space() const
{
    auto text = attribute("w:space");
    if (!text)
        return std::nullopt;
    // Parsed on each call, so there is no member to keep in step with the text.
    return parse_u32(*text);
}

std::optional<std::string_view> BorderSide::attribute(std::string_view name) const
{
    return find_attribute(m_attributes, name);
}

void BorderSide::set_val(ST_Border val)
{
    // The docx:: prefix is needed because the member set_attribute hides the free function of that
    // name.
    docx::set_attribute(m_attributes, "w:val", word_text(val));
    m_val = val;
}

void BorderSide::set_color(HexColor color)
{
    docx::set_attribute(m_attributes, "w:color", color.text());
    m_color = color;
}

void BorderSide::set_sz(uint32_t sz)
{
    docx::set_attribute(m_attributes, "w:sz", std::to_string(sz));
    m_sz = sz;
}

void BorderSide::set_attribute(std::string_view name, std::string_view stored_value)
{
    docx::set_attribute(m_attributes, name, stored_value);
    // Parsing again covers a caller who passes a modelled name: setting w:sz to "12" here also
    // makes sz() return 12.
    understand(name, stored_value);
}

}
