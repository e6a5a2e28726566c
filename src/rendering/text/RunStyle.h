#pragma once

#include "rendering/fonts/FontFamily.h"
#include "stdx/Color.h"

#include <cstdint>
#include <optional>
#include <string>

namespace quarvel::rendering {

// A piece of text with the formatting its run gives it, before it becomes a RunFormat.
struct RunStyle {
    FontFamily font_family { FontFamily::noto() };
    float font_size { 12.5f };
    std::string text;
    std::optional<stdx::Color> color;
    std::optional<stdx::Color> background;
    bool italic { false };
    bool bold { false };
    bool small_caps { false };
    bool strikethrough { false };
    bool double_strikethrough { false };
    bool page_field { false };
    uint8_t vertical_align { 0 };
    uint8_t glyph_kind { 0 };
    uint8_t underline { 17 }; // w:u code; 17 is none

    bool operator==(RunStyle const&) const = default;
};

}
