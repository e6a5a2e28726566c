#include "docx/elements/mc/AlternateContent.h"

#include <algorithm>

namespace quarvel::docx {

std::vector<std::string_view> McChoice::required_prefixes() const
{
    std::vector<std::string_view> prefixes;
    std::string_view text = requires_text();
    auto is_space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    size_t at = 0;
    while (at < text.size()) {
        while (at < text.size() && is_space(text[at]))
            ++at;
        size_t end = at;
        while (end < text.size() && !is_space(text[end]))
            ++end;
        if (end > at)
            prefixes.push_back(text.substr(at, end - at));
        at = end;
    }
    return prefixes;
}

bool McChoice::is_understood(std::span<std::string_view const> understood) const
{
    auto prefixes = required_prefixes();
    return std::all_of(prefixes.begin(), prefixes.end(),
        [&](std::string_view prefix) { return std::find(understood.begin(), understood.end(), prefix) != understood.end(); });
}

std::span<Element const> McAlternateContent::selected_content(std::span<std::string_view const> understood) const
{
    McFallback const* fallback = nullptr;
    for (auto const& child : children) {
        if (auto const* choice = child.as<McChoice>(); choice && choice->is_understood(understood))
            return choice->children;
        if (auto const* branch = child.as<McFallback>(); branch && !fallback)
            fallback = branch;
    }
    if (fallback)
        return fallback->children;
    return {};
}

}
