#include "rendering/text/BreakClass.h"

#include <algorithm>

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

std::span<uint32_t const> no_line_start_chars()
{
    return no_line_start_table;
}

}
