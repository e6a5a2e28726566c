#pragma once

#include <cstdint>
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

    bool operator==(SystemFont const& other) const
    {
        return display_name == other.display_name && source == other.source && path == other.path
            && builtin.data() == other.builtin.data() && builtin.size() == other.builtin.size() && face_index == other.face_index;
    }
};

}
