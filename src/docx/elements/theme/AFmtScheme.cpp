#include "docx/elements/theme/AFmtScheme.h"

#include <array>

namespace quarvel::docx {

static constexpr std::array<std::string_view, 4> format_sequence = { "a:fillStyleLst", "a:lnStyleLst", "a:effectStyleLst", "a:bgFillStyleLst" };

ChildSequence AFmtScheme::sequence()
{
    return format_sequence;
}

}
