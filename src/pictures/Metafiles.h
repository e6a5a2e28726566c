#pragma once

#include "platform/RgbaImage.h"
#include "stdx/ErrorOr.h"
#include "stdx/WorkBudget.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace quarvel::pictures {

// Whether the bytes begin as a Windows metafile does (placeable or not).
bool is_windows_metafile(std::string_view bytes);

// The metafile as libwmf may be given it, read record by record with a bounded reader before
// libwmf sees a byte: its headers, each whole record that passes its checks, and an end
// record, with the header's sizes made true. A record that runs past the end ends the
// drawing there; a bitmap whose header libwmf would misread (and loop on, or allocate for
// without end) is left out. Records, points, saved states and bitmap pixels are spent from
// the budget, and past it nothing is drawn.
stdx::ErrorOr<std::string> checked_windows_metafile(std::string_view bytes, stdx::WorkBudget&);

// Draws a checked metafile with libwmf on an opaque white ground, its longest side `side`
// pixels, in this process: libwmf gives no way to stop it, so the caller bounds it.
stdx::ErrorOr<platform::RgbaImage> draw_windows_metafile(std::string_view checked, uint32_t side, stdx::WorkBudget&);

// Whether the bytes begin with an enhanced metafile's header (" EMF").
bool is_enhanced_metafile(std::string_view bytes);

// Draws an enhanced metafile, its frame's longest side `side` pixels, on a clear ground: its
// records are read into an SVG document that MuPDF draws, within the budget.
stdx::ErrorOr<platform::RgbaImage> decode_enhanced_metafile(std::string_view bytes, uint32_t side, stdx::WorkBudget&);

}
