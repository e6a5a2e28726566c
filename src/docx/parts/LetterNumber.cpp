#include "docx/parts/LetterNumber.h"

#include <algorithm>

namespace quarvel::docx {

std::string format_letter_number(uint64_t number, LetterCase letter_case)
{
    char const first = letter_case == LetterCase::Upper ? 'A' : 'a';
    std::string letters;
    // Bijective base 26: every digit is a letter, none stands for zero.
    while (number > 0) {
        uint64_t digit = (number - 1) % 26;
        letters.push_back(static_cast<char>(first + digit));
        number = (number - 1) / 26;
    }
    std::reverse(letters.begin(), letters.end());
    return letters;
}

}
