#pragma once

#include "docx/core/AttributeRecord.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace quarvel::docx {

// The character set of a font table entry (w:charset): w:val and w:characterSet, with any
// other attribute, kept as read.
struct Charset final : LeafKind<Charset> {
    // w:val as a byte written in two hexadecimal digits; nothing when absent or not so written.
    std::optional<uint8_t> val() const;
    // w:characterSet as written; nothing when absent.
    std::optional<std::string_view> character_set() const { return attribute("w:characterSet"); }
};

}
