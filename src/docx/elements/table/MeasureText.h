#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quarvel::docx {

// A plain decimal number: an optional sign, digits with an optional fraction, an optional
// exponent; nothing else. Nothing for any other text and for a result that is not finite.
std::optional<double> parse_decimal_text(std::string_view);

// A universal measure ("2.5cm", "-1in", "12pt"; units mm, cm, in, pt, pc, pi) in twentieths
// of a point; nothing for any other text.
std::optional<double> parse_universal_measure(std::string_view);

// A measure in twentieths of a point (the standard's twips measure): an unsigned decimal
// number, or a universal measure rounded to whole twips; nothing for any other text.
std::optional<uint32_t> parse_twips_measure(std::string_view);

// A percentage ("50%", "12.5%") in percent; nothing for any other text.
std::optional<double> parse_percentage(std::string_view);

// The shortest text that reads back as the same float, never with an exponent ("5000",
// "12.5", "-108"); a value that is not finite is written "0".
std::string number_text(float);

}
