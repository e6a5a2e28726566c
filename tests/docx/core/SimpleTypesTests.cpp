/*
 * Checks the readers and writers of single attribute values, from word lists and switches to
 * numbers, colours and dates, as text in and text out with no document around them. Word lists are
 * tested by comparing parse_word with a plain search through word_text, while separate tests pin
 * some counts and enumerators. The rest set input beside expected result, including what bad input
 * gives, which differs by type: an error, an empty optional, an unset state or the colour auto. No
 * test leaves state for another.
 */
#include "docx/core/SimpleTypes.h"
#include "docx/core/TextSink.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace quarvel::docx;

namespace {

// The formatters append to a sink instead of returning a string, so each call gets a fresh sink
// and hands back what it collected.
template<typename Value, typename Fmt>
std::string written(Value value, Fmt fmt)
{
    TextSink sink;
    fmt(sink, value);
    return sink.take_buffer();
}

// Every word of a list reads as its first place in the list; the word cut short, grown or
// with its last or middle letter changed does not read unless the list holds that too.
template<typename WordType>
void expect_every_word_found(char const* type)
{
    // The slow lookup that parse_word must agree with. Going up from zero and stopping at the
    // first match settles duplicates: if two enumerators share a text, the lower one is the
    // answer.
    auto place_of = [](std::string_view text) -> std::optional<WordType> {
        for (size_t i = 0; i < word_count<WordType>(); ++i) {
            if (word_text(static_cast<WordType>(i)) == text)
                return static_cast<WordType>(i);
        }
        return std::nullopt;
    };
    for (size_t i = 0; i < word_count<WordType>(); ++i) {
        std::string text(word_text(static_cast<WordType>(i)));
        EXPECT_EQ(parse_word<WordType>(text), place_of(text)) << type << ": " << text;
        ASSERT_TRUE(place_of(text)) << type << ": " << text;
        std::string changed = text;
        // Flipping bit 0x20 swaps the case of an ASCII letter, so "single" becomes "singlE". The
        // word must not be empty, as back() needs a last character.
        changed.back() = static_cast<char>(changed.back() ^ 0x20);
        std::string middle_changed = text;
        // Flipping the lowest bit gives a neighbouring character: in "single", index 6 / 2 = 3 is
        // 'g', which turns into 'f' and makes "sinfle". From three letters up, the ends and the
        // length stay the same, so a lookup that compares only those is caught.
        middle_changed[text.size() / 2] = static_cast<char>(middle_changed[text.size() / 2] ^ 0x01);
        for (std::string const& other : { text + "x", text.substr(0, text.size() - 1), changed, middle_changed })
            EXPECT_EQ(parse_word<WordType>(other), place_of(other)) << type << ": " << other;
    }
}

}

TEST(WordTypes, BorderWords)
{
    // Numbering starts at 0, so 193 words put the last one, Custom, at 192. A word added or
    // dropped changes the count.
    EXPECT_EQ(word_count<ST_Border>(), 193u);
    EXPECT_EQ(parse_word<ST_Border>("custom"), ST_Border::Custom);
    EXPECT_EQ(static_cast<int>(ST_Border::Custom), 192);
    for (char const* text : { "Single", "single ", "" })
        EXPECT_FALSE(parse_word<ST_Border>(text)) << text;
    for (size_t i = 0; i < word_count<ST_Border>(); ++i) {
        auto word = static_cast<ST_Border>(i);
        EXPECT_EQ(parse_word<ST_Border>(word_text(word)), word);
    }
}

TEST(WordTypes, EveryWordOfEveryListIsFound)
{
// Each type's opening line in the list expands to one call and the words expand to nothing, so a
// type added to the list is tested without an edit here.
#define QUARVEL_WORD_TYPE_BEGIN(Type) expect_every_word_found<Type>(#Type);
#define QUARVEL_WORD(word, Enumerator)
#define QUARVEL_WORD_TYPE_END(Type)
#include "docx/core/WordTypes.def"
#undef QUARVEL_WORD_TYPE_BEGIN
#undef QUARVEL_WORD
#undef QUARVEL_WORD_TYPE_END
}

