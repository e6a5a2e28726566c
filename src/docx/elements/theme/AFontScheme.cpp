#include "docx/elements/theme/AFontScheme.h"

#include <array>

namespace quarvel::docx {

static constexpr std::array<std::string_view, 3> font_scheme_sequence = { "a:majorFont", "a:minorFont", "a:extLst" };

ChildSequence AFontScheme::sequence()
{
    return font_scheme_sequence;
}

}
