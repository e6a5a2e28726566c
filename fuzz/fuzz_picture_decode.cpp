// Decodes any bytes as a document's picture would be: stb_image, giflib and libwebp (every
// frame of an animation, within the frame limits), libwmf for Windows metafiles
// (after their check, in this process so that the fuzzer sees it), the enhanced metafile
// reader and MuPDF for the rest (SVG after its check), within the pictures' budget. Seed it
// with the corpus's pictures (docs/fuzzing.md).
#include "pictures/Decode.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    using namespace quarvel::pictures;
    PictureLimits limits;
    // Fewer pixels than the program takes keep each input fast; no wall time, so that a run
    // is the same each time.
    limits.max_pixels = 1u << 22;
    limits.max_time = {};
    // Drawn small, so that the fuzzer spends its time in the readers rather than in filling
    // pixels.
    constexpr uint32_t side = 384;
    auto picture = decode_picture(std::string_view(reinterpret_cast<char const*>(data), size), side, limits, Isolation::InProcess);
    if (picture.is_error())
        return 0;
    if (picture.value().frames.empty() || picture.value().frames.size() > limits.frames.count)
        __builtin_trap();
    for (auto const& frame : picture.value().frames) {
        auto const& image = frame.image;
        if (uint64_t(image.width) * uint64_t(image.height) * 4 != image.pixels.size() || image.width > int(side) || image.height > int(side))
            __builtin_trap();
    }
    return 0;
}
