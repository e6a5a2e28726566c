#pragma once

#include "rendering/fonts/FontBytes.h"
#include "rendering/fonts/FontFamily.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quarvel::rendering {

// The registered fonts and the font names each family tries, first to last.
struct FontLibrary {
    // Lower-case font name to its bytes, ordered byte-wise.
    std::map<std::string, std::shared_ptr<FontBytes const>, std::less<>> font_bytes;
    std::map<FontFamily, std::vector<std::string>> families;

    // The library at start-up: "noto", "noto sans symbols" and "noto sans symbols 2", and the
    // families `Noto`, `Symbol` and `Named("Noto")` each bound to those three (`Symbol` to
    // "noto sans symbols 2" first).
    static FontLibrary startup();

    // Stores a font under its lower-case name (replacing one of that name) and binds the family
    // `Named` of that name to it and the three fallbacks.
    void add_font(std::string const& lower_name, FontBytes bytes);

    // The names every named family falls back to.
    static std::vector<std::string> const& fallback_names();

    // The font the line-break mark of the formatting marks is drawn from (the interface's
    // icon font, given by the application), under a name no family takes.
    static constexpr std::string_view marks_font = "\x01marks";
    void add_marks_font(FontBytes bytes);
};

}
