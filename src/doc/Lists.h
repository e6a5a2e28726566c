#pragma once

#include "doc/Fib.h"
#include "doc/Formats.h"

#include <cstdint>
#include <string>
#include <vector>

namespace quarvel::doc {

// One level of a list definition (LVL), in plain values.
struct ListLevelSlot {
    ParaFormat paragraph;
    RunFormat run;
    // The level text with "%1" to "%9" standing for the numbers of the levels.
    std::string level_text;
    int32_t start { 0 };
    uint8_t number_format { 0 };
    uint8_t justification { 0 };
};

// One list definition (LSTF) with its levels.
struct ListSlot {
    std::vector<ListLevelSlot> levels;
    int32_t lsid { 0 };
    uint16_t paragraph_styles[9] {};
    bool simple { false };
    bool auto_num { false };
};

// The list definitions (PlfLst) in file order. The level records follow the list records
// beyond lcbPlfLst, so the data is taken to run up to the overrides (PlfLfo) when they follow.
std::vector<ListSlot> read_lists(ByteSpan table, FcLcb plf_lst, uint32_t fc_plf_lfo, size_t font_count);

// The list id (lsid) of each list override (PlfLfo) in file order; none when the count is not
// positive or the table cannot hold that many overrides.
std::vector<int32_t> read_list_overrides(ByteSpan table, FcLcb plf_lfo);

}