TEST(WordTypes, EveryListReadsBackToItsOwnValues)
{
    EXPECT_EQ(word_count<ST_NumberFormat>(), 63u);
    EXPECT_EQ(word_text(ST_NumberFormat::KoreanLegal), "koreanLegal");
    EXPECT_EQ(word_text(ST_NumberFormat::JapaneseLegal), "japaneseLegal");
    EXPECT_EQ(word_count<ST_Shd>(), 38u);
    EXPECT_EQ(word_count<ST_Jc>(), 12u);
    EXPECT_EQ(parse_word<ST_Jc>("both"), ST_Jc::Both);
    EXPECT_EQ(parse_word<ST_Underline>("none"), ST_Underline::None);
    // "none" is a real value, so ST_Underline::None and an empty optional are different results.
    EXPECT_FALSE(parse_word<ST_Underline>("None"));
    EXPECT_EQ(parse_word<ST_HighlightColor>("darkYellow"), ST_HighlightColor::DarkYellow);
}

TEST(WordTypes, OtherKeepsTheText)
{
    auto known = WordOrOther<ST_StyleType>::from_str("paragraph");
    EXPECT_EQ(known.word, ST_StyleType::Paragraph);
    auto other = WordOrOther<ST_StyleType>::from_str("Paragraph");
    EXPECT_FALSE(other.word);
    EXPECT_EQ(other.text(), "Paragraph");
}

TEST(OnOff, ParseKeepsTheWord)
{
    struct Case {
        char const* text;
        OnOff::State state;
        char const* written;
    };
    // Each of the six accepted spellings has its own state, so "1" is written back as "1" and not
    // as "true". The other rows end as Unset, whose text is empty.
    Case const cases[] = {
        { "true", OnOff::State::True, "true" }, { "false", OnOff::State::False, "false" }, { "on", OnOff::State::On, "on" },
        { "off", OnOff::State::Off, "off" }, { "0", OnOff::State::Zero, "0" }, { "1", OnOff::State::One, "1" },
        { "True", OnOff::State::Unset, "" }, { "yes", OnOff::State::Unset, "" }, { "", OnOff::State::Unset, "" },
    };
    for (auto const& c : cases) {
        auto value = OnOff::parse(c.text);
        EXPECT_EQ(value.state(), c.state) << c.text;
        EXPECT_EQ(value.text(), c.written) << c.text;
    }
    // Unset counts as on, and parse gives Unset for "yes" or "True", so is_on() alone cannot tell
    // a bad word from a true one.
    EXPECT_TRUE(OnOff(OnOff::State::Unset).is_on());
    EXPECT_FALSE(OnOff(OnOff::State::Zero).is_on());
}

TEST(DecimalNumber, Reading)
{
    struct Case {
        char const* text;
        std::optional<int64_t> value;
        char const* cause;
    };
    // The limits are tried on both sides: 9223372036854775807 fits and one more is too large, and
    // likewise at the negative end. A lone sign counts as a bad digit, while empty text has a
    // cause of its own.
    Case const cases[] = {
        { "+5", 5, nullptr },
        { "-0", 0, nullptr },
        { "007", 7, nullptr },
        { "9223372036854775807", INT64_MAX, nullptr },
        { "-9223372036854775808", INT64_MIN, nullptr },
        { "9223372036854775808", std::nullopt, "number too large to fit in target type" },
        { "-9223372036854775809", std::nullopt, "number too small to fit in target type" },
        { " 5", std::nullopt, "invalid digit found in string" },
        { "5 ", std::nullopt, "invalid digit found in string" },
        { "+", std::nullopt, "invalid digit found in string" },
        { "-", std::nullopt, "invalid digit found in string" },
        { "", std::nullopt, "cannot parse integer from empty string" },
    };
    for (auto const& c : cases) {
        auto value = DecimalNumber::from_str(c.text);
        if (c.value) {
            ASSERT_FALSE(value.is_error()) << c.text;
            EXPECT_EQ(*value, *c.value) << c.text;
        } else {
            ASSERT_TRUE(value.is_error()) << c.text;
            EXPECT_EQ(value.error().message(), "failed to parse `DecimalNumber");
            // Stops here if there is no cause, since the next line dereferences it.
            ASSERT_TRUE(value.error().cause());
            EXPECT_EQ(value.error().cause()->message(), c.cause) << c.text;
        }
    }
    EXPECT_EQ(written(int64_t(-42), DecimalNumber::fmt), "-42");
}

