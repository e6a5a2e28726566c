#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quarvel::docx {

#define QUARVEL_WORD_TYPE_BEGIN(Type) enum class Type : uint8_t {
#define QUARVEL_WORD(word, Enumerator) Enumerator,
#define QUARVEL_WORD_TYPE_END(Type) \
    }                               \
    ;
#include "docx/core/WordTypes.def"
#undef QUARVEL_WORD_TYPE_BEGIN
#undef QUARVEL_WORD
#undef QUARVEL_WORD_TYPE_END

// The word of `text` (whole text, byte for byte, case-sensitive), or nothing.
template<typename WordType>
std::optional<WordType> parse_word(std::string_view text);

// The text of a word, exactly as the list has it.
template<typename WordType>
std::string_view word_text(WordType);

template<typename WordType>
size_t word_count();

// A word of a list, or any other text kept as it stood.
template<typename WordType>
struct WordOrOther {
    std::optional<WordType> word;
    std::string other;

    static WordOrOther from_str(std::string_view text)
    {
        if (auto word = parse_word<WordType>(text))
            return WordOrOther { word, {} };
        return WordOrOther { std::nullopt, std::string(text) };
    }
    std::string_view text() const { return word ? word_text(*word) : std::string_view(other); }
    bool operator==(WordOrOther const&) const = default;
};

}
