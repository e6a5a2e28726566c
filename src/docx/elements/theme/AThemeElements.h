#pragma once

#include "docx/elements/theme/AClrScheme.h"
#include "docx/elements/theme/AFmtScheme.h"
#include "docx/elements/theme/AFontScheme.h"
#include "docx/core/OrderedContainer.h"

namespace quarvel::docx {

// The theme elements (a:themeElements): the colour, font and format schemes and whatever
// else the element holds, in order.
struct AThemeElements final : OrderedKind<AThemeElements> {
    // The last scheme of each kind, or null.
    AClrScheme const* clr_scheme() const { return last<AClrScheme>(); }
    AFontScheme const* font_scheme() const { return last<AFontScheme>(); }
    AFmtScheme const* fmt_scheme() const { return last<AFmtScheme>(); }
};

}
