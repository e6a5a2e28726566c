#include "quarvel/InterfaceLanguage.h"

#include "platform/Process.h"
#include "stdx/Utf8.h"
#include "translations/Translate.h"

#include <algorithm>

namespace quarvel::app {

std::vector<std::string> InterfaceLanguage::preferred_languages()
{
    std::vector<std::string> list;
    if (auto language = platform::Process::environment_variable("LANGUAGE")) {
        std::string_view rest = *language;
        while (!rest.empty()) {
            auto end = rest.find(':');
            auto entry = rest.substr(0, end);
            if (!entry.empty())
                list.emplace_back(entry);
            rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
        }
    }
    for (auto name : { "LC_ALL", "LC_MESSAGES", "LANG" }) {
        if (auto value = platform::Process::environment_variable(name); value && !value->empty())
            list.push_back(std::move(*value));
    }
    return list;
}

std::optional<std::string> InterfaceLanguage::match_offered(std::vector<std::string> const& preferred)
{
    if (preferred.empty())
        return std::nullopt;
    auto const& first = preferred.front();
    if (!stdx::is_valid_utf8(first) || stdx::count_code_points(first) < 2)
        return std::nullopt;
    auto prefix_end = stdx::code_point_offset(first, 2);
    std::string code = first.substr(0, prefix_end);
    std::transform(code.begin(), code.end(), code.begin(), [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
    auto offered = translations::offered_locales();
    if (std::find(offered.begin(), offered.end(), code) == offered.end())
        return std::nullopt;
    return code;
}

}
