#pragma once

#include "docx/core/TypedRecord.h"

#include <optional>
#include <string_view>

namespace quarvel::docx {

// The character set of a font table entry (w:charset): w:val, a byte in two hexadecimal
// digits, and w:characterSet as written.
struct Charset final : TypedLeaf<Charset> {
    Typed<UcharHex> val;
    Typed<Text> character_set;

    template<typename Self, typename Visit>
    static void fields(Self& self, Visit&& visit)
    {
        visit("w:val", self.val);
        visit("w:characterSet", self.character_set);
    }
};

// The face of a font that an embedded font file holds.
enum class FaceStyle : uint8_t {
    Regular,
    Bold,
    Italic,
    BoldItalic,
};

// What a face's name adds to the entry's name: "", " bold", " italic", " bold italic".
std::string_view face_name_suffix(FaceStyle);

// A reference from a font table entry to an embedded font file (w:embedRegular,
// w:embedBold, w:embedItalic, w:embedBoldItalic): r:id names a relationship of the font
// table part, w:fontKey the key the file is obfuscated with.
struct EmbeddedFont {
    Typed<Text> id;
    Typed<Text> font_key;
    Typed<OnOff> subsetted;
    KeptAttributes attributes;

    template<typename Self, typename Visit>
    static void fields(Self& self, Visit&& visit)
    {
        visit("r:id", self.id);
        visit("w:fontKey", self.font_key);
        visit("w:subsetted", self.subsetted);
    }
};

struct EmbedRegular final : TypedLeaf<EmbedRegular, EmbeddedFont> { };
struct EmbedBold final : TypedLeaf<EmbedBold, EmbeddedFont> { };
struct EmbedItalic final : TypedLeaf<EmbedItalic, EmbeddedFont> { };
struct EmbedBoldItalic final : TypedLeaf<EmbedBoldItalic, EmbeddedFont> { };

// One entry of the font table (w:font): its name, character set, embedded faces and the
// other descriptions (w:panose1, w:family, w:pitch, w:sig, ...), all kept as read.
struct Font final : TypedContainer<Font> {
    Typed<Text> name;

    template<typename Self, typename Visit>
    static void fields(Self& self, Visit&& visit)
    {
        visit("w:name", self.name);
    }

    // The last w:charset, or null.
    Charset const* charset() const { return last<Charset>(); }
    // The last reference to the embedded file of a face, or null.
    EmbeddedFont const* embedded(FaceStyle) const;
};

}
