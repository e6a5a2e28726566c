#include "stdx/SortWords.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <utility>

namespace quarvel::stdx {

void sort_words(std::vector<uint64_t>& words)
{
    // Below this a comparison sort is as quick, without the second list.
    constexpr size_t radix_from = 1024;
    if (words.size() < radix_from) {
        std::sort(words.begin(), words.end());
        return;
    }
    std::vector<uint64_t> other(words.size());
    for (unsigned shift = 0; shift < 64; shift += 8) {
        std::array<size_t, 256> counts {};
        for (uint64_t word : words)
            ++counts[(word >> shift) & 0xff];
        // A byte every word holds alike leaves the order as it is.
        if (counts[(words.front() >> shift) & 0xff] == words.size())
            continue;
        size_t at = 0;
        for (auto& count : counts)
            at += std::exchange(count, at);
        for (uint64_t word : words)
            other[counts[(word >> shift) & 0xff]++] = word;
        words.swap(other);
    }
}

}
