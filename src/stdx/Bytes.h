#pragma once

// Short runs of bytes read, compared and copied a machine word at a time.

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace quarvel::stdx {

template<typename Word>
inline Word load_word(char const* bytes)
{
    Word word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

// Whether two runs of `size` bytes (at least one) are equal. Up to 16 bytes this is two word
// compares each way, the last bytes first; with `size` a constant it folds to those alone.
[[gnu::always_inline]] inline bool same_short_bytes(char const* a, char const* b, size_t size)
{
    if (size >= 8) {
        if (size > 16)
            return std::memcmp(a, b, size) == 0;
        return load_word<uint64_t>(a + size - 8) == load_word<uint64_t>(b + size - 8) && load_word<uint64_t>(a) == load_word<uint64_t>(b);
    }
    if (size >= 4)
        return load_word<uint32_t>(a + size - 4) == load_word<uint32_t>(b + size - 4) && load_word<uint32_t>(a) == load_word<uint32_t>(b);
    return a[size - 1] == b[size - 1] && a[size / 2] == b[size / 2] && a[0] == b[0];
}

// Copies `size` bytes, sizeof(Word) <= size <= 2 * sizeof(Word), as a first and a last word
// that may overlap.
template<typename Word>
inline void copy_by_two_words(char* to, char const* from, size_t size)
{
    Word const head = load_word<Word>(from);
    Word const tail = load_word<Word>(from + size - sizeof(Word));
    std::memcpy(to, &head, sizeof head);
    std::memcpy(to + size - sizeof(Word), &tail, sizeof tail);
}

}
