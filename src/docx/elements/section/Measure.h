#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace quarvel::docx {

// A length in twips as ST_TwipsMeasure holds it: a non-negative whole number of twips or a
// universal measure ("2.5cm", "12pt", "1in").
struct TwipsMeasure {
    uint32_t twips { 0 };
    bool operator==(TwipsMeasure const&) const = default;
};

// A length in twips that may be negative (ST_SignedTwipsMeasure).
struct SignedTwipsMeasure {
    int32_t twips { 0 };
    bool operator==(SignedTwipsMeasure const&) const = default;
};

// A universal measure converted to twips, rounded to the nearest: an optional "-", digits with
// an optional fraction, and one of "mm", "cm", "in", "pt", "pc", "pi". Nothing for any other
// text or a result beyond 32 bits.
std::optional<int64_t> universal_measure_twips(std::string_view);

std::optional<TwipsMeasure> twips_measure_from_text(std::string_view);
std::optional<SignedTwipsMeasure> signed_twips_measure_from_text(std::string_view);

}
