#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace quarvel::html {

// How an element lays out white space (the CSS white-space property).
enum class WhiteSpace : uint8_t {
    Collapse, // normal, nowrap
    Preserve, // pre, pre-wrap, break-spaces
    PreserveLines, // pre-line: blanks collapse, line feeds break
};

// A font-weight as a number (400 normal, 700 bold), or a step from the parent's weight.
struct FontWeight {
    enum class Kind : uint8_t {
        Absolute,
        Bolder,
        Lighter,
        Inherit,
    };
    Kind kind { Kind::Absolute };
    int value { 400 };

    // The weight an element has whose parent has `parent`.
    int resolve(int parent) const;
};

// The declarations of an element's style attribute that shape pasted text. Absent: not
// declared (or not understood), so the element's own and inherited values hold.
struct InlineStyle {
    std::optional<FontWeight> font_weight;
    // italic and oblique are italic.
    std::optional<bool> italic;
    // Whether the element's own text decoration underlines; a decoration cannot take away an
    // ancestor's underline.
    std::optional<bool> underline;
    std::optional<WhiteSpace> white_space;
    // display: none.
    bool hidden { false };

    // Reads "font-weight: 700; font-style: italic; ..." leniently: unknown properties and
    // values are passed over, "!important" is ignored, names are matched without case.
    static InlineStyle parse(std::string_view declarations);
};

}
