#pragma once

#include "stdx/ErrorOr.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace quarvel::platform {

// 8-bit RGBA pixels, rows top to bottom, not premultiplied.
struct RgbaImage {
    int width { 0 };
    int height { 0 };
    std::vector<uint8_t> pixels;

    bool is_empty() const { return width == 0 || height == 0; }

    // The four channels of the pixel at (x, y); the coordinates must lie inside.
    std::span<uint8_t const, 4> pixel(int x, int y) const;

    // Decodes a PNG (any colour type) into RGBA. Images above `max_pixels` are refused.
    static stdx::ErrorOr<RgbaImage> decode_png(std::span<unsigned char const> bytes, uint64_t max_pixels = 1u << 26);

    std::string encode_png() const;
    stdx::ErrorOr<void> write_png(std::filesystem::path const& path) const;
};

}
