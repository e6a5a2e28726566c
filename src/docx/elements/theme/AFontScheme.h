#pragma once

#include "docx/elements/theme/AFontCollection.h"
#include "docx/core/OrderedContainer.h"

namespace quarvel::docx {

// The theme's font scheme (a:fontScheme): the heading fonts (a:majorFont) and the body fonts
// (a:minorFont); its attributes and other children (a:extLst) are kept as read.
struct AFontScheme final : OrderedKind<AFontScheme> {
    // `name` as written; nothing when absent.
    std::optional<std::string_view> name() const { return attribute("name"); }
    // The last a:majorFont (a:minorFont), or null.
    AMajorFont const* major_font() const { return last<AMajorFont>(); }
    AMinorFont const* minor_font() const { return last<AMinorFont>(); }
};

}
