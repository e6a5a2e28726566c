#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quarvel::platform {

enum class SelectionEncoding : uint8_t {
    // UTF-8, or UTF-16 when a byte-order mark (or a first ASCII character followed by a zero
    // byte) says so.
    Unicode,
    // ISO 8859-1, as the STRING target holds it.
    Latin1,
};

// The text of a selection as another program put it there, turned into valid UTF-8: UTF-16
// decoded, a byte-order mark dropped, every ill-formed stretch of UTF-8 replaced by U+FFFD.
std::string decode_selection_text(std::string_view bytes, SelectionEncoding);

}
