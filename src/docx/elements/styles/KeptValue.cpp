/*
 * Turns attribute text into typed values and back. The public templates pass on to private
 * overloads: parse is chosen by a null pointer of the wanted type, since overloads cannot differ
 * in return type alone, and that pointer is never read. The instantiations at the end make the
 * templates usable from other sources.
 */
#include "docx/elements/styles/KeptValue.h"

#include "docx/core/ElementWriter.h"
#include "docx/elements/section/Measure.h"

#include <limits>

namespace quarvel::docx {

namespace {

// One overload a value type: the parse and the written text.
std::optional<std::string> parse(std::string_view text, std::string*)
{
    return std::string(text);
}

std::string text_of(std::string const& value)
{
    return value;
}

std::optional<OnOff> parse(std::string_view text, OnOff*)
{
    // Any other word is the unrecognised state, which counts as on.
    return OnOff::parse(text);
}

std::string text_of(OnOff value)
{
    return std::string(value.text());
}

std::optional<uint64_t> parse(std::string_view text, uint64_t*)
{
    return parse_unsigned_decimal(text, std::numeric_limits<uint64_t>::max());
}

std::optional<int64_t> parse(std::string_view text, int64_t*)
{
    auto value = DecimalNumber::from_str(text);
    if (value.is_error())
        return std::nullopt;
    return *value;
}

std::optional<uint32_t> parse(std::string_view text, uint32_t*)
{
    // The cast below relies on the limit given here: without it, 4294967296 would narrow to 0.
    auto value = parse_unsigned_decimal(text, std::numeric_limits<uint32_t>::max());
    if (!value)
        return std::nullopt;
    return static_cast<uint32_t>(*value);
}

std::optional<int32_t> parse(std::string_view text, int32_t*)
{
    return parse_signed_measure(text);
}

// Covers the four integer types; the constraint keeps it apart from the enum template below.
template<typename Integer>
    requires std::is_integral_v<Integer>
std::string text_of(Integer value)
{
    return std::to_string(value);
}

// The separate type keeps this apart from the decimal uint32_t overload: the digits 00000010 mean
// 16 here and 10 there.
std::optional<LongHex> parse(std::string_view text, LongHex*)
{
    auto value = LongHexNumber::from_str(text);
    if (value.is_error())
        return std::nullopt;
    return LongHex { *value };
}

std::string text_of(LongHex value)
{
    TextSink sink;
    LongHexNumber::fmt(sink, value.value);
    return sink.take_buffer();
}

std::optional<TwipsMeasure> parse(std::string_view text, TwipsMeasure*)
{
    return twips_measure_from_text(text);
}

std::string text_of(TwipsMeasure value)
{
    // No unit is written: a value of 720 twips parsed from "0.5in" comes out as "720".
    return std::to_string(value.twips);
}

std::optional<SignedTwipsMeasure> parse(std::string_view text, SignedTwipsMeasure*)
{
    return signed_twips_measure_from_text(text);
}

std::string text_of(SignedTwipsMeasure value)
{
    return std::to_string(value.twips);
}

template<typename Word>
    requires std::is_enum_v<Word>
std::optional<Word> parse(std::string_view text, Word*)
{
    return parse_word<Word>(text);
}

template<typename Word>
    requires std::is_enum_v<Word>
std::string text_of(Word value)
{
    return std::string(word_text(value));
}

}

void write_kept(TextSink& sink, std::string_view name, std::optional<std::string> const& raw)
{
    // An attribute that is present but empty is still written; only an absent one is left out.
    if (raw)
        write_attribute(sink, name, *raw);
}

template<typename Value>
std::optional<Value> parse_kept(std::string_view text)
{
    // The overloads for built-in types and std::string must stand above this template, because
    // argument-dependent lookup would not find them later.
    return parse(text, static_cast<Value*>(nullptr));
}

template<typename Value>
std::string kept_text(Value const& value)
{
    return text_of(value);
}

// A new value type needs a line here, plus parse and text_of overloads unless it is an enum or,
// for text_of, an integer, which the templates above cover.
#define QUARVEL_KEPT_VALUE(Type)                                      \
    template std::optional<Type> parse_kept<Type>(std::string_view); \
    template std::string kept_text<Type>(Type const&);
QUARVEL_KEPT_VALUE(std::string)
QUARVEL_KEPT_VALUE(OnOff)
QUARVEL_KEPT_VALUE(uint64_t)
QUARVEL_KEPT_VALUE(int64_t)
QUARVEL_KEPT_VALUE(uint32_t)
QUARVEL_KEPT_VALUE(int32_t)
QUARVEL_KEPT_VALUE(LongHex)
QUARVEL_KEPT_VALUE(TwipsMeasure)
QUARVEL_KEPT_VALUE(SignedTwipsMeasure)
QUARVEL_KEPT_VALUE(ST_StyleType)
QUARVEL_KEPT_VALUE(ST_SectionMark)
QUARVEL_KEPT_VALUE(ST_HdrFtr)
QUARVEL_KEPT_VALUE(ST_PageOrientation)
QUARVEL_KEPT_VALUE(ST_LevelSuffix)
QUARVEL_KEPT_VALUE(ST_NumberFormat)
QUARVEL_KEPT_VALUE(ST_Jc)
QUARVEL_KEPT_VALUE(ST_FtnPos)
#undef QUARVEL_KEPT_VALUE

}
