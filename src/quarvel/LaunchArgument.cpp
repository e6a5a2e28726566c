#include "quarvel/LaunchArgument.h"

#include "stdx/Utf8.h"

#include <optional>

namespace quarvel::app {

namespace {

constexpr std::string_view file_scheme = "file://";

std::optional<unsigned> hex_value(char c)
{
    if (c >= '0' && c <= '9')
        return static_cast<unsigned>(c - '0');
    if (c >= 'a' && c <= 'f')
        return static_cast<unsigned>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F')
        return static_cast<unsigned>(c - 'A' + 10);
    return std::nullopt;
}

}

std::string LaunchArgument::normalize(std::string_view text)
{
    if (text.size() > 6 && text.starts_with(file_scheme))
        text.remove_prefix(file_scheme.size());
    if (text.find('%') == std::string_view::npos)
        return std::string(text);

    std::string decoded;
    decoded.reserve(text.size());
    for (size_t index = 0; index < text.size(); ++index) {
        if (text[index] == '%' && index + 2 < text.size()) {
            auto high = hex_value(text[index + 1]);
            auto low = hex_value(text[index + 2]);
            if (high && low) {
                decoded += static_cast<char>(*high * 16 + *low);
                index += 2;
                continue;
            }
        }
        decoded += text[index];
    }
    if (!stdx::is_valid_utf8(decoded))
        return {};
    return decoded;
}

bool LaunchArgument::is_url(std::string_view text)
{
    return text.starts_with(file_scheme) || text.starts_with("quarvel://");
}

}
