#pragma once

#include <array>
#include <cstdint>
#include <string_view>

struct ImFont;
struct ImFontAtlas;
struct ImVec2;

namespace quarvel::platform {

enum class TextStyle : uint8_t {
    Body,
    Button,
    Heading,
};

// The fonts of the interface: Noto Sans with the icon font merged in (a glyph Noto lacks
// comes from the icon font), built once for each size the interface draws at.
class InterfaceFonts {
public:
    // Sizes in points, the body size first: text styles and the icon sizes of menus, window buttons and markers.
    static constexpr std::array<float, 5> sizes { 12.5f, 12.0f, 18.0f, 20.0f, 28.0f };

    static constexpr float body_size = 12.5f;
    static constexpr float button_size = 12.5f;
    static constexpr float heading_size = 28.0f;

    // Adds the fonts to the atlas, rasterised at `pixels_per_point` times their size; the
    // first added (the body font) becomes the default. The font data stays in the program.
    void build(ImFontAtlas&, float pixels_per_point);

    // Hands back this process's pages of the font files built into the program, which nothing
    // reads once the atlas's texture is made; a later read pages them in again from the program
    // file.
    static void let_file_pages_go();

    // The font of the size nearest `points`; null before build().
    ImFont* font(float points) const;
    ImFont* font(TextStyle) const;

private:
    std::array<ImFont*, sizes.size()> m_fonts {};
};

// The extent of `text` on one line in `font` at `points`.
ImVec2 text_size(ImFont* font, float points, std::string_view text);

}
