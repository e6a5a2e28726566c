#include "docx/parts/LetterNumber.h"

namespace quarvel::docx {

std::string format_letter_number(uint64_t number, LetterCase letter_case)
{
    if (number == 0 || number > max_letter_number)
        return {};
    char const first = letter_case == LetterCase::Upper ? 'A' : 'a';
    // One letter, repeated once more for every round of the alphabet.
    return std::string((number - 1) / 26 + 1, static_cast<char>(first + (number - 1) % 26));
}

}
