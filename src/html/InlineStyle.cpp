#include "html/InlineStyle.h"

#include "html/AsciiText.h"

#include <algorithm>
#include <charconv>
#include <string>

namespace quarvel::html {

namespace {

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && is_blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && is_blank(text.back()))
        text.remove_suffix(1);
    return text;
}

std::string lowered(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        c = ascii_lower(c);
    return out;
}

// The words of a value, blanks between them; quoted strings stay whole.
template<typename Visit>
void for_each_word(std::string_view value, Visit const& visit)
{
    size_t position = 0;
    while (position < value.size()) {
        while (position < value.size() && (is_blank(value[position]) || value[position] == ','))
            ++position;
        size_t start = position;
        if (position < value.size() && (value[position] == '"' || value[position] == '\'')) {
            char quote = value[position];
            auto end = value.find(quote, position + 1);
            position = end == std::string_view::npos ? value.size() : end + 1;
        } else {
            while (position < value.size() && !is_blank(value[position]) && value[position] != ',')
                ++position;
        }
        if (position > start)
            visit(value.substr(start, position - start));
    }
}

std::optional<FontWeight> weight_of(std::string_view word)
{
    if (word == "normal" || word == "initial")
        return FontWeight { FontWeight::Kind::Absolute, 400 };
    if (word == "bold")
        return FontWeight { FontWeight::Kind::Absolute, 700 };
    if (word == "bolder")
        return FontWeight { FontWeight::Kind::Bolder, 0 };
    if (word == "lighter")
        return FontWeight { FontWeight::Kind::Lighter, 0 };
    if (word == "inherit" || word == "unset")
        return FontWeight { FontWeight::Kind::Inherit, 0 };
    double number = 0;
    auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), number);
    if (error == std::errc() && end == word.data() + word.size() && number >= 1 && number <= 1000)
        return FontWeight { FontWeight::Kind::Absolute, static_cast<int>(number) };
    return std::nullopt;
}

std::optional<bool> italic_of(std::string_view word)
{
    if (word == "italic" || word == "oblique")
        return true;
    if (word == "normal" || word == "initial")
        return false;
    return std::nullopt;
}

// The font shorthand: style, variant and weight words before the size, then the family;
// whatever it leaves out is reset to normal.
void read_font(std::string_view value, InlineStyle& style)
{
    static constexpr std::string_view whole_values[] = { "inherit", "initial", "unset", "caption", "icon", "menu", "message-box", "small-caption", "status-bar" };
    if (std::find(std::begin(whole_values), std::end(whole_values), value) != std::end(whole_values))
        return;
    bool italic = false;
    int weight = 400;
    bool sized = false;
    for_each_word(value, [&](std::string_view word) {
        if (sized)
            return;
        if (word == "italic" || word == "oblique") {
            italic = true;
        } else if (word == "bold" || word == "bolder") {
            weight = 700;
        } else if (word == "lighter") {
            weight = 300;
        } else if (word == "normal" || word == "small-caps") {
        } else if (auto number = weight_of(word); number && number->kind == FontWeight::Kind::Absolute) {
            weight = number->value;
        } else {
            // The size: the family follows.
            sized = true;
        }
    });
    if (!sized)
        return;
    style.italic = italic;
    style.font_weight = FontWeight { FontWeight::Kind::Absolute, weight };
}

void apply(std::string_view name, std::string_view value, InlineStyle& style)
{
    if (name == "font-weight") {
        if (auto weight = weight_of(value))
            style.font_weight = weight;
    } else if (name == "font-style") {
        std::optional<bool> italic;
        for_each_word(value, [&](std::string_view word) {
            if (!italic)
                italic = italic_of(word);
        });
        if (italic)
            style.italic = italic;
    } else if (name == "text-decoration" || name == "text-decoration-line") {
        bool underline = false;
        bool known = false;
        for_each_word(value, [&](std::string_view word) {
            underline = underline || word == "underline";
            known = known || word == "underline" || word == "none" || word == "line-through" || word == "overline" || word == "blink" || word == "initial";
        });
        if (known)
            style.underline = underline;
    } else if (name == "white-space") {
        if (value == "pre" || value == "pre-wrap" || value == "break-spaces")
            style.white_space = WhiteSpace::Preserve;
        else if (value == "pre-line")
            style.white_space = WhiteSpace::PreserveLines;
        else if (value == "normal" || value == "nowrap" || value == "initial")
            style.white_space = WhiteSpace::Collapse;
    } else if (name == "display") {
        style.hidden = value == "none";
    } else if (name == "font") {
        read_font(value, style);
    }
}

}

int FontWeight::resolve(int parent) const
{
    switch (kind) {
    case Kind::Absolute:
        return value;
    case Kind::Inherit:
        return parent;
    case Kind::Bolder:
        return parent < 350 ? 400 : parent < 550 ? 700 : 900;
    case Kind::Lighter:
        return parent < 550 ? 100 : parent < 750 ? 400 : 700;
    }
    return parent;
}

InlineStyle InlineStyle::parse(std::string_view declarations)
{
    InlineStyle style;
    size_t position = 0;
    while (position < declarations.size()) {
        // One declaration runs to the next semicolon outside quotes.
        size_t end = position;
        char quote = 0;
        for (; end < declarations.size(); ++end) {
            char c = declarations[end];
            if (quote) {
                if (c == quote)
                    quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == ';') {
                break;
            }
        }
        std::string_view declaration = declarations.substr(position, end - position);
        position = end + 1;
        auto colon = declaration.find(':');
        if (colon == std::string_view::npos)
            continue;
        std::string name = lowered(trimmed(declaration.substr(0, colon)));
        std::string value = lowered(trimmed(declaration.substr(colon + 1)));
        if (auto important = value.find("!important"); important != std::string::npos)
            value = std::string(trimmed(std::string_view(value).substr(0, important)));
        apply(name, value, style);
    }
    return style;
}

}
