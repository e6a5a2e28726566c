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

// Up to eight bytes of a text: its first four and last four, or the first, middle and last
// of a shorter one. With the size they tell apart texts of up to eight bytes.
constexpr uint64_t word_key(std::string_view text)
{
    size_t size = text.size();
    auto byte = [&](size_t at) { return static_cast<uint64_t>(static_cast<unsigned char>(text[at])); };
    auto four = [&](size_t at) { return byte(at) | byte(at + 1) << 8 | byte(at + 2) << 16 | byte(at + 3) << 24; };
    if (size >= 4)
        return four(0) | four(size - 4) << 32;
    if (size == 0)
        return 0;
    return byte(0) | byte(size / 2) << 8 | byte(size - 1) << 16;
}

struct WordEntry {
    uint64_t key;
    size_t size;
};

template<typename WordType>
constexpr auto word_entries = [] {
    auto const& words = WordList<WordType>::words;
    std::array<WordEntry, std::size(WordList<WordType>::words)> entries {};
    for (size_t i = 0; i < entries.size(); ++i)
        entries[i] = { word_key(words[i]), words[i].size() };
    return entries;
}();

}

template<typename WordType>
std::optional<WordType> parse_word(std::string_view text)
{
    // Each word's key and size matched first, a word longer than its key then compared whole.
    auto const& entries = word_entries<WordType>;
    uint64_t key = word_key(text);
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].key == key && entries[i].size == text.size() && (text.size() <= 8 || WordList<WordType>::words[i] == text))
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
