// Windows metafiles drawn with libwmf's image device, from bytes checked_windows_metafile made.
#include "pictures/Metafiles.h"

#include "stdx/ByteReader.h"

#include <libwmf/api.h>
#include <libwmf/gd.h>
#include <libwmf/gd/gd.h>
#include <libwmf/gd/gd_clip.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

namespace quarvel::pictures {

namespace {

// The frame of a placeable metafile in points, from its header's box and units an inch;
// nothing without one.
std::optional<std::pair<double, double>> placeable_frame(std::string_view bytes)
{
    stdx::ByteReader header(bytes);
    if (header.u32le_at(0) != 0x9AC6CDD7)
        return std::nullopt;
    double const width = std::abs(double(header.i16le_at(10)) - double(header.i16le_at(6)));
    double const height = std::abs(double(header.i16le_at(12)) - double(header.i16le_at(8)));
    uint16_t const inch = header.u16le_at(14);
    if (header.failed() || inch == 0 || width == 0 || height == 0)
        return std::nullopt;
    return std::pair { width * 72 / inch, height * 72 / inch };
}

// The image libwmf's image device hands over to its caller, whose destroy frees nothing of it:
// all that gd's own destroy frees (it is not exported), with plain free as gd allocates. Its
// contiguous true colours or their rows, the palette rows, the polygon scratch a fill leaves
// (4,224 bytes after some corpus metafiles), the line style and the clipping rectangles.
void release_image(void* handle)
{
    auto* image = static_cast<gdImage*>(handle);
    if (!image)
        return;
    if (image->pixels) {
        for (int y = 0; y < image->sy; ++y)
            std::free(image->pixels[y]);
        std::free(image->pixels);
    }
    if (image->_tpixels) {
        std::free(image->_tpixels);
    } else if (image->tpixels) {
        for (int y = 0; y < image->sy; ++y)
            std::free(image->tpixels[y]);
    }
    std::free(image->tpixels);
    std::free(image->polyInts);
    std::free(image->style);
    if (image->clip) {
        std::free(image->clip->list);
        std::free(image->clip);
    }
    std::free(image);
}

// libwmf's player with the image device, given back whatever happens.
class WmfPlayer {
public:
    WmfPlayer() = default;
    WmfPlayer(WmfPlayer const&) = delete;
    WmfPlayer& operator=(WmfPlayer const&) = delete;
    ~WmfPlayer()
    {
        if (m_api)
            release_image(WMF_GD_GetData(m_api)->gd_image);
        if (m_opened)
            wmf_mem_close(m_api);
        if (m_api)
            wmf_api_destroy(m_api);
    }

    stdx::ErrorOr<void> open(std::vector<unsigned char>& bytes)
    {
        wmfAPI_Options options {};
        options.function = wmf_gd_function;
        // Nothing on standard error: a broken picture is reported by its placeholder.
        unsigned long const flags = WMF_OPT_FUNCTION | WMF_OPT_IGNORE_NONFATAL | WMF_OPT_NO_ERROR | WMF_OPT_NO_DEBUG;
        if (wmf_api_create(&m_api, flags, &options) != wmf_E_None)
            return stdx::Report("the metafile player cannot start");
        WMF_GD_GetData(m_api)->type = wmf_gd_image;
        if (wmf_mem_open(m_api, bytes.data(), static_cast<long>(bytes.size())) != wmf_E_None)
            return stdx::Report("not a metafile");
        m_opened = true;
        return {};
    }

    wmfAPI* api() const { return m_api; }

private:
    wmfAPI* m_api { nullptr };
    bool m_opened { false };
};

}

stdx::ErrorOr<platform::RgbaImage> draw_windows_metafile(std::string_view checked, uint32_t side, stdx::WorkBudget& budget)
{
    if (!is_windows_metafile(checked))
        return stdx::Report("not a metafile");
    if (side == 0)
        return stdx::Report("no room for the picture");
    std::vector<unsigned char> copy(checked.begin(), checked.end());
    WmfPlayer player;
    TRY(player.open(copy));
    wmfD_Rect box {};
    if (wmf_scan(player.api(), 0, &box) != wmf_E_None)
        return stdx::Report("the metafile cannot be read");
    // A placeable metafile is drawn in its frame, in points from its top left corner; another
    // in the box of what it draws.
    double points_w = 0;
    double points_h = 0;
    if (auto frame = placeable_frame(checked)) {
        std::tie(points_w, points_h) = *frame;
        box.TL = { 0, 0 };
        box.BR = { static_cast<float>(points_w), static_cast<float>(points_h) };
    } else {
        unsigned int w = 0;
        unsigned int h = 0;
        if (wmf_display_size(player.api(), &w, &h, 72, 72) != wmf_E_None)
            return stdx::Report("the metafile has no size");
        points_w = w;
        points_h = h;
    }
    if (!(points_w >= 1) || !(points_h >= 1) || !std::isfinite(points_w * points_h))
        return stdx::Report("the metafile has no size");
    double const scale = double(side) / std::max(points_w, points_h);
    auto const width = static_cast<unsigned int>(std::clamp(std::round(points_w * scale), 1.0, double(side)));
    auto const height = static_cast<unsigned int>(std::clamp(std::round(points_h * scale), 1.0, double(side)));
    if (!budget.spend_pixels(uint64_t(width) * height))
        return stdx::Report("the metafile is too large");

    wmf_gd_t* device = WMF_GD_GetData(player.api());
    device->bbox = box;
    device->width = width;
    device->height = height;
    if (wmf_play(player.api(), 0, &box) != wmf_E_None || !device->gd_image)
        return stdx::Report("the metafile cannot be drawn");
    int const* drawn = wmf_gd_image_pixels(device->gd_image);
    if (!drawn)
        return stdx::Report("the metafile cannot be drawn");
    platform::RgbaImage image;
    image.width = static_cast<int>(width);
    image.height = static_cast<int>(height);
    image.pixels.resize(size_t(width) * height * 4);
    // The device's true colours: 0xAARRGGBB with a 7-bit alpha, 0 opaque and 127 clear.
    for (size_t i = 0; i < size_t(width) * height; ++i) {
        auto const pixel = static_cast<uint32_t>(drawn[i]);
        uint8_t* out = image.pixels.data() + i * 4;
        out[0] = static_cast<uint8_t>(pixel >> 16);
        out[1] = static_cast<uint8_t>(pixel >> 8);
        out[2] = static_cast<uint8_t>(pixel);
        out[3] = static_cast<uint8_t>(255 - (((pixel >> 24) & 0x7f) << 1));
    }
    return image;
}

}
