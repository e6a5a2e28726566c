#pragma once

#include "stdx/ErrorOr.h"

#include <string>
#include <string_view>

namespace quarvel::stdx {

// Standard alphabet (RFC 4648 section 4) with "=" padding.
std::string base64_encode(std::string_view bytes);

// Strict: the length is a multiple of four, every character is in the alphabet, padding only
// ends the text, and the bits that padding leaves over are zero. No white space is skipped.
ErrorOr<std::string> base64_decode(std::string_view text);

}
