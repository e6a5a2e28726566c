#pragma once

#include "docx/core/WordTypes.h"
#include "docx/elements/theme/AThemeElements.h"
#include "docx/core/OrderedContainer.h"

#include <string>

namespace quarvel::docx {

// The theme part's root (a:theme): its theme elements, object defaults, extra colour schemes
// and extensions, with every attribute (name, namespace declarations), kept as read.
struct ATheme final : OrderedKind<ATheme> {
    // The last a:themeElements, or null.
    AThemeElements const* theme_elements() const { return last<AThemeElements>(); }
    AFontScheme const* font_scheme() const;

    // The typeface a theme font word of a run's fonts stands for, references expanded:
    // majorAscii and majorHAnsi the heading fonts' Latin typeface, majorEastAsia their East
    // Asian one, majorBidi their complex-script one; the minor words the same of the body
    // fonts. Empty when the theme names none.
    std::string typeface(ST_Theme) const;

    bool holds_anything() const { return !attributes.empty() || !children.empty(); }
};

}
