#pragma once

#include <cstddef>
#include <utility>
#include <vector>

namespace quarvel::pdf {

// A stable merge sort that asks only `less(b, a)` to take b before a, so that keys which
// compare neither way (NaN) keep their order without the strict weak ordering std::stable_sort
// requires.
template<typename T, typename Less>
void stable_sort_by(std::vector<T>& items, Less less)
{
    size_t const count = items.size();
    if (count < 2)
        return;
    std::vector<T> buffer(count);
    std::vector<T>* from = &items;
    std::vector<T>* to = &buffer;
    for (size_t width = 1; width < count; width *= 2) {
        for (size_t start = 0; start < count; start += 2 * width) {
            size_t middle = std::min(start + width, count);
            size_t end = std::min(start + 2 * width, count);
            size_t left = start;
            size_t right = middle;
            size_t out = start;
            while (left < middle && right < end) {
                if (less((*from)[right], (*from)[left]))
                    (*to)[out++] = std::move((*from)[right++]);
                else
                    (*to)[out++] = std::move((*from)[left++]);
            }
            while (left < middle)
                (*to)[out++] = std::move((*from)[left++]);
            while (right < end)
                (*to)[out++] = std::move((*from)[right++]);
        }
        std::swap(from, to);
    }
    if (from != &items)
        items = std::move(*from);
}

}
