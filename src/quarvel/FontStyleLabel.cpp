/*
 * Finds the label through the style's translation key.
 */
#include "quarvel/FontStyleLabel.h"

#include "quarvel/AppTranslate.h"

namespace quarvel::app {

std::string_view font_style_label(rendering::FontStyle style)
{
    return tr(rendering::font_style_key(style));
}

}
