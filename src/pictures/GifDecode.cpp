#include "pictures/Animations.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include <gif_lib.h>

namespace quarvel::pictures {

namespace {

struct GifInput {
    std::string_view bytes;
    size_t at { 0 };
};

int read_gif_bytes(GifFileType* gif, GifByteType* into, int length)
{
    auto* input = static_cast<GifInput*>(gif->UserData);
    size_t const count = std::min(input->bytes.size() - input->at, size_t(std::max(length, 0)));
    std::memcpy(into, input->bytes.data() + input->at, count);
    input->at += count;
    return int(count);
}

struct GifCloser {
    void operator()(GifFileType* gif) const
    {
        int error = 0;
        (void)DGifCloseFile(gif, &error);
    }
};

std::string gif_error(int code)
{
    char const* text = GifErrorString(code);
    return std::string("could not read the GIF: ") + (text ? text : "broken data");
}

// The canvas row of the `row`th row an interlaced image of `height` rows sends.
int interlaced_row(int row, int height)
{
    int const first = (height + 7) / 8;
    if (row < first)
        return row * 8;
    row -= first;
    int const second = (height + 3) / 8;
    if (row < second)
        return 4 + row * 8;
    row -= second;
    int const third = (height + 1) / 4;
    if (row < third)
        return 2 + row * 4;
    return 1 + (row - third) * 2;
}

struct GifRect {
    int left { 0 };
    int top { 0 };
    int width { 0 };
    int height { 0 };
};

// The frames composed as browsers do: a transparent canvas the size of the logical screen
// (grown to the first frame), each frame painted over what its predecessor left.
class GifCanvas {
public:
    // The canvas for the first frame; nothing when it has too many pixels for the budget.
    static std::optional<GifCanvas> make(GifFileType const& gif, GifRect first, stdx::WorkBudget& budget)
    {
        uint64_t const limit = budget.limits().pixels;
        uint64_t const wide = std::max<uint64_t>(uint64_t(gif.SWidth), uint64_t(first.left) + uint64_t(first.width));
        uint64_t const high = std::max<uint64_t>(uint64_t(gif.SHeight), uint64_t(first.top) + uint64_t(first.height));
        GifCanvas canvas;
        // A logical screen past the budget is a lie: the first frame is the canvas.
        if (wide * high > limit) {
            canvas.m_width = first.width;
            canvas.m_height = first.height;
            canvas.m_left = first.left;
            canvas.m_top = first.top;
        } else {
            canvas.m_width = int(wide);
            canvas.m_height = int(high);
        }
        if (canvas.m_width <= 0 || canvas.m_height <= 0 || !budget.spend_pixels(uint64_t(canvas.m_width) * uint64_t(canvas.m_height)))
            return std::nullopt;
        canvas.m_pixels.assign(size_t(canvas.m_width) * size_t(canvas.m_height) * 4, 0);
        return canvas;
    }

    int width() const { return m_width; }
    int height() const { return m_height; }
    uint8_t const* pixels() const { return m_pixels.data(); }

    // What the frame before asked to be done once it was shown.
    void dispose(int disposal, GifRect const& rect)
    {
        if (disposal == DISPOSE_BACKGROUND)
            clear(rect);
        else if (disposal == DISPOSE_PREVIOUS && !m_saved.empty())
            m_pixels = m_saved;
    }
    // Keeps the canvas for a frame that restores it afterwards; false past the budget.
    bool save(stdx::WorkBudget& budget)
    {
        if (m_saved.empty() && !budget.spend_pixels(uint64_t(m_width) * uint64_t(m_height)))
            return false;
        m_saved = m_pixels;
        return true;
    }
    void paint_row(GifRect const& rect, int y, GifByteType const* indices, ColorMapObject const& map, int transparent)
    {
        int const row = rect.top + y - m_top;
        if (row < 0 || row >= m_height)
            return;
        uint8_t* out = m_pixels.data() + size_t(row) * size_t(m_width) * 4;
        for (int x = 0; x < rect.width; ++x) {
            int const column = rect.left + x - m_left;
            int const index = indices[x];
            if (column < 0 || column >= m_width || index == transparent || index >= map.ColorCount)
                continue;
            GifColorType const& colour = map.Colors[index];
            uint8_t* pixel = out + size_t(column) * 4;
            pixel[0] = colour.Red;
            pixel[1] = colour.Green;
            pixel[2] = colour.Blue;
            pixel[3] = 255;
        }
    }

private:
    void clear(GifRect const& rect)
    {
        int const top = std::max(rect.top - m_top, 0);
        int const bottom = std::min(rect.top + rect.height - m_top, m_height);
        int const left = std::max(rect.left - m_left, 0);
        int const right = std::min(rect.left + rect.width - m_left, m_width);
        for (int row = top; row < bottom && left < right; ++row)
            std::fill_n(m_pixels.data() + (size_t(row) * size_t(m_width) + size_t(left)) * 4, size_t(right - left) * 4, uint8_t(0));
    }

