#include "docx/core/Typed.h"

#include "docx/core/ElementWriter.h"
#include "docx/core/Measures.h"
#include "docx/core/TextSink.h"

#include <charconv>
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
    if (at == text.size())
        return 0;
    if (text[at] == '0')
        return text.size() == 1 ? 1 : 0;
    for (size_t i = at; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            return 0;
    }
    return text.size() - at;
}

template<typename Integer>
struct NumberFormat {
    static void write(TextSink& sink, Integer value) { sink.append_number(value); }
    // `value` was read from `text`: the text is the value's own when it is spelt plainly.
    static bool is_own_text(Integer, std::string_view text) { return plain_whole_number_digits(text) != 0; }
};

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

template<MeasureUnit unit, typename Integer>
struct Format<Measure<unit, Integer>> {
    using M = Measure<unit, Integer>;
    static std::optional<M> read(std::string_view text) { return read_measure<M>(text); }
    static bool is_own_text(M value, std::string_view text) { return NumberFormat<Integer>::is_own_text(value.value, text); }
    static void write(TextSink& sink, M value) { sink.append_number(value.value); }
};

template<>
struct Format<MeasurementOrPercent> {
    static std::optional<MeasurementOrPercent> read(std::string_view text) { return read_measurement_or_percent(text); }
    static bool is_own_text(MeasurementOrPercent value, std::string_view text)
    {
        // A plain whole number of up to seven digits is held exactly and written as read.
        size_t digits = plain_whole_number_digits(text);
        if (digits != 0 && digits <= 7)
            return true;
        return number_text(value.value) == text;
    }
    static void write(TextSink& sink, MeasurementOrPercent value) { sink.append(number_text(value.value)); }
};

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
    static bool is_own_text(Hex value, std::string_view text)
    {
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
        char c = text[i];
        int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (digit < 0)
            return std::nullopt;
        channels[i / 2] = static_cast<uint8_t>(channels[i / 2] << 4 | digit);
    }
    return HexColor { false, stdx::Color { channels[0], channels[1], channels[2], 255 } };
}

template<>
struct Format<HexColor> {
    // "auto" or a colour; any other text is not understood (and written back as it stood).
    static std::optional<HexColor> read(std::string_view text)
    {
        if (text == "auto")
            return HexColor {};
        if (auto plain = six_hex_digits(text))
            return *plain;
        HexColor color = HexColor::from_str(text);
        if (color.is_auto)
            return std::nullopt;
        return color;
    }
    static void write(TextSink& sink, HexColor value) { value.fmt(sink); }
    // "auto" or six upper-case hexadecimal digits, compared without building the text.
    static bool is_own_text(HexColor value, std::string_view text)
    {
        if (value.is_auto)
            return text == "auto";
        if (text.size() != 6)
            return false;
        constexpr char digits[] = "0123456789ABCDEF";
        uint8_t const channels[] = { value.color.r, value.color.g, value.color.b };
        for (size_t i = 0; i < 3; ++i) {
            if (text[2 * i] != digits[channels[i] >> 4] || text[2 * i + 1] != digits[channels[i] & 15])
                return false;
        }
        return true;
    }
};

template<typename Word>
    requires std::is_enum_v<Word>
struct Format<Word> {
    static std::optional<Word> read(std::string_view text) { return parse_word<Word>(text); }
    static bool is_own_text(Word, std::string_view) { return true; }
    static void write(TextSink& sink, Word value) { sink.append(word_text(value)); }
};

}

template<typename T>
Typed<T> Typed<T>::read(std::string_view stored)
{
    Typed typed;
    if (auto value = Format<T>::read(stored)) {
        typed.m_value = *value;
        if (Format<T>::is_own_text(*value, stored)) {
            typed.m_state = State::Value;
            return typed;
        }
        typed.m_state = State::ValueWithText;
    } else {
        typed.m_state = State::Text;
    }
    typed.m_text = Text(stored);
    return typed;
}

template<typename T>
std::string Typed<T>::text() const
{
    switch (m_state) {
    case State::Absent:
        return {};
    case State::Value: {
        TextSink sink;
        Format<T>::write(sink, m_value);
        return sink.take_buffer();
    }
    case State::ValueWithText:
    case State::Text:
        break;
    }
    return m_text.str();
}

template<typename T>
void Typed<T>::write(TextSink& sink, std::string_view name) const
{
    switch (m_state) {
    case State::Absent:
        return;
    case State::Value:
        sink.append(' ');
        sink.append(name);
        sink.append(std::string_view("=\""));
        Format<T>::write(sink, m_value);
        sink.append('"');
        return;
    case State::ValueWithText:
    case State::Text:
        write_attribute(sink, name, m_text);
        return;
    }
}

void Typed<Text>::write(TextSink& sink, std::string_view name) const
{
    if (m_present)
        write_attribute(sink, name, m_text);
}

bool toggle_is_on(Typed<OnOff> const& val)
{
    if (!val.present())
        return true;
    if (auto value = val.value())
        return value->is_on();
    return on_off_text_is_on(val.kept_text());
}

bool on_off_is_on(Typed<OnOff> const& attribute)
{
    return attribute.present() && toggle_is_on(attribute);
}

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
#define QUARVEL_WORD_TYPE_BEGIN(Type) template class Typed<Type>;
#define QUARVEL_WORD(word, Enumerator)
#define QUARVEL_WORD_TYPE_END(Type)
#include "docx/core/WordTypes.def"
#undef QUARVEL_WORD_TYPE_BEGIN
#undef QUARVEL_WORD
#undef QUARVEL_WORD_TYPE_END

}
