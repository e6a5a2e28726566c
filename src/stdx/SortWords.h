#pragma once

#include <cstdint>
#include <vector>

namespace quarvel::stdx {

// Sorts 64-bit words in ascending order a byte at a time (a radix sort, passing over the bytes
// all words share): a million keys in a few milliseconds, where comparing them takes tens.
void sort_words(std::vector<uint64_t>& words);

}