    int m_width { 0 };
    int m_height { 0 };
    // Where the canvas lies on the logical screen.
    int m_left { 0 };
    int m_top { 0 };
    std::vector<uint8_t> m_pixels;
    std::vector<uint8_t> m_saved;
};

// Skips an image's data unread.
bool skip_gif_image(GifFileType* gif)
{
    int code_size = 0;
    GifByteType* block = nullptr;
    if (DGifGetCode(gif, &code_size, &block) == GIF_ERROR)
        return false;
    while (block) {
        if (DGifGetCodeNext(gif, &block) == GIF_ERROR)
            return false;
    }
    return true;
}

}

bool is_gif(std::string_view bytes)
{
    return bytes.starts_with("GIF87a") || bytes.starts_with("GIF89a");
}

stdx::ErrorOr<DecodedPicture> decode_gif(std::string_view bytes, uint32_t side, stdx::WorkBudget& budget, PictureLimits::Frames const& limits)
{
    GifInput input { bytes };
    int error = 0;
    std::unique_ptr<GifFileType, GifCloser> gif(DGifOpen(&input, read_gif_bytes, &error));
    if (!gif)
        return stdx::Report(gif_error(error));
    std::optional<GifCanvas> canvas;
    std::optional<AnimationFrames> frames;
    GraphicsControlBlock const no_control { DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR };
    GraphicsControlBlock control = no_control;
    // Without the looping extension a GIF plays once.
    uint32_t plays = 1;
    int disposal = DISPOSAL_UNSPECIFIED;
    GifRect shown;
    std::vector<GifByteType> line;
    uint64_t images = 0;
    bool broken = false;
    while (!broken && budget.in_time() && !(frames && frames->full())) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif.get(), &type) == GIF_ERROR || type == TERMINATE_RECORD_TYPE)
            break;
        if (type == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* block = nullptr;
            broken = DGifGetExtension(gif.get(), &code, &block) == GIF_ERROR;
            bool looping = false;
            for (bool first = true; block && !broken; first = false) {
                if (code == GRAPHICS_EXT_FUNC_CODE && first) {
                    if (DGifExtensionToGCB(block[0], block + 1, &control) == GIF_ERROR)
                        control = no_control;
                } else if (code == APPLICATION_EXT_FUNC_CODE && first) {
                    looping = block[0] == 11 && (std::memcmp(block + 1, "NETSCAPE2.0", 11) == 0 || std::memcmp(block + 1, "ANIMEXTS1.0", 11) == 0);
                } else if (looping && block[0] >= 3 && block[1] == 1) {
                    // Loops after the first play; none: without end.
                    uint32_t const loops = uint32_t(block[2]) | uint32_t(block[3]) << 8;
                    plays = loops == 0 ? 0 : loops + 1;
                }
                broken = DGifGetExtensionNext(gif.get(), &block) == GIF_ERROR || !budget.in_time();
            }
            continue;
        }
        // Images are counted whether they are kept or not (giflib keeps a record of each).
        if (type != IMAGE_DESC_RECORD_TYPE || ++images > limits.count || DGifGetImageDesc(gif.get()) == GIF_ERROR)
            break;
        GifImageDesc const& image = gif->Image;
        GifRect const rect { image.Left, image.Top, image.Width, image.Height };
        ColorMapObject const* map = image.ColorMap ? image.ColorMap : gif->SColorMap;
        if (rect.width <= 0 || rect.height <= 0 || !map) {
            broken = !skip_gif_image(gif.get());
            control = no_control;
            continue;
        }
        if (!canvas) {
            canvas = GifCanvas::make(*gif, rect, budget);
            if (!canvas)
                break;
            frames.emplace(canvas->width(), canvas->height(), side, limits);
        }
        // Its pixels are decoded; after the first, the canvas is copied and reduced again.
        uint64_t const canvas_pixels = frames->empty() ? 0 : uint64_t(canvas->width()) * uint64_t(canvas->height());
        if (!budget.spend_pixels(uint64_t(rect.width) * uint64_t(rect.height) + canvas_pixels))
            break;
        canvas->dispose(disposal, shown);
        if (control.DisposalMode == DISPOSE_PREVIOUS && !canvas->save(budget))
            break;
        line.resize(size_t(rect.width));
        int rows = 0;
        for (; rows < rect.height; ++rows) {
            if (DGifGetLine(gif.get(), line.data(), rect.width) == GIF_ERROR || (rows % 64 == 63 && !budget.in_time()))
                break;
            int const y = image.Interlace ? interlaced_row(rows, rect.height) : rows;
            canvas->paint_row(rect, y, line.data(), *map, control.TransparentColor);
        }
        // A frame cut short is shown as far as it came when it is the first.
        if (rows < rect.height) {
            if (frames->empty() && rows > 0)
                (void)frames->add(canvas->pixels(), shown_delay(std::chrono::milliseconds(control.DelayTime) * 10));
            break;
        }
        if (!frames->add(canvas->pixels(), shown_delay(std::chrono::milliseconds(control.DelayTime) * 10)))
            break;
        disposal = control.DisposalMode;
        shown = rect;
        control = no_control;
    }
    if (!frames || frames->empty()) {
        // With no frame to show, a screen past the budget is refused for what it claims.
        if (budget.ok() && uint64_t(std::max(gif->SWidth, 0)) * uint64_t(std::max(gif->SHeight, 0)) > budget.limits().pixels)
            (void)budget.exceed(stdx::WorkBudget::Limit::Pixels);
        if (!budget.ok())
            return stdx::Report("the GIF passed its budget");
        return stdx::Report(gif_error(gif->Error ? gif->Error : D_GIF_ERR_NO_IMAG_DSCR));
    }
    return frames->take(plays);
}

}
