#pragma once

#include <string>
#include <string_view>

namespace quarvel::app {

// What the desktop hands the launcher (file URLs and document links) as the path or link
// the application takes.
class LaunchArgument {
public:
    // Drops a leading "file://"; then, when the rest holds a "%", percent-decodes it ("%"
    // with two hexadecimal digits becomes that byte, any other "%" stays). Decoded bytes that
    // are not UTF-8 give the empty text.
    static std::string normalize(std::string_view);

    // Whether the desktop passed the argument as a URL (a file URL or a document link);
    // plain paths are passed on as they are.
    static bool is_url(std::string_view);
};

}
