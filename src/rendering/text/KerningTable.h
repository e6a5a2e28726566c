#pragma once

#include "rendering/text/U64Map.h"

#include <cstdint>
#include <string_view>

namespace quarvel::rendering {

// Pair kerning of a 'kern' table: the format 0 subtables that are horizontal and not variation
// subtables, Microsoft and Apple headers. A pair found in several subtables takes the first.
class KerningTable {
public:
    static KerningTable parse(std::string_view table);

    bool is_empty() const { return m_pairs.size() == 0; }
    // Font units; 0 for a pair without kerning.
    int16_t value(uint16_t left, uint16_t right) const
    {
        auto const* found = m_pairs.find((uint64_t(left) << 16) | right);
        return found ? *found : 0;
    }
    size_t pair_count() const { return m_pairs.size(); }

private:
    void add_format0(std::string_view pairs_data);

    U64Map<int16_t> m_pairs;
};

}
