#pragma once

#include "docx/core/ElementWriter.h"
#include "docx/core/SimpleTypes.h"
#include "docx/core/WordTypes.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quarvel::docx {

// A typed attribute as a record holds it: the text as written, which is what is written
// back, and the value a reader understood from it (nothing when it understood none). Setting
// a value through `of` replaces both.
template<typename Value>
struct AttributeValue {
    std::optional<Value> value;
    std::string text;

    Value value_or(Value fallback) const { return value ? *value : fallback; }
    bool operator==(AttributeValue const&) const = default;
};

// An attribute that may be absent.
template<typename Value>
using OptionalAttribute = std::optional<AttributeValue<Value>>;

// Readers of attribute texts. Measures take plain numbers and, for layout, universal measures
// ("2.5cm", "12pt", "1in"), converted to the attribute's unit.
AttributeValue<int32_t> read_signed_twips(std::string_view text);
AttributeValue<uint32_t> read_unsigned_twips(std::string_view text);
// A half-point size as w:sz and w:kern hold it.
std::optional<uint64_t> half_points_from_measure(std::string_view text);
AttributeValue<int64_t> read_decimal(std::string_view text);
AttributeValue<uint32_t> read_unsigned(std::string_view text);
AttributeValue<OnOff> read_on_off(std::string_view text);
AttributeValue<HexColor> read_color(std::string_view text);
AttributeValue<uint8_t> read_uchar_hex(std::string_view text);
AttributeValue<uint16_t> read_short_hex(std::string_view text);
AttributeValue<uint32_t> read_long_hex(std::string_view text);

template<typename WordType>
AttributeValue<WordType> read_word(std::string_view text)
{
    return AttributeValue<WordType> { parse_word<WordType>(text), std::string(text) };
}

// A colour value, or nothing when the text is none ("auto" is a value).
std::optional<HexColor> parse_color(std::string_view text);

// Values set by the program, with their written form.
AttributeValue<int32_t> attribute_of(int32_t);
AttributeValue<uint32_t> attribute_of(uint32_t);
AttributeValue<int64_t> attribute_of(int64_t);
AttributeValue<OnOff> attribute_of(OnOff);
AttributeValue<HexColor> attribute_of(HexColor);

template<typename WordType>
AttributeValue<WordType> word_attribute_of(WordType word)
{
    return AttributeValue<WordType> { word, std::string(word_text(word)) };
}

// ` name="text"` when the attribute is present.
template<typename Value>
void write_attribute_value(TextSink& sink, std::string_view name, OptionalAttribute<Value> const& attribute)
{
    if (attribute)
        write_attribute(sink, name, attribute->text);
}

// ` name="text"` for a text kept as written (a font name, say) when present.
inline void write_attribute_value(TextSink& sink, std::string_view name, std::optional<std::string> const& text)
{
    if (text)
        write_attribute(sink, name, *text);
}

// The points of a universal measure: a number (digits, optionally a fraction) and one of
// the units mm, cm, in, pt, pc, pi; a leading "-" only where `sign` allows it.
enum class Sign : uint8_t {
    Positive,
    Any,
};
std::optional<double> universal_measure_points(std::string_view text, Sign);

}
