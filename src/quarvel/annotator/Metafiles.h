#pragma once

#include "platform/RgbaImage.h"
#include "stdx/ErrorOr.h"

#include <cstdint>
#include <string_view>

namespace quarvel::annotator {

// Pixels a point at which metafiles are drawn: sharp at the zooms a page is read at.
constexpr double metafile_pixels_per_point = 3;

// Whether the bytes begin as a Windows metafile does (placeable or not).
bool is_windows_metafile(std::string_view bytes);

// Draws a Windows metafile with libwmf on an opaque white ground, at `metafile_pixels_per_point`
// a point (fewer pixels when that exceeds `max_side` on a side or `max_pixels` in all).
stdx::ErrorOr<platform::RgbaImage> decode_windows_metafile(std::string_view bytes, uint64_t max_pixels, uint32_t max_side);

// Whether the bytes begin with an enhanced metafile's header (" EMF").
bool is_enhanced_metafile(std::string_view bytes);

// Draws an enhanced metafile, its frame at `metafile_pixels_per_point` (fewer within `max_side` and
// `max_pixels`), on a clear ground: its records are read into an SVG document that MuPDF draws.
stdx::ErrorOr<platform::RgbaImage> decode_enhanced_metafile(std::string_view bytes, uint64_t max_pixels, uint32_t max_side);

}