TEST(HexNumbers, ReadingAndWriting)
{
    EXPECT_EQ(*UcharHexNumber::from_str("ff"), 255);
    EXPECT_EQ(*UcharHexNumber::from_str("FF"), 255);
    // The sign counts towards the two characters and leaves room for one digit, so "+A" is 10.
    EXPECT_EQ(*UcharHexNumber::from_str("+A"), 10);
    EXPECT_EQ(UcharHexNumber::from_str("A").error().message(), "Expected exactly 2 hex characters");
    EXPECT_EQ(UcharHexNumber::from_str("100").error().message(), "Expected exactly 2 hex characters");
    EXPECT_TRUE(UcharHexNumber::from_str("G0").is_error());
    // One character in UTF-8 but two bytes, so its byte length is right and only its digits are
    // wrong.
    EXPECT_TRUE(UcharHexNumber::from_str("\xc3\xa9").is_error());
    EXPECT_EQ(*LongHexNumber::from_str("0000000a"), 10u);
    EXPECT_EQ(*LongHexNumber::from_str("+0000001"), 1u);
    EXPECT_EQ(LongHexNumber::from_str("0000000").error().message(), "The string length was not 8 characters");
    EXPECT_EQ(LongHexNumber::from_str("000000000").error().message(), "The string length was not 8 characters");
    EXPECT_EQ(LongHexNumber::from_str("0000000g").error().message(), "failed to parse as a long hex number");
    // Writing pads with zeros to the full width of the type, two upper-case digits a byte: 255 in
    // 16 bits is "00FF".
    EXPECT_EQ(written(uint32_t(10), LongHexNumber::fmt), "0000000A");
    EXPECT_EQ(written(uint8_t(10), UcharHexNumber::fmt), "0A");
    EXPECT_EQ(written(uint16_t(255), ShortHexNumber::fmt), "00FF");
}

TEST(HexColor, ReadingAndWriting)
{
    struct Case {
        char const* text;
        char const* written;
    };
    // Three digits are doubled one by one, so "F00" becomes "FF0000". Text that is no colour gives
    // auto and no error, even "#ff0000" with its leading sign.
    Case const cases[] = {
        { "ff0000", "FF0000" }, { "F00", "FF0000" }, { "auto", "auto" }, { "AUTO", "auto" },
        { "#ff0000", "auto" }, { "zzzzzz", "auto" }, { "", "auto" }, { "00ff7f", "00FF7F" },
    };
    for (auto const& c : cases)
        EXPECT_EQ(HexColor::from_str(c.text).text(), c.written) << c.text;
}

TEST(DateTime, Writing)
{
    DateTime value { 2024, 3, 5, 9, 7, 3, 250000000, 0, 0, 0 };
    EXPECT_EQ(value.text(), "2024-03-05T09:07:03.250000000Z");
    // With a zero hour part the sign has to come from the minutes, so -30 gives "-00:30".
    value.offset_minutes = -30;
    EXPECT_EQ(value.text(), "2024-03-05T09:07:03.250000000-00:30");
    DateTime whole { 2024, 1, 1, 0, 0, 3, 0, 0, 0, 0 };
    EXPECT_EQ(whole.text(), "2024-01-01T00:00:03.000000000Z");
    // A five-digit year does not fit the four-digit form, and the result is empty text, not a cut
    // year.
    DateTime far { 10000, 1, 1, 0, 0, 0, 0, 0, 0, 0 };
    EXPECT_EQ(far.text(), "");
    DateTime odd_offset { 2024, 1, 1, 0, 0, 0, 0, 1, 0, 30 };
    EXPECT_EQ(odd_offset.text(), "");
}
