#pragma once

#include <cstdint>
#include <type_traits>
#include <optional>
#include <string>
#include <string_view>

namespace quarvel::docx {

// The unit a length attribute counts in.
enum class MeasureUnit : uint8_t {
    Twips,        // twentieths of a point
    HalfPoints,   // font sizes and kerning
    EighthPoints, // border widths
    Emu,          // drawings: 12700 a point
};

// A length as its attribute holds it: a whole number of the attribute's unit. Read from a plain
// number ("+" and, for a signed length, "-" allowed) or from a universal measure ("2.5cm",
// "12pt", ".5in"), converted and rounded to the nearest unit; nothing beyond `Integer`'s range.
template<MeasureUnit unit_, typename Integer>
struct Measure {
    static constexpr MeasureUnit unit = unit_;
    using Value = Integer;

    Integer value {};

    bool operator==(Measure const&) const = default;
    template<typename Number>
        requires std::is_arithmetic_v<Number>
    friend constexpr bool operator==(Measure measure, Number number)
    {
        return measure.value == number;
    }
};

using TwipsMeasure = Measure<MeasureUnit::Twips, uint32_t>;
using SignedTwipsMeasure = Measure<MeasureUnit::Twips, int32_t>;
// w:sz and w:szCs: any unsigned 64-bit number of half points.
using HpsMeasure = Measure<MeasureUnit::HalfPoints, uint64_t>;
// w:kern: half points up to the 32-bit range.
using HalfPointMeasure = Measure<MeasureUnit::HalfPoints, uint32_t>;
using EighthPointMeasure = Measure<MeasureUnit::EighthPoints, uint32_t>;
// A drawing coordinate or distance in EMU (ST_Coordinate).
using Coordinate = Measure<MeasureUnit::Emu, int64_t>;

// A table measure (ST_MeasurementOrPercent) in the unit its w:type gives: a decimal number
// ("5000", "12.5"), a percentage ("50%", held in fiftieths of a percent: 2500) or a universal
// measure (held in twips).
struct MeasurementOrPercent {
    float value { 0 };
    bool operator==(MeasurementOrPercent const&) const = default;
};

enum class Sign : uint8_t {
    Positive, // no "-"
    Any,
};

// The one reading of a universal measure, in points: an optional sign ("-" only with
// Sign::Any), digits with an optional fraction (".5", "5." and "5.5"; no exponent, no blanks),
// then one of mm, cm, in, pt, pc, pi. Nothing for any other text.
std::optional<double> universal_measure_points(std::string_view, Sign);

// A whole number written in decimal: an optional "+" ("-" too with Sign::Any) and digits,
// nothing else; nothing beyond [min, max].
std::optional<int64_t> read_whole_number(std::string_view, Sign, int64_t min, int64_t max);
std::optional<uint64_t> read_unsigned_number(std::string_view, uint64_t max);

std::optional<MeasurementOrPercent> read_measurement_or_percent(std::string_view);
// The shortest text that reads back as the same float, never with an exponent ("5000",
// "12.5", "-108"); a value that is not finite is written "0".
std::string number_text(float);

// A length in `Measure`'s unit by the rule above.
template<typename M>
std::optional<M> read_measure(std::string_view);

}
