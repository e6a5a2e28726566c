#pragma once

#include "docx/core/Attribute.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quarvel::docx {

struct AttributeRecord;

// EMU per point (12700) and per twip (635).
inline constexpr int64_t emu_per_point = 12700;

// A signed coordinate in EMU (ST_Coordinate): an optionally signed whole number, or a
// universal measure ("-1.5cm", "12pt") converted; nothing for any other text.
std::optional<int64_t> coordinate_emu(std::string_view);

// An unsigned size in EMU (cx, cy): an optional "+" and decimal digits within 64 bits.
std::optional<uint64_t> size_emu(std::string_view);

// The attribute of that name read as a coordinate or a size; 0 when absent or not one.
int64_t coordinate_attribute(AttributeRecord const&, std::string_view name);
uint64_t size_attribute(AttributeRecord const&, std::string_view name);

// Whether an xsd:boolean attribute text says true ("1", "true"; "on" as Word also reads it).
bool boolean_is_true(std::string_view);

}
