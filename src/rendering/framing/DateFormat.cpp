/*
 * Turns a bracketed description into a list of items once, then writes dates by walking that list.
 * Parsing gathers plain text until a component is recognised, stores the text as a literal item
 * and the component after it, so the items stand in the order of the description. Formatting
 * checks the whole date first and then appends one piece per item. Month names are fixed English
 * words, whatever the locale.
 */
#include "rendering/framing/DateFormat.h"

#include <array>

namespace quarvel::rendering {

namespace {

constexpr std::array<std::string_view, 12> month_names = {
    "January", "February", "March", "April", "May", "June", "July", "August", "September", "October", "November", "December",
};

// The width is a minimum: 7 at width 2 gives "07" and 33 at width 4 gives "0033", while a longer
// number is written whole.
void append_padded(std::string& out, unsigned value, size_t width)
{
    std::string digits = std::to_string(value);
    if (digits.size() < width)
        out.append(width - digits.size(), '0');
    out.append(digits);
}

std::string_view trim(std::string_view text)
{
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return text;
}

}

std::optional<DateFormat> DateFormat::parse(std::string_view description)
{
    DateFormat format;
    std::string literal;
    // std::exchange leaves the gathered text empty for the next stretch. Without text no item is
    // added, so "[day][month]" gives two items, not three.
    auto flush = [&] {
        if (!literal.empty())
            format.m_items.push_back(Item { Component::Literal, std::exchange(literal, {}) });
    };
    size_t at = 0;
    while (at < description.size()) {
        char c = description[at];
        if (c != '[') {
            literal.push_back(c);
            ++at;
            continue;
        }
        // This test has to come before the search for "]", or "[[" would be read as the start of a
        // component. A "]" outside brackets needs no escape and is kept as text.
        if (at + 1 < description.size() && description[at + 1] == '[') {
            literal.push_back('[');
            at += 2;
            continue;
        }
        size_t close = description.find(']', at);
        if (close == std::string_view::npos)
            return std::nullopt;
        std::string_view body = trim(description.substr(at + 1, close - at - 1));
        at = close + 1;
        // Without a space, find gives npos and the name is the whole body, which leaves the
        // modifiers empty. "month repr:long" splits into "month" and "repr:long". The modifiers
        // are compared as one string, so a second modifier makes the parse fail, as does the empty
        // name of "[]".
        std::string_view name = body.substr(0, body.find(' '));
        std::string_view modifiers = trim(body.substr(name.size()));
        Component component;
        if (name == "day" && modifiers.empty())
            component = Component::Day;
        else if (name == "month" && (modifiers.empty() || modifiers == "repr:numerical"))
            component = Component::MonthNumber;
        else if (name == "month" && modifiers == "repr:long")
            component = Component::MonthLong;
        else if (name == "month" && modifiers == "repr:short")
            component = Component::MonthShort;
        else if (name == "year" && modifiers.empty())
            component = Component::Year;
        else if (name == "hour" && modifiers.empty())
            component = Component::Hour;
        else if (name == "minute" && modifiers.empty())
            component = Component::Minute;
        else if (name == "second" && modifiers.empty())
            component = Component::Second;
        else
            return std::nullopt;
        // The text before the bracket must go in ahead of the component to keep its place.
        flush();
        format.m_items.push_back(Item { component, {} });
    }
    flush();
    return format;
}

std::optional<std::string> DateFormat::format(docx::DateTime const& date) const
{
    // Every field is checked, even one the description does not use: "[year]" alone still refuses
    // month 13. The month check also keeps the index into month_names within 0 to 11.
    if (date.month < 1 || date.month > 12 || date.day < 1 || date.day > 31 || date.year < 0 || date.year > 9999
        || date.hour > 23 || date.minute > 59 || date.second > 60)
        return std::nullopt;
    std::string out;
    for (auto const& item : m_items) {
        switch (item.component) {
        case Component::Literal:
            out.append(item.literal);
            break;
        case Component::Day:
            append_padded(out, date.day, 2);
            break;
        case Component::MonthNumber:
            append_padded(out, date.month, 2);
            break;
        case Component::MonthLong:
            out.append(month_names[date.month - 1]);
            break;
        case Component::MonthShort:
            // "September" becomes "Sep", and "May" stays whole.
            out.append(month_names[date.month - 1].substr(0, 3));
            break;
        case Component::Year:
            append_padded(out, static_cast<unsigned>(date.year), 4);
            break;
        case Component::Hour:
            append_padded(out, date.hour, 2);
            break;
        case Component::Minute:
            append_padded(out, date.minute, 2);
            break;
        case Component::Second:
            append_padded(out, date.second, 2);
            break;
        }
    }
    return out;
}

}
