#pragma once

#include "docx/core/SimpleTypes.h"
#include "docx/core/AttributeRecord.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace quarvel::docx {

// The face of a font that an embedded font file holds.
enum class FaceStyle : uint8_t {
    Regular,
    Bold,
    Italic,
    BoldItalic,
};

// A reference from a font table entry to an embedded font file (w:embedRegular,
// w:embedBold, w:embedItalic, w:embedBoldItalic): r:id names a relationship of the font
// table part, w:fontKey the key the file is obfuscated with. Every attribute is kept as read
// (a w:subsetted word that is none of the on/off words too).
struct EmbeddedFont : AttributeRecord {
    // r:id as written; empty when absent.
    std::string_view id() const { return attribute("r:id").value_or(std::string_view()); }
    // w:fontKey as written; nothing when absent.
    std::optional<std::string_view> font_key() const { return attribute("w:fontKey"); }
    // w:subsetted; nothing when absent, unset when it is none of the on/off words.
    std::optional<OnOff> subsetted() const;

    // What a face's name adds to the entry's name: "", " bold", " italic", " bold italic".
    static std::string_view name_suffix(FaceStyle);
};

struct EmbedRegular final : LeafKind<EmbedRegular, EmbeddedFont> { };
struct EmbedBold final : LeafKind<EmbedBold, EmbeddedFont> { };
struct EmbedItalic final : LeafKind<EmbedItalic, EmbeddedFont> { };
struct EmbedBoldItalic final : LeafKind<EmbedBoldItalic, EmbeddedFont> { };

}
