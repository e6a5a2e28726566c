#include "docx/elements/theme/AThemeElements.h"

#include <array>

namespace quarvel::docx {

static constexpr std::array<std::string_view, 4> theme_elements_sequence = { "a:clrScheme", "a:fontScheme", "a:fmtScheme", "a:extLst" };

ChildSequence AThemeElements::sequence()
{
    return theme_elements_sequence;
}

}
