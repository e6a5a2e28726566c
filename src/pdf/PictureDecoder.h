#pragma once

#include "platform/RgbaImage.h"
#include "stdx/ErrorOr.h"

#include <cstdint>
#include <string_view>

namespace quarvel::pdf {

// Decodes a picture with MuPDF's image and SVG readers (TIFF, GIF, BMP, JPEG 2000, JBIG2, PNG,
// JPEG, SVG ...) into RGBA pixels, no more than `max_pixels`; an SVG is drawn at its own size,
// scaled down so that neither side exceeds `max_side`. Within MuPDF's context of the thread,
// with its memory limit.
stdx::ErrorOr<platform::RgbaImage> decode_picture_with_mupdf(std::string_view bytes, uint64_t max_pixels, uint32_t max_side);

}
