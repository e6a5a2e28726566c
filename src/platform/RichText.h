#pragma once

#include "stdx/Color.h"

#include <optional>
#include <string>
#include <string_view>

namespace quarvel::platform {

// A styled text of the interface: the text with its font family, size and colours. What is
// unset is the toolkit's default.
struct RichText {
    enum class TextStyle : uint8_t {
        Body,
        Button,
        Heading,
        Monospace,
        Small,
    };

    std::string text;
    std::string family;
    float size { 0 };
    stdx::Color color {};
    std::optional<TextStyle> text_style;
    std::optional<stdx::Color> background;
    bool bold { false };
    bool italics { false };
    bool underline { false };
    bool strike_through { false };

    bool operator==(RichText const&) const = default;
};

// The family under which the interface registers its icon font.
inline constexpr std::string_view ui_font_family = "ui";

// Icon-font text at 10 points in `color`; callers may change the size.
RichText ui_rich_text(std::string_view text, stdx::Color color);

}
