/*
 * Answers character questions for line breaking and caret placement, one from a table filled by
 * including a definition list, the other from ICU's character properties.
 */
#include "rendering/text/BreakClass.h"

#include <algorithm>
#include <unicode/uchar.h>

namespace quarvel::rendering {

namespace {

constexpr uint32_t no_line_start_table[] = {
#define QUARVEL_NO_LINE_START(c) c,
#include "rendering/text/NoLineStartChars.def"
#undef QUARVEL_NO_LINE_START
};

}

bool is_no_line_start(uint32_t c)
{
    return std::find(std::begin(no_line_start_table), std::end(no_line_start_table), c) != std::end(no_line_start_table);
}

bool continues_cluster(uint32_t previous, uint32_t c)
{
    // Skips the ICU lookup for low code points and keeps values beyond Unicode out of it.
    if (c < 0x300 || c >= 0x110000)
        return false;
    auto const kind = u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_GRAPHEME_CLUSTER_BREAK);
    if (kind == U_GCB_EXTEND || kind == U_GCB_ZWJ || kind == U_GCB_SPACING_MARK)
        return true;
    // The joiner itself was accepted above through U_GCB_ZWJ.
    return previous == 0x200D && u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_EXTENDED_PICTOGRAPHIC);
}

std::span<uint32_t const> no_line_start_chars()
{
    return no_line_start_table;
}

}
