#include "quarvel/DocumentLink.h"

#include "stdx/Base64.h"
#include "stdx/Utf8.h"

#include <algorithm>
#include <array>
#include <sys/stat.h>

namespace quarvel::app {

std::string DocumentLink::encode(std::string_view path)
{
    std::string link(prefix);
    link += stdx::base64_encode(path);
    return link;
}

std::optional<std::string> DocumentLink::decode(std::string_view text)
{
    if (!text.starts_with(prefix))
        return std::nullopt;
    auto decoded = stdx::base64_decode(text.substr(prefix.size()));
    if (decoded.is_error() || !stdx::is_valid_utf8(decoded.value()))
        return std::nullopt;
    return decoded.release_value();
}

bool DocumentLink::may_open(std::string const& path)
{
    auto dot = path.rfind('.');
    auto slash = path.rfind('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return false;
    std::string extension = path.substr(dot + 1);
    std::transform(extension.begin(), extension.end(), extension.begin(), [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
    static constexpr std::array<std::string_view, 3> allowed { "docx", "doc", "pdf" };
    if (std::find(allowed.begin(), allowed.end(), extension) == allowed.end())
        return false;
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}
