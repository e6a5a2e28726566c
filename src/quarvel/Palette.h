#pragma once

#include "platform/ToolkitColor.h"

namespace quarvel::app {

// The interface's own colours.
struct Palette {
    // Focused-tab and chosen-tool lines, Word documents, the New row's icon.
    static constexpr stdx::Color accent = platform::opaque(0x3794FF);
    // Menu icons, disabled labels, secondary text.
    static constexpr stdx::Color grey = platform::opaque(0x646464);
    // PDFs, Exit, the hovered close button, errors.
    static constexpr stdx::Color red = platform::opaque(0xE81123);
    static constexpr stdx::Color white = platform::opaque(0xFFFFFF);
    // Tool and assistant panels, the focused tab.
    static constexpr stdx::Color panel_fill = platform::opaque(0x121212);
    // A name with changes in effect, a running tool, struck-through text.
    static constexpr stdx::Color gold = platform::opaque(0xE2C06E);
    // The tool tab strip, chat entries.
    static constexpr stdx::Color strip_fill = platform::opaque(0x151515);
};

// The colour's red, green and blue (its alpha ignored) at half opacity, as the toolkit
// multiplies a colour by 0.5: every channel and the alpha halved, rounded half up.
constexpr stdx::Color half_opacity(stdx::Color color)
{
    auto half = [](uint8_t channel) { return static_cast<uint8_t>((channel + 1) / 2); };
    return { half(color.r), half(color.g), half(color.b), half(255) };
}

}
