#include "xml/AttributeIterator.h"

#include "xml/Scan.h"

#include <cstring>

namespace quarvel::xml {

bool AttributeIterator::fail(size_t offset, std::string_view message, std::string_view name)
{
    m_failed = true;
    m_error_offset = offset;
    m_error.assign(message);
    m_error.append(name);
    return false;
}

// Names are short: compared in place, from the end (names of one tag mostly share their prefix).
static bool same_bytes(char const* a, char const* b, size_t size)
{
    while (size > 0) {
        --size;
        if (a[size] != b[size])
            return false;
    }
    return true;
}

bool AttributeIterator::remember(std::string_view name)
{
    size_t const inline_count = m_seen_count < inline_names ? m_seen_count : inline_names;
    for (size_t i = 0; i < inline_count; ++i) {
        SeenName const& seen = m_seen_inline[i];
        if (seen.size == name.size() && same_bytes(seen.data, name.data(), name.size()))
            return false;
    }
    if (m_seen_count < inline_names) {
        m_seen_inline[m_seen_count++] = { name.data(), name.size() };
        return true;
    }
    if (!m_seen_more)
        m_seen_more = std::make_unique<std::set<std::string_view>>();
    ++m_seen_count;
    return m_seen_more->insert(name).second;
}

bool AttributeIterator::next(RawAttribute& out)
{
    if (m_failed)
        return false;

    char const* const base = m_raw.data();
    char const* const end = base + m_raw.size();
    char const* p = base + m_pos;
    auto offset = [base](char const* at) { return static_cast<size_t>(at - base); };

    char const* const name_begin = scan::skip_spaces(p, end);
    if (name_begin == end) {
        m_pos = m_raw.size();
        return false;
    }
    if (name_begin == p && m_pos != 0)
        return fail(offset(p), "expected white space between attributes");
    if (!scan::is_name_start(*name_begin))
        return fail(offset(name_begin), "expected an attribute name");

    char const* const name_end = scan::skip_name_chars(name_begin + 1, end);
    std::string_view const name(name_begin, offset(name_end) - offset(name_begin));

    p = scan::skip_spaces(name_end, end);
    if (p == end || *p != '=')
        return fail(offset(p), "expected '=' after attribute: ", name);
    p = scan::skip_spaces(p + 1, end);
    if (p == end || (*p != '"' && *p != '\''))
        return fail(offset(p), "expected a quoted value for attribute: ", name);

    char const quote = *p;
    char const* const value_begin = p + 1;
    char const* const value_end = scan::find_any_of(value_begin, end, quote, '<');
    if (value_end == end)
        return fail(offset(p), "unterminated value of attribute: ", name);
    if (*value_end == '<')
        return fail(offset(value_end), "'<' in the value of attribute: ", name);

    if (!remember(name))
        return fail(offset(name_begin), "duplicate attribute: ", name);

    m_pos = offset(value_end) + 1;
    out.name = name;
    out.value = std::string_view(value_begin, offset(value_end) - offset(value_begin));
    out.quote = quote;
    return true;
}

}
