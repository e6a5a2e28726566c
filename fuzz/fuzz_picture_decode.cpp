// Decodes any bytes as a document's picture would be: stb_image, libwmf for Windows metafiles,
// the enhanced metafile reader and MuPDF for the rest, within the pictures' limits. Seed it
// with the corpus's pictures (docs/fuzzing.md).
#include "quarvel/annotator/Pictures.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    using namespace quarvel::annotator;
    PictureLimits limits;
    // Fewer pixels than the program takes keep each input fast.
    limits.max_pixels = 1u << 22;
    auto image = decode_picture(std::string_view(reinterpret_cast<char const*>(data), size), limits, 2048);
    if (!image.is_error() && uint64_t(image.value().width) * uint64_t(image.value().height) * 4 != image.value().pixels.size())
        __builtin_trap();
    return 0;
}
