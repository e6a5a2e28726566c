#pragma once

#include <cstdint>
#include <string>

namespace quarvel::docx {

enum class LetterCase : uint8_t {
    Upper,
    Lower,
};

// A list number as letters, the way word processors write them: 1 → "A", 26 → "Z", then the
// letters doubled (27 → "AA", 28 → "BB", 52 → "ZZ"), tripled (53 → "AAA") and so on up to
// `max_letter_number` (30 letters). 0 and larger numbers give the empty text.
std::string format_letter_number(uint64_t number, LetterCase);

inline constexpr uint64_t max_letter_number = 26 * 30;

}
