#pragma once

#include <cstdint>
#include <string>

namespace quarvel::html {

// The formatting pasted text keeps: what the editor takes from HTML.
struct TextFormat {
    bool bold { false };
    bool italic { false };
    bool underline { false };

    bool operator==(TextFormat const&) const = default;
};

// One piece of a pasted paragraph's content, in order.
struct PastedPiece {
    enum class Kind : uint8_t {
        Text,
        Break,
        Tab,
    };
    Kind kind { Kind::Text };
    TextFormat format;
    // UTF-8, for a text piece.
    std::string text;
};

}
