#pragma once

#include "docx/elements/fonts/Charset.h"
#include "docx/elements/fonts/EmbeddedFont.h"
#include "docx/core/OrderedContainer.h"

#include <string_view>

namespace quarvel::docx {

// One entry of the font table (w:font): its name, character set, embedded faces and the
// other descriptions (w:panose1, w:family, w:pitch, w:sig, ...), all kept as read.
struct Font final : OrderedKind<Font> {
    // w:name as written (references unexpanded); empty when absent.
    std::string_view name() const { return attribute("w:name").value_or(std::string_view()); }
    // The last w:charset, or null.
    Charset const* charset() const { return last<Charset>(); }
    // The last reference to the embedded file of a face, or null.
    EmbeddedFont const* embedded(FaceStyle) const;
};

}
