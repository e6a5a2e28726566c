/*
 * Turns attribute text into the single word of a Typed and back. Reading tries the value type's
 * plain spelling first, then its full reading, and keeps the text in an arena piece when the value
 * would be written differently, does not fit the word or was not understood. Format says how a
 * type reads and writes, Packing how its value sits in the word. Both are local to this file, so
 * the explicit instantiations near the end supply the member functions to the rest of the program.
 */
#include "docx/core/Typed.h"

#include "docx/core/ElementWriter.h"
#include "docx/core/Measures.h"
#include "docx/core/HexDigits.h"
#include "docx/core/TextSink.h"
#include "stdx/Hex.h"

#include <charconv>
#include <concepts>
#include <cstring>
#include <limits>
#include <type_traits>

namespace quarvel::docx {

namespace {

// One entry per value type: how its text reads and how the value is written.
template<typename T>
struct Format;

// Whether `text` is a whole number as the writer spells one: an optional "-", then "0" alone
// or digits without a leading zero. How many digits it has; 0 when it is not such a number.
size_t plain_whole_number_digits(std::string_view text)
{
    size_t at = !text.empty() && text[0] == '-' ? 1 : 0;
    // Empty text and a lone "-" have no digits.
    if (at == text.size())
        return 0;
    // "-0" and "007" are refused here: the numbers 0 and 7 are written "0" and "7", so such texts
    // must be kept to survive a round trip.
    if (text[at] == '0')
        return text.size() == 1 ? 1 : 0;
    for (size_t i = at; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            return 0;
    }
    return text.size() - at;
}

// A whole number as the writer spells it (see above) with at most `max_digits` digits, few
// enough for `Number` to hold it exactly: into `out`, true. False for any other text, which
// the full reading then takes.
template<typename Number, size_t max_digits = 9>
bool read_plain_number(std::string_view text, Number& out)
{
    // Nine digits reach at most 999,999,999, which the int32_t sum below holds; ten could pass
    // 2,147,483,647 and overflow.
    static_assert(max_digits <= 9);
    size_t at = 0;
    // For an unsigned Number the "-" stays in place and fails the digit test in the loop.
    if constexpr (std::is_signed_v<Number>) {
        if (!text.empty() && text[0] == '-')
            at = 1;
    }
    size_t digits = text.size() - at;
    if (digits == 0 || digits > max_digits)
        return false;
    if (text[at] == '0') {
        if (text.size() != 1)
            return false;
        out = 0;
        return true;
    }
    int32_t value = 0;
    for (size_t i = at; i < text.size(); ++i) {
        // A character below '0' wraps round to a huge unsigned number, so the one comparison with
        // 9 refuses both sides of the digit range.
        auto digit = static_cast<unsigned>(static_cast<unsigned char>(text[i]) - '0');
        if (digit > 9)
            return false;
        value = value * 10 + static_cast<int32_t>(digit);
    }
    // "-240" arrives here with `at` 1 and `value` 240, giving -240.
    out = static_cast<Number>(at ? -value : value);
    return true;
}

// Shared by the integer types, which add only their own full `read` for longer numbers and other
// spellings. The plain spelling is also what append_number produces, so is_own_text can judge by
// the text alone.
template<typename Integer>
struct NumberFormat {
    static bool read_plain(std::string_view text, Integer& out) { return read_plain_number(text, out); }
    static void write(TextSink& sink, Integer value) { sink.append_number(value); }
    // `value` was read from `text`: the text is the value's own when it is spelt plainly.
    static bool is_own_text(Integer, std::string_view text) { return plain_whole_number_digits(text) != 0; }
};

// An understood OnOff never keeps its text, so whatever fmt gives is what gets written back. There
// is no read_plain, so each reading goes through read_other_bits.
template<>
struct Format<OnOff> {
    static std::optional<OnOff> read(std::string_view text)
    {
        OnOff value = OnOff::parse(text);
        if (value.state() == OnOff::State::Unset)
            return std::nullopt;
        return value;
    }
    static bool is_own_text(OnOff, std::string_view) { return true; }
    static void write(TextSink& sink, OnOff value) { value.fmt(sink); }
};

template<>
struct Format<int64_t> : NumberFormat<int64_t> {
    static std::optional<int64_t> read(std::string_view text)
    {
        auto value = DecimalNumber::from_str(text);
        if (value.is_error())
            return std::nullopt;
        return *value;
    }
};

template<>
struct Format<int32_t> : NumberFormat<int32_t> {
    static std::optional<int32_t> read(std::string_view text)
    {
        // The cast below relies on the result staying within the two bounds passed here.
        auto value = read_whole_number(text, Sign::Any, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
        if (!value)
            return std::nullopt;
        return static_cast<int32_t>(*value);
    }
};

template<>
struct Format<uint64_t> : NumberFormat<uint64_t> {
    static std::optional<uint64_t> read(std::string_view text) { return read_unsigned_number(text, std::numeric_limits<uint64_t>::max()); }
};

template<>
struct Format<uint32_t> : NumberFormat<uint32_t> {
    static std::optional<uint32_t> read(std::string_view text)
    {
        auto value = read_unsigned_number(text, std::numeric_limits<uint32_t>::max());
        if (!value)
            return std::nullopt;
        return static_cast<uint32_t>(*value);
    }
};

// A text with a unit, such as "12pt", fails the plain reading. If read_measure understands it,
// is_own_text still says no, as it is not a whole number, and the text is kept beside the value.
template<MeasureUnit unit, typename Integer>
struct Format<Measure<unit, Integer>> {
    using M = Measure<unit, Integer>;
    static std::optional<M> read(std::string_view text) { return read_measure<M>(text); }
    static bool read_plain(std::string_view text, M& out) { return read_plain_number(text, out.value); }
    static bool is_own_text(M value, std::string_view text) { return NumberFormat<Integer>::is_own_text(value.value, text); }
    static void write(TextSink& sink, M value) { sink.append_number(value.value); }
};

// The value is a float, which holds whole numbers exactly up to 16,777,216. Seven digits stay
// below that, eight might not, hence the lower limit than for the integers.
template<>
struct Format<MeasurementOrPercent> {
    static std::optional<MeasurementOrPercent> read(std::string_view text) { return read_measurement_or_percent(text); }
    // Up to seven digits: held exactly, and written as read.
    static bool read_plain(std::string_view text, MeasurementOrPercent& out) { return read_plain_number<float, 7>(text, out.value); }
    static bool is_own_text(MeasurementOrPercent value, std::string_view text)
    {
        // A plain whole number of up to seven digits is held exactly and written as read.
        size_t digits = plain_whole_number_digits(text);
        if (digits != 0 && digits <= 7)
            return true;
        // Any other text counts as the value's own only if formatting the float gives it back
        // character for character; a digit lost to rounding therefore keeps the text.
        return number_text(value.value) == text;
    }
    static void write(TextSink& sink, MeasurementOrPercent value) { sink.append(number_text(value.value)); }
};

// Up to eight hexadecimal digits (callers check the size), upper case only (the writer's
// spelling); nothing for any other text.
std::optional<uint32_t> read_upper_hex_digits(std::string_view text)
{
    uint32_t value = 0;
    for (char c : text) {
        auto digit = static_cast<uint32_t>(static_cast<unsigned char>(c) - '0');
        // For "1F", '1' gives 1; 'F' is 22 above '0', so it is tried as a letter, 5 above 'A', and
        // becomes 15: 1 << 4 | 15 is 31. A lower-case 'f' is 37 above 'A' and ends the reading.
        if (digit > 9) {
            digit = static_cast<uint32_t>(static_cast<unsigned char>(c) - 'A');
            if (digit > 5)
                return std::nullopt;
            digit += 10;
        }
        value = value << 4 | digit;
    }
    return value;
}

// `Number` does the full reading and the writing, `Hex` is the value type that holds the result.
template<typename Hex, typename Number>
struct HexFormat {
    static std::optional<Hex> read(std::string_view text)
    {
        auto value = Number::from_str(text);
        if (value.is_error())
            return std::nullopt;
        return Hex { *value };
    }
    static void write(TextSink& sink, Hex value) { Number::fmt(sink, value.value); }
    // All its digits, upper case: the value's own text.
    static bool read_plain(std::string_view text, Hex& out)
    {
        // Two digits for each byte. A shorter text such as "F" for a one-byte value is left to the
        // full reading, which can keep it as written.
        if (text.size() != 2 * sizeof out.value)
            return false;
        auto value = read_upper_hex_digits(text);
        if (!value)
            return false;
        out.value = static_cast<decltype(out.value)>(*value);
        return true;
    }
    static bool is_own_text(Hex value, std::string_view text)
    {
        // Without a target the sink never flushes, so its buffer is the whole text to compare
        // with.
        TextSink own;
        write(own, value);
        return own.buffer() == text;
    }
};

template<>
struct Format<UcharHex> : HexFormat<UcharHex, UcharHexNumber> { };
template<>
struct Format<ShortHex> : HexFormat<ShortHex, ShortHexNumber> { };
template<>
struct Format<LongHex> : HexFormat<LongHex, LongHexNumber> { };

// The common spelling of a colour, "RRGGBB" in either case, read without allocating.
std::optional<HexColor> six_hex_digits(std::string_view text)
{
    if (text.size() != 6)
        return std::nullopt;
    uint8_t channels[3] {};
    for (size_t i = 0; i < 6; ++i) {
        int digit = stdx::hex_digit_value(text[i]);
        if (digit < 0)
            return std::nullopt;
        // Two digits share a channel: with "1F" in front, channel 0 is 1 after the first digit and
        // 1 << 4 | 15, that is 31, after the second.
        channels[i / 2] = static_cast<uint8_t>(channels[i / 2] << 4 | digit);
    }
    return HexColor { false, stdx::Color { channels[0], channels[1], channels[2], 255 } };
}

// "auto", compared in place.
bool is_auto_text(std::string_view text)
{
    return text.size() == 4 && text[0] == 'a' && text[1] == 'u' && text[2] == 't' && text[3] == 'o';
}

template<>
struct Format<HexColor> {
    // "auto" or six upper-case hexadecimal digits: the value's own text.
    static bool read_plain(std::string_view text, HexColor& out)
    {
        if (text.size() == 6) {
            uint32_t rgb = 0;
            if (!read_six_upper_hex_digits(text.data(), rgb))
                return false;
            // The casts keep the lowest eight bits of each shift: "1F497D" gives red 31, green 73
            // and blue 125.
            out = HexColor { false, stdx::Color { static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8), static_cast<uint8_t>(rgb), 255 } };
            return true;
        }
        if (!is_auto_text(text))
            return false;
        out = HexColor {};
        return true;
    }
    // "auto" or a colour; any other text is not understood (and written back as it stood).
    static std::optional<HexColor> read(std::string_view text)
    {
        if (is_auto_text(text))
            return HexColor {};
        // Reached with lower-case digits, for instance. The colour is understood, but is_own_text
        // then fails, so "ffffff" is kept beside it and not rewritten as "FFFFFF".
        if (auto plain = six_hex_digits(text))
            return *plain;
        HexColor color = HexColor::from_str(text);
        // The real "auto" has already returned above, so an automatic colour at this point means
        // that from_str made nothing of the text.
        if (color.is_auto)
            return std::nullopt;
        return color;
    }
    static void write(TextSink& sink, HexColor value) { value.fmt(sink); }
    // "auto" or six upper-case hexadecimal digits, compared without building the text.
    static bool is_own_text(HexColor value, std::string_view text)
    {
        if (value.is_auto)
            return is_auto_text(text);
        if (text.size() != 6)
            return false;
        constexpr char digits[] = "0123456789ABCDEF";
        uint8_t const channels[] = { value.color.r, value.color.g, value.color.b };
        for (size_t i = 0; i < 3; ++i) {
            // A channel of 31 must stand as '1' (31 >> 4) followed by 'F' (31 & 15); a lower-case
            // letter does not match.
            if (text[2 * i] != digits[channels[i] >> 4] || text[2 * i + 1] != digits[channels[i] & 15])
                return false;
        }
        return true;
    }
};

// An understood word drops its text, which relies on word_text giving back the very spelling that
// parse_word matched.
template<typename Word>
    requires std::is_enum_v<Word>
struct Format<Word> {
    static std::optional<Word> read(std::string_view text) { return parse_word<Word>(text); }
    static bool read_plain(std::string_view text, Word& out)
    {
        auto word = parse_word<Word>(text);
        if (!word)
            return false;
        out = *word;
        return true;
    }
    static bool is_own_text(Word, std::string_view) { return true; }
    static void write(TextSink& sink, Word value) { sink.append(word_text(value)); }
};

// Whether a value type reads its commonest spelling on a shorter way.
template<typename T>
concept HasPlainReading = requires(std::string_view text, T& out) {
    { Format<T>::read_plain(text, out) } -> std::same_as<bool>;
};

// How a value in its own form sits in the upper seven bytes of a Typed's word, the lowest
// bit set. A value type of up to seven bytes always fits, byte for byte.
template<typename T>
struct Packing {
    // The lowest byte of the word holds the mark, which leaves seven for the value; copying it by
    // memcpy needs a trivially copyable type.
    static_assert(std::is_trivially_copyable_v<T> && sizeof(T) <= 7);
    static bool fits(T) { return true; }
    static uint64_t pack(T value)
    {
        unsigned char bytes[sizeof(T)];
        std::memcpy(bytes, &value, sizeof value);
        // The mark goes in first and byte i lands at bit 8 * (i + 1). An int32_t of 240 on a
        // little-endian machine becomes 0xF001. unpack reverses the same steps, so the pair agrees
        // on any byte order.
        uint64_t bits = 1;
        for (size_t i = 0; i < sizeof(T); ++i)
            bits |= static_cast<uint64_t>(bytes[i]) << (8 * (i + 1));
        return bits;
    }
    static T unpack(uint64_t bits)
    {
        unsigned char bytes[sizeof(T)];
        for (size_t i = 0; i < sizeof(T); ++i)
            bytes[i] = static_cast<unsigned char>(bits >> (8 * (i + 1)));
        T value;
        std::memcpy(&value, bytes, sizeof value);
        return value;
    }
};

// A 64-bit number fits when it takes at most 56 bits.
template<typename Integer>
    requires(std::is_integral_v<Integer> && sizeof(Integer) == 8)
struct Packing<Integer> {
    // Signed numbers fit from -2^55 to 2^55 - 1, unsigned ones below 2^56, which is twice this
    // limit.
    static constexpr Integer limit = Integer(1) << 55;
    static bool fits(Integer value)
    {
        if constexpr (std::is_signed_v<Integer>)
            return value >= -limit && value < limit;
        else
            return value < 2 * limit;
    }
    // The cast comes before the shift so that a negative number is shifted as plain bits: 5
    // becomes 1281 and -1 becomes 0xFFFFFFFFFFFFFF01.
    static uint64_t pack(Integer value) { return static_cast<uint64_t>(value) << 8 | 1; }
    static Integer unpack(uint64_t bits)
    {
        // The right shift must be a signed one to bring the sign back: 0xFFFFFFFFFFFFFF01 >> 8 is
        // -1 again, whereas an unsigned shift would give 2^56 - 1.
        if constexpr (std::is_signed_v<Integer>)
            return static_cast<Integer>(static_cast<int64_t>(bits) >> 8);
        else
            return static_cast<Integer>(bits >> 8);
    }
};

// A length over a 64-bit number would fail the size assertion of the general Packing, so it uses
// the packing of its number.
template<MeasureUnit unit, typename Integer>
    requires(sizeof(Integer) == 8)
struct Packing<Measure<unit, Integer>> {
    using M = Measure<unit, Integer>;
    static bool fits(M value) { return Packing<Integer>::fits(value.value); }
    static uint64_t pack(M value) { return Packing<Integer>::pack(value.value); }
    static M unpack(uint64_t bits) { return M { Packing<Integer>::unpack(bits) }; }
};

}

template<typename T>
void Typed<T>::copy_text_of(Typed const& other)
{
    // Clearing the three state bits gives the piece's address. Each holder calls free_piece for
    // its word, so the copy must take its own share and cannot simply repeat the address.
    char const* piece = reinterpret_cast<char const*>(other.m_bits & ~state_mask);
    m_bits = reinterpret_cast<uintptr_t>(Text::share_piece(piece)) | (other.m_bits & state_mask);
}

template<typename T>
Typed<T>& Typed<T>::operator=(Typed const& other)
{
    if (this != &other) {
        // The copy is complete before the move releases the old text, so a copy that throws leaves
        // this field as it was.
        Typed copy(other);
        *this = std::move(copy);
    }
    return *this;
}

template<typename T>
uint64_t Typed<T>::text_bits(State state, std::string_view text)
{
    // ValueWithText, Text and OwnText as 1, 2 and 3, above the bit of a held value.
    auto code = static_cast<uint64_t>(static_cast<uint8_t>(state) - 1);
    // OwnText, number 4 in State, has code 3 and sets the bits to 6; state() undoes this with (6
    // >> 1) + 1. The lowest bit stays clear, which marks the word as a text. The code is at least
    // 1, so even a null piece gives a word that counts as present.
    return reinterpret_cast<uintptr_t>(Text::piece_of(text)) | code << 1;
}

template<typename T>
uint64_t Typed<T>::read_bits(std::string_view stored)
{
    if constexpr (HasPlainReading<T>) {
        T value {};
        // No check of is_own_text or fits is needed: a plain reading succeeds only for the value's
        // own spelling, and its numbers have at most nine digits, well within 56 bits.
        if (Format<T>::read_plain(stored, value)) [[likely]]
            return Packing<T>::pack(value);
    }
    return read_other_bits(stored);
}

// Apart, so that the commonest readings above need no stack frame.
template<typename T>
[[gnu::noinline]] uint64_t Typed<T>::read_other_bits(std::string_view stored)
{
    if (auto value = Format<T>::read(stored)) {
        // Tested before the width, because a text spelt differently must be kept as written
        // whether or not its value would fit.
        if (!Format<T>::is_own_text(*value, stored))
            return text_bits(State::ValueWithText, stored);
        // In a Typed<int64_t>, 36028797018963967 (2^55 - 1) is still packed, while the next number
        // up is kept as OwnText.
        if (Packing<T>::fits(*value))
            return Packing<T>::pack(*value);
        return text_bits(State::OwnText, stored);
    }
    return text_bits(State::Text, stored);
}

template<typename T>
Typed<T> Typed<T>::of(T value)
{
    Typed typed;
    if (Packing<T>::fits(value)) {
        typed.m_bits = Packing<T>::pack(value);
        return typed;
    }
    // Too wide for the word: the value is kept as its written form and value() reads it back, so
    // Format's `read` must understand what its `write` produces.
    TextSink sink;
    Format<T>::write(sink, value);
    typed.hold_text(State::OwnText, sink.buffer());
    return typed;
}

template<typename T>
std::optional<T> Typed<T>::value() const
{
    switch (state()) {
    case State::Value:
        return Packing<T>::unpack(m_bits);
    case State::ValueWithText:
    case State::OwnText:
        return Format<T>::read(piece_text());
    case State::Absent:
    case State::Text:
        break;
    }
    return std::nullopt;
}

template<typename T>
std::string Typed<T>::text() const
{
    if (m_bits & 1) {
        TextSink sink;
        Format<T>::write(sink, Packing<T>::unpack(m_bits));
        return sink.take_buffer();
    }
    return std::string(piece_text());
}

template<typename T>
void Typed<T>::write(TextSink& sink, std::string_view name) const
{
    // The value is formatted straight into the sink, with no string built in between.
    if (m_bits & 1) {
        sink.append(' ');
        sink.append(name);
        sink.append(std::string_view("=\""));
        Format<T>::write(sink, Packing<T>::unpack(m_bits));
        sink.append('"');
        return;
    }
    // An absent field has a zero word and writes nothing, not even its name.
    if (m_bits)
        write_attribute(sink, name, piece_text());
}

template<typename T>
bool Typed<T>::operator==(Typed const& other) const
{
    // Fields are equal when they would be written alike, not when their values agree: "24" is held
    // as Value and "+24" with its text, so they differ.
    State held = state();
    if (held != other.state())
        return false;
    // Compared as values, since the packed bytes of a T may include padding that means nothing.
    if (held == State::Value)
        return Packing<T>::unpack(m_bits) == Packing<T>::unpack(other.m_bits);
    return piece_text() == other.piece_text();
}

void Typed<Text>::write(TextSink& sink, std::string_view name) const
{
    // A present but empty text still writes its attribute; only an absent one is left out.
    if (present())
        write_attribute(sink, name, text());
}

bool toggle_is_on(Typed<OnOff> const& val)
{
    if (!val.present())
        return true;
    if (auto value = val.value())
        return value->is_on();
    // Present but not understood, so the state is Text and kept_text() gives the raw text to
    // judge.
    return on_off_text_is_on(val.kept_text());
}

bool on_off_is_on(Typed<OnOff> const& attribute)
{
    // The presence test has to come first, as toggle_is_on answers true for an absent field.
    return attribute.present() && toggle_is_on(attribute);
}

// Members defined in this file exist only for the types listed from here on; using them with
// another value type fails at link time until it is added.
template class Typed<OnOff>;
template class Typed<int64_t>;
template class Typed<int32_t>;
template class Typed<uint64_t>;
template class Typed<uint32_t>;
template class Typed<TwipsMeasure>;
template class Typed<SignedTwipsMeasure>;
template class Typed<HpsMeasure>;
template class Typed<HalfPointMeasure>;
template class Typed<EighthPointMeasure>;
template class Typed<Coordinate>;
template class Typed<MeasurementOrPercent>;
template class Typed<UcharHex>;
template class Typed<ShortHex>;
template class Typed<LongHex>;
template class Typed<HexColor>;
// The list in WordTypes.def is expanded with these macros: the start of each word type becomes one
// instantiation, its words and its end become nothing. A word type added to that list needs no
// change here.
#define QUARVEL_WORD_TYPE_BEGIN(Type) template class Typed<Type>;
#define QUARVEL_WORD(word, Enumerator)
#define QUARVEL_WORD_TYPE_END(Type)
#include "docx/core/WordTypes.def"
#undef QUARVEL_WORD_TYPE_BEGIN
#undef QUARVEL_WORD
#undef QUARVEL_WORD_TYPE_END

}
