#pragma once

#include "rendering/FontStyle.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>

namespace quarvel::rendering {

// A font that can be loaded by its full name: a face of a file in a system font directory, or
// a font built into the program.
struct SystemFont {
    enum class Source : uint8_t {
        File,
        Builtin,
    };

    std::string display_name;
    Source source { Source::File };
    std::string path;                    // File
    std::span<uint8_t const> builtin;    // Builtin
    uint32_t face_index { 0 };
    // The family the face belongs to, as the font spells it (empty when the font names
    // none), and which of its four faces it is.
    std::string family;
    FontStyle style { FontStyle::Regular };

    bool operator==(SystemFont const& other) const
    {
        return display_name == other.display_name && source == other.source && path == other.path
            && builtin.data() == other.builtin.data() && builtin.size() == other.builtin.size() && face_index == other.face_index
            && family == other.family && style == other.style;
    }
};

// A family of the loadable fonts: its name as the fonts spell it, and the keys (lower-case
// full names) of its regular, bold, italic and bold italic faces, empty where it has none.
struct SystemFamily {
    std::string name;
    std::array<std::string, 4> faces;

    // The face of `style`, else the nearest one it has (bold italic: bold, italic, regular;
    // bold or italic: regular first; regular: italic first); nothing when it has no face.
    std::optional<std::string_view> face(FontStyle style) const;

    bool operator==(SystemFamily const&) const = default;
};

// The families by lower-case name.
using SystemFamilyIndex = std::map<std::string, SystemFamily, std::less<>>;

}
