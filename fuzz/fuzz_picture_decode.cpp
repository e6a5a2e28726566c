// Decodes any bytes as a document's picture would be: stb_image, giflib and libwebp (every
// frame of an animation, within the frame limits), the enhanced metafile reader and MuPDF for
// the rest (SVG after its check), within the pictures' budget, in this process. Windows
// metafiles are drawn as the program draws them: after their check, libwmf in a child process
// on the program's own budget, killed when its time is up (libwmf cannot be stopped from
// inside and its loops need not end); a child that ends without an answer died (its
// sanitizer's report is above) and stops the fuzzer on that input. Seed it with the corpus's
// pictures (docs/fuzzing.md).
#include "pictures/ChildDraw.h"
#include "pictures/Decode.h"
#include "pictures/Metafiles.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

using namespace quarvel;

// Drawn small, so that the fuzzer spends its time in the readers rather than in filling
// pixels.
constexpr uint32_t side = 384;

void check_image(platform::RgbaImage const& image)
{
    if (uint64_t(image.width) * uint64_t(image.height) * 4 != image.pixels.size() || image.width > int(side) || image.height > int(side))
        __builtin_trap();
}

void draw_windows_metafile_as_the_program_does(std::string_view bytes)
{
    pictures::PictureLimits const program;
    stdx::WorkBudget budget(pictures::budget_limits(program));
    auto checked = pictures::checked_windows_metafile(bytes, budget);
    if (checked.is_error())
        return;
    auto drawn = pictures::draw_in_child([&](stdx::WorkBudget& spent) { return pictures::draw_windows_metafile(checked.value(), side, spent); }, budget);
    if (drawn.is_error()) {
        if (drawn.error().message() == "the picture's drawing ended without an answer")
            __builtin_trap();
        return;
    }
    check_image(drawn.value());
}

}

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    using namespace quarvel::pictures;
    std::string_view const bytes(reinterpret_cast<char const*>(data), size);
    if (is_windows_metafile(bytes)) {
        draw_windows_metafile_as_the_program_does(bytes);
        return 0;
    }
    PictureLimits limits;
    // Fewer pixels than the program takes keep each input fast; no wall time, so that a run
    // is the same each time.
    limits.max_pixels = 1u << 22;
    limits.max_time = {};
    auto picture = decode_picture(bytes, side, limits, Isolation::InProcess);
    if (picture.is_error())
        return 0;
    if (picture.value().frames.empty() || picture.value().frames.size() > limits.frames.count)
        __builtin_trap();
    for (auto const& frame : picture.value().frames)
        check_image(frame.image);
    return 0;
}
