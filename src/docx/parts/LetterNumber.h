#pragma once

#include <cstdint>
#include <string>

namespace quarvel::docx {

enum class LetterCase : uint8_t {
    Upper,
    Lower,
};

// A list number as letters: 1 → "A", 26 → "Z", 27 → "AA", 702 → "ZZ". Numbers past the
// two-letter range go on with more letters (703 → "AAA"); 0 gives the empty text.
std::string format_letter_number(uint64_t number, LetterCase);

}
