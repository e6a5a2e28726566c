#pragma once

#include "platform/RgbaImage.h"
#include "stdx/ErrorOr.h"
#include "stdx/WorkBudget.h"

#include <cstdint>
#include <string_view>

namespace quarvel::pdf {

// Whether MuPDF reads the bytes as an SVG document rather than an image: "<svg" within
// their first kilobyte. What it reads as SVG must have passed the pictures' SVG check.
bool looks_like_svg(std::string_view bytes);

// Decodes a picture with MuPDF's image and SVG readers (TIFF, GIF, BMP, JPEG 2000, JBIG2, PNG,
// JPEG, SVG ...) into RGBA pixels. An SVG is drawn with its longest side `side` pixels long;
// an image is reduced towards `side` as far as its decoder reduces cheaply (halvings), never
// enlarged. The budget counts the pixels decoded and every drawing call, and its time and
// stop end the drawing between calls. Within MuPDF's context of the thread, with its memory
// limit.
stdx::ErrorOr<platform::RgbaImage> decode_picture_with_mupdf(std::string_view bytes, uint32_t side, stdx::WorkBudget&);

}
