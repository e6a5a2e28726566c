#pragma once

#include "docx/elements/fonts/Font.h"

#include <string>

namespace quarvel::docx {

// An embedded font file the layout can load: which entry and face it is, where it is in the
// package and the key it is obfuscated with.
struct EmbeddedFace {
    // The font table entry's name, references expanded.
    std::string family;
    FaceStyle style { FaceStyle::Regular };
    std::string relationship_id;
    // The archive entry of the file ("word/fonts/font1.odttf").
    std::string part_path;
    // w:fontKey as written; empty when the reference has none.
    std::string font_key;

    // The name the face is loaded under: the family, then " bold", " italic" or " bold italic".
    std::string load_name() const;

    bool operator==(EmbeddedFace const&) const = default;
};

}
