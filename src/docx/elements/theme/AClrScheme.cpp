#include "docx/elements/theme/AClrScheme.h"

#include <array>

namespace quarvel::docx {

static constexpr std::array<std::string_view, 13> colour_sequence = {
    "a:dk1", "a:lt1", "a:dk2", "a:lt2", "a:accent1", "a:accent2", "a:accent3",
    "a:accent4", "a:accent5", "a:accent6", "a:hlink", "a:folHlink", "a:extLst"
};

ChildSequence AClrScheme::sequence()
{
    return colour_sequence;
}

}
