#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quarvel::app {

// "quarvel://open/?p=" followed by the base64 (standard alphabet, padded) of a document's path.
class DocumentLink {
public:
    static constexpr std::string_view prefix = "quarvel://open/?p=";

    static std::string encode(std::string_view path);

    // The path of a link; nothing when the text is no link, its base64 is not canonical, or
    // the decoded bytes are not UTF-8.
    static std::optional<std::string> decode(std::string_view text);

    // Whether a path from a link may be opened: a regular file (after symbolic links) whose
    // extension is .docx, .doc or .pdf in any letter case. Links come from outside, so a
    // folder, a device or another kind of file is refused.
    static bool may_open(std::string const& path);
};

}
