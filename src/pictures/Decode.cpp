/*
 * Tells a picture's format from its bytes and hands it to the matching reader, each giving back
 * frames no larger than the side asked for. The tests run in a fixed order: metafiles, GIF, WebP,
 * what stb_image reads, and last MuPDF, which is tried on whatever is left. Windows and enhanced
 * metafiles and MuPDF's pictures may be drawn in a child process, while the other readers run in
 * this one. One budget is shared by the checks and the drawing of a picture.
 */
#include "pictures/Decode.h"

#include "pdf/PictureDecoder.h"
#include "pictures/Animations.h"
#include "pictures/ChildDraw.h"
#include "pictures/Metafiles.h"
#include "pictures/PngCheck.h"
#include "pictures/SvgCheck.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>

#include <stb_image.h>
#include <stb_image_resize.h>

namespace quarvel::pictures {

namespace {

// What stb_image reads (PNG, JPEG, BMP...), decoded in its own
// channels, reduced to the side in them and only then made RGBA: a large one-bit scan holds a
// byte a pixel while it is decoded, not four. Nothing when stb_image does not read the bytes.
std::optional<stdx::ErrorOr<DecodedPicture>> decode_with_stb(std::string_view bytes, uint32_t side, stdx::WorkBudget& budget)
{
    // stb_image takes the length as an int. Nothing, here and below, means that another reader may
    // try; an error ends the decoding.
    if (bytes.size() > INT_MAX)
        return std::nullopt;
    // A PNG is checked first (its pixels spent there): stb_image trusts its chunk lengths and
    // inflates its data as far as it goes.
    bool const png = is_png(bytes);
    if (png) {
        if (auto checked = check_png(bytes, budget); checked.is_error())
            return stdx::ErrorOr<DecodedPicture>(checked.release_error());
    }
    auto const* data = reinterpret_cast<stbi_uc const*>(bytes.data());
    int const length = int(bytes.size());
    int width = 0;
    int height = 0;
    int channels = 0;
    // Reads only the header, so the size is known and paid for before any pixel is decoded.
    if (!stbi_info_from_memory(data, length, &width, &height, &channels) || width <= 0 || height <= 0 || channels < 1 || channels > 4)
        return std::nullopt;
    // check_png() has spent a PNG's pixels already; spending them here again would count them
    // twice.
    if (!png && !budget.spend_pixels(uint64_t(width) * uint64_t(height)))
        return stdx::ErrorOr<DecodedPicture>(stdx::Report("the picture has too many pixels"));
    // The last argument, 0, keeps the file's own channel count, which the scaling and the loop
    // below rely on.
    std::unique_ptr<stbi_uc, void (*)(void*)> decoded(stbi_load_from_memory(data, length, &width, &height, &channels, 0), stbi_image_free);
    if (!decoded)
        return stdx::ErrorOr<DecodedPicture>(stdx::Report(std::string("could not decode the image: ") + stbi_failure_reason()));
    auto const [shown_width, shown_height] = within_side(width, height, side);
    std::unique_ptr<stbi_uc[]> reduced;
    stbi_uc const* pixels = decoded.get();
    if (shown_width != width || shown_height != height) {
        reduced = std::make_unique<stbi_uc[]>(size_t(shown_width) * size_t(shown_height) * size_t(channels));
        if (!stbir_resize_uint8(decoded.get(), width, height, 0, reduced.get(), shown_width, shown_height, 0, channels))
            return stdx::ErrorOr<DecodedPicture>(stdx::Report("could not scale the picture"));
        // The full-size pixels are freed before the RGBA image is allocated, so the two are not
        // held together. `pixels` pointed into them and has to move to the reduced copy.
        decoded.reset();
        pixels = reduced.get();
    }
    platform::RgbaImage image;
    image.width = shown_width;
    image.height = shown_height;
    size_t const count = size_t(shown_width) * size_t(shown_height);
    image.pixels.resize(count * 4);
    for (size_t i = 0; i < count; ++i) {
        stbi_uc const* in = pixels + i * size_t(channels);
        uint8_t* out = image.pixels.data() + i * 4;
        switch (channels) {
        case 1:
            out[0] = out[1] = out[2] = in[0];
            out[3] = 255;
            break;
        case 2:
            // Two channels are grey and alpha: (90, 128) becomes (90, 90, 90, 128).
            out[0] = out[1] = out[2] = in[0];
            out[3] = in[1];
            break;
        case 3:
            out[0] = in[0];
            out[1] = in[1];
            out[2] = in[2];
            out[3] = 255;
            break;
        default:
            std::copy_n(in, 4, out);
            break;
        }
    }
    DecodedPicture picture;
    // The size before reduction, while the frame has the shown size: a scan of 4000 by 3000 at
    // side 1000 keeps 4000 by 3000 here and a frame of 1000 by 750.
    picture.width = uint32_t(width);
    picture.height = uint32_t(height);
    picture.frames.push_back({ std::move(image), {} });
    return stdx::ErrorOr<DecodedPicture>(std::move(picture));
}

// Wraps a drawing that came back as one image; the picture's proportions are those of the drawn
// image, and the single frame has no delay.
DecodedPicture still(platform::RgbaImage image)
{
    DecodedPicture picture;
    picture.width = uint32_t(image.width);
    picture.height = uint32_t(image.height);
    picture.frames.push_back({ std::move(image), {} });
    return picture;
}

}

stdx::WorkBudget::Limits budget_limits(PictureLimits const& limits)
{
    stdx::WorkBudget::Limits budget;
    budget.depth = limits.max_depth;
    budget.records = limits.max_records;
    budget.points = limits.max_points;
    budget.outline = limits.max_outline;
    budget.pixels = limits.max_pixels;
    // A time of zero or less leaves the budget's own default in place instead of setting a limit
    // that has run out at once.
    if (limits.max_time.count() > 0)
        budget.time = limits.max_time;
    return budget;
}

stdx::ErrorOr<DecodedPicture> decode_picture(std::string_view bytes, uint32_t side, stdx::WorkBudget& budget, Isolation isolation, PictureLimits::Frames const& frames)
{
    if (side == 0)
        return stdx::Report("no room for the picture");
    if (bytes.empty())
        return stdx::Report("no picture bytes");
    // Runs a drawing where `isolation` says. It returns only when the drawing is over, so the
    // lambdas below may refer to locals such as `checked`.
    auto isolated = [&](Draw const& draw) { return isolation == Isolation::ChildProcess ? draw_in_child(draw, budget) : draw(budget); };
    if (is_windows_metafile(bytes)) {
        // Checked in this process first, so a metafile that fails costs no child, and the child
        // draws from the checked form.
        auto checked = checked_windows_metafile(bytes, budget);
        if (checked.is_error())
            return checked.release_error();
        auto image = isolated([&checked, side](stdx::WorkBudget& spent) { return draw_windows_metafile(checked.value(), side, spent); });
        if (image.is_error())
            return image.release_error();
        return still(image.release_value());
    }
    if (is_enhanced_metafile(bytes)) {
        auto image = isolated([bytes, side](stdx::WorkBudget& spent) { return decode_enhanced_metafile(bytes, side, spent); });
        if (image.is_error())
            return image.release_error();
        return still(image.release_value());
    }
    // GIF is asked for ahead of stb_image, which reads GIF too but would give only a single frame
    // here.
    if (is_gif(bytes))
        return decode_gif(bytes, side, budget, frames);
    if (is_webp(bytes))
        return decode_webp(bytes, side, budget, frames);
    if (auto decoded = decode_with_stb(bytes, side, budget))
        return std::move(*decoded);
    // MuPDF reads the rest: TIFF, SVG (once it passed its check), JPEG 2000...
    if (pdf::looks_like_svg(bytes))
        TRY(check_svg(bytes, budget));
    // The scaling is done inside the isolated drawing, so it falls under the same time limit and
    // only the reduced image goes through the pipe.
    auto image = isolated([bytes, side](stdx::WorkBudget& spent) -> stdx::ErrorOr<platform::RgbaImage> {
        auto drawn = pdf::decode_picture_with_mupdf(bytes, side, spent);
        if (drawn.is_error())
            return drawn.release_error();
        return fit_within_side(drawn.release_value(), side);
    });
    if (image.is_error())
        return image.release_error();
    return still(image.release_value());
}

stdx::ErrorOr<DecodedPicture> decode_picture(std::string_view bytes, uint32_t side, PictureLimits const& limits, Isolation isolation)
{
    // Refused before the budget is made, so no reader sees the bytes.
    if (bytes.size() > limits.max_bytes)
        return stdx::Report("picture too large");
    stdx::WorkBudget budget(budget_limits(limits));
    return decode_picture(bytes, side, budget, isolation, limits.frames);
}

stdx::ErrorOr<platform::RgbaImage> fit_within_side(platform::RgbaImage image, uint32_t max_side)
{
    auto const [width, height] = within_side(image.width, image.height, max_side);
    // Returned without a copy through the scaler; this is also the way for a `max_side` of 0,
    // where within_side() gives the size back unchanged.
    if (width == image.width && height == image.height)
        return image;
    platform::RgbaImage scaled;
    scaled.width = width;
    scaled.height = height;
    scaled.pixels.resize(size_t(width) * size_t(height) * 4);
    if (!stbir_resize_uint8(image.pixels.data(), image.width, image.height, 0, scaled.pixels.data(), scaled.width, scaled.height, 0, 4))
        return stdx::Report("could not scale the picture");
    return scaled;
}

}
