#include "quarvel/LaunchArgument.h"

#include "stdx/Hex.h"
#include "stdx/Utf8.h"

namespace quarvel::app {

namespace {

constexpr std::string_view file_scheme = "file://";

}

std::string LaunchArgument::normalize(std::string_view text)
{
    if (text.size() > 6 && text.starts_with(file_scheme))
        text.remove_prefix(file_scheme.size());
    if (text.find('%') == std::string_view::npos)
        return std::string(text);

    std::string decoded = stdx::percent_decode(text);
    if (!stdx::is_valid_utf8(decoded))
        return {};
    return decoded;
}

bool LaunchArgument::is_url(std::string_view text)
{
    return text.starts_with(file_scheme) || text.starts_with("quarvel://");
}

}
