#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace quarvel::app {

enum class NumberSign : uint8_t {
    // A minus sign is refused.
    Unsigned,
    Signed,
};

enum class EmptyText : uint8_t {
    StoresZero,
    KeepsValue,
};

// How a dialog's number field shows and reads a stored whole number. The field shows the
// stored value divided by `scale` (20 for points over twips, 2 for points over half points,
// 1 for the value itself) and reads typed text back the same way.
struct NumberFormat {
    int32_t scale { 1 };
    NumberSign sign { NumberSign::Unsigned };
    EmptyText empty { EmptyText::StoresZero };
    // The range the stored value saturates to.
    int64_t minimum { 0 };
    int64_t maximum { std::numeric_limits<uint32_t>::max() };

    // Page margins and distances in points over twips.
    static NumberFormat signed_points_of_twips();
    static NumberFormat points_of_twips();
    // Paper sizes: twips shown as they are.
    static NumberFormat twips();
    // Font sizes in points over half points; an empty field keeps the size.
    static NumberFormat points_of_half_points();
};

// The text a field shows for a stored value: the value itself when the scale is 1, else the
// value over the scale rounded to hundredths, without trailing zeros (1134 twips: "56.7"; a
// line spacing of 340 in 240ths of a line: "1.42"). The stored value changes only when the
// text is edited.
std::string number_field_text(int64_t stored, NumberFormat const&);

// The value to store for typed text, or nothing when the text changes nothing. Read: an
// optional "+" (or "-" when signed), digits with an optional fraction (".5", "5." and "5.5"),
// nothing else. The number must fit a 32-bit integer of the field's sign; it is multiplied by
// the scale, rounded to the nearest whole unit (halves away from zero) and saturated to the
// stored range. Empty text stores 0 or changes nothing, as the format says.
std::optional<int64_t> read_number_field(std::string_view text, NumberFormat const&);

// The toolkit side: a one-line field built from the stored value each frame; a changed text
// that reads is stored at once (within the value type's own range). True when the value
// changed.
bool number_field(char const* id, int32_t& value, NumberFormat);
bool number_field(char const* id, uint32_t& value, NumberFormat);
bool number_field(char const* id, uint64_t& value, NumberFormat);

}
