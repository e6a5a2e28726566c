#include "docx/core/WordTypes.h"

#include <array>

namespace quarvel::docx {

namespace {

template<typename WordType>
struct WordList;

#define QUARVEL_WORD_TYPE_BEGIN(Type)                          \
    template<>                                                 \
    struct WordList<Type> {                                    \
        static constexpr std::string_view words[] = {
#define QUARVEL_WORD(word, Enumerator) #word,
#define QUARVEL_WORD_TYPE_END(Type) \
    }                               \
    ;                               \
    }                               \
    ;
#include "docx/core/WordTypes.def"
#undef QUARVEL_WORD_TYPE_BEGIN
#undef QUARVEL_WORD
#undef QUARVEL_WORD_TYPE_END

}

template<typename WordType>
std::optional<WordType> parse_word(std::string_view text)
{
    auto const& words = WordList<WordType>::words;
    for (size_t i = 0; i < std::size(words); ++i) {
        // Words are short: compared in place rather than by a call.
        std::string_view word = words[i];
        if (word.size() != text.size())
            continue;
        size_t at = 0;
        while (at < word.size() && word[at] == text[at])
            ++at;
        if (at == word.size())
            return static_cast<WordType>(i);
    }
    return std::nullopt;
}

template<typename WordType>
std::string_view word_text(WordType word)
{
    auto const& words = WordList<WordType>::words;
    auto index = static_cast<size_t>(word);
    return index < std::size(words) ? words[index] : std::string_view();
}

template<typename WordType>
size_t word_count()
{
    return std::size(WordList<WordType>::words);
}

#define QUARVEL_WORD_TYPE_BEGIN(Type)                                 \
    template std::optional<Type> parse_word<Type>(std::string_view); \
    template std::string_view word_text<Type>(Type);                 \
    template size_t word_count<Type>();
#define QUARVEL_WORD(word, Enumerator)
#define QUARVEL_WORD_TYPE_END(Type)
#include "docx/core/WordTypes.def"
#undef QUARVEL_WORD_TYPE_BEGIN
#undef QUARVEL_WORD
#undef QUARVEL_WORD_TYPE_END

}
