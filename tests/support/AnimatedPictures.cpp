/*
 * Produces picture files as byte strings along two paths. Well-formed pictures go through giflib
 * or libwebp, whose output is copied into a std::string and whose failures become a
 * std::runtime_error. Pictures with very many frames, or with a size that disagrees with their
 * data, are put together from little-endian fields, with a frame template appended and then
 * patched at fixed offsets. No state is shared between calls: the delay noise restarts from 1 each
 * time, so a given frame count repeats the same delays.
 */
#include "support/AnimatedPictures.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <stdexcept>

#include <gif_lib.h>
#include <webp/encode.h>
#include <webp/mux.h>

namespace quarvel::test {

namespace {

// giflib hands over its output piece by piece; UserData is the string given to EGifOpen, which
// must outlive the GifFileType. Returning the full length reports the piece as written, since
// giflib takes a smaller count for a failed write.
int append_gif_bytes(GifFileType* gif, GifByteType const* bytes, int length)
{
    static_cast<std::string*>(gif->UserData)->append(reinterpret_cast<char const*>(bytes), size_t(length));
    return length;
}

void expect_gif(int result, char const* what)
{
    if (result == GIF_ERROR)
        throw std::runtime_error(std::string("giflib could not write the test GIF: ") + what);
}

// Bits above the low 16 are dropped, which put_le24 and put_le32 rely on when they split a value.
// Through put_le32, 0x12345678 becomes the bytes 78 56 34 12.
void put_le16(std::string& into, uint32_t value)
{
    into += char(value & 0xff);
    into += char((value >> 8) & 0xff);
}

void put_le24(std::string& into, uint32_t value)
{
    put_le16(into, value & 0xffff);
    into += char((value >> 16) & 0xff);
}

void put_le32(std::string& into, uint32_t value)
{
    put_le16(into, value & 0xffff);
    put_le16(into, value >> 16);
}

// The header and logical screen of a GIF of `width` by `height` with a palette of red and
// black, and the extension that loops it without end.
std::string looping_gif_start(uint16_t width, uint16_t height)
{
    std::string bytes = "GIF89a";
    put_le16(bytes, width);
    put_le16(bytes, height);
    // The lengths are given explicitly because these literals hold zero bytes, at which a plain C
    // string would end.
    bytes += std::string("\x80\x00\x00", 3);
    bytes += std::string("\xff\x00\x00\x00\x00\x00", 6);
    bytes += std::string("\x21\xff\x0bNETSCAPE2.0\x03\x01\x00\x00\x00", 19);
    return bytes;
}

// A delay of 0 to 19 ms, a different one each frame: archives do not take the frames for a
// bomb.
uint32_t tiny_delay(uint32_t& noise)
{
    // The multiplication wraps modulo 2^32, as unsigned arithmetic may. From a noise of 1 the next
    // state is 1103527590, whose upper half is 16838, so the first delay is 18 ms.
    noise = noise * 1103515245u + 12345u;
    return (noise >> 16) % 20;
}

// A one-pixel image of index 0 in LZW of code size 2: clear, 0, end.
constexpr char one_pixel_data[] = "\x02\x02\x44\x01\x00";

std::vector<uint8_t> solid_rgba(int width, int height, Rgb colour)
{
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4);
    for (size_t i = 0; i < pixels.size(); i += 4) {
        pixels[i] = colour.red;
        pixels[i + 1] = colour.green;
        pixels[i + 2] = colour.blue;
        pixels[i + 3] = 255;
    }
    return pixels;
}

}

std::string animated_gif(int width, int height, std::vector<SolidFrame> const& frames, std::optional<uint16_t> loops)
{
    // The frames' colours, in order, one palette entry each.
    GifColorType colours[8] {};
    // The palette has eight entries whatever the number of frames. Unused ones stay black, and
    // frames past the eighth are drawn with entry 7.
    int const count = int(std::min<size_t>(frames.size(), 8));
    for (int i = 0; i < count; ++i)
        colours[i] = { frames[size_t(i)].colour.red, frames[size_t(i)].colour.green, frames[size_t(i)].colour.blue };
    std::unique_ptr<ColorMapObject, void (*)(ColorMapObject*)> map(GifMakeMapObject(8, colours), GifFreeMapObject);
    std::string bytes;
    int error = 0;
    GifFileType* gif = EGifOpen(&bytes, append_gif_bytes, &error);
    if (!gif)
        throw std::runtime_error("giflib could not start the test GIF");
    // Must come before the screen descriptor, because giflib writes the version along with it, and
    // the extensions below belong to GIF89a.
    EGifSetGifVersion(gif, true);
    expect_gif(EGifPutScreenDesc(gif, width, height, 8, 0, map.get()), "screen");
    if (loops) {
        // The sub-block is the marker 1 and then the count, low byte first: 300 loops give 1, 44,
        // 1.
        uint8_t const loop[] = { 1, uint8_t(*loops & 0xff), uint8_t(*loops >> 8) };
        expect_gif(EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE), "loop");
        expect_gif(EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0"), "loop");
        expect_gif(EGifPutExtensionBlock(gif, 3, loop), "loop");
        expect_gif(EGifPutExtensionTrailer(gif), "loop");
    }
    for (size_t i = 0; i < frames.size(); ++i) {
        auto const& frame = frames[i];
        // GIF delays count hundredths of a second and the division rounds down, so 105 ms is
        // stored as 10 and anything under 10 ms as 0.
        GraphicsControlBlock control { frame.disposal, false, int(frame.delay_ms / 10), NO_TRANSPARENT_COLOR };
        GifByteType extension[4];
        size_t const length = EGifGCBToExtension(&control, extension);
        expect_gif(EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, int(length), extension), "control");
        // A width of 0 selects the canvas size for both sides, so the frame's height is then
        // ignored; its left and top still apply.
        int const frame_width = frame.width ? frame.width : width;
        int const frame_height = frame.width ? frame.height : height;
        expect_gif(EGifPutImageDesc(gif, frame.left, frame.top, frame_width, frame_height, false, nullptr), "image");
        // One row is enough, since the frame has a single colour: the same line is written for
        // each y.
        std::vector<GifPixelType> line(size_t(frame_width), GifPixelType(std::min<size_t>(i, 7)));
        for (int y = 0; y < frame_height; ++y)
            expect_gif(EGifPutLine(gif, line.data(), frame_width), "line");
    }
    // Closing writes the trailer through append_gif_bytes, so the string is complete only after
    // this call.
    expect_gif(EGifCloseFile(gif, &error), "end");
    return bytes;
}

std::string gif_of_many_frames(size_t count, uint16_t side)
{
    side = std::max<uint16_t>(side, 1);
    std::string bytes = looping_gif_start(side, side);
    std::string frame = std::string("\x21\xf9\x04\x00\x00\x00\x00\x00", 8) + std::string("\x2c\x00\x00\x00\x00\x01\x00\x01\x00\x00", 10)
        + std::string(one_pixel_data, sizeof one_pixel_data - 1);
    // The extra byte is for the trailer.
    bytes.reserve(bytes.size() + frame.size() * count + 1);
    uint32_t noise = 1;
    for (size_t i = 0; i < count; ++i) {
        bytes += frame;
        size_t const at = bytes.size() - frame.size();
        // Offset 4 is the low byte of the delay in the control block. The delay is 0 or 1
        // hundredth, so the high byte can stay 0.
        bytes[at + 4] = char(tiny_delay(noise) / 10);
        // The image's left and top, after the control block and the separator.
        bytes[at + 9] = char((i % side) & 0xff);
        // Frames fill the screen row by row and start over when it is full. With a side of 100,
        // frame 250 stands at left 50, top 2.
        bytes[at + 10] = char((i % side) >> 8);
        bytes[at + 11] = char(((i / side) % side) & 0xff);
        bytes[at + 12] = char(((i / side) % side) >> 8);
    }
    bytes += '\x3b';
    return bytes;
}

std::string gif_frame_larger_than_its_data(uint16_t width, uint16_t height)
{
    // The screen is as large as the frame claims to be, so the frame fits its screen and only the
    // pixel data falls short.
    std::string bytes = looping_gif_start(width, height);
    bytes += '\x2c';
    put_le16(bytes, 0);
    put_le16(bytes, 0);
    put_le16(bytes, width);
    put_le16(bytes, height);
    bytes += '\x00';
    bytes += std::string(one_pixel_data, sizeof one_pixel_data - 1);
    bytes += '\x3b';
    return bytes;
}

std::string webp_still(int width, int height, Rgb colour)
{
    auto const pixels = solid_rgba(width, height, colour);
    uint8_t* encoded = nullptr;
    size_t const size = WebPEncodeLosslessRGBA(pixels.data(), width, height, width * 4, &encoded);
    if (size == 0)
        throw std::runtime_error("libwebp could not write the test picture");
    // The encoder's buffer belongs to libwebp, so it is copied first and then released with
    // WebPFree.
    std::string bytes(reinterpret_cast<char const*>(encoded), size);
    WebPFree(encoded);
    return bytes;
}

std::string animated_webp(int width, int height, std::vector<SolidFrame> const& frames, uint16_t loops)
{
    WebPAnimEncoderOptions options;
    if (!WebPAnimEncoderOptionsInit(&options))
        throw std::runtime_error("libwebp's animation encoder is not the one built against");
    options.anim_params.loop_count = loops;
    // Every frame kept as it is given, however like the one before.
    options.allow_mixed = 0;
    std::unique_ptr<WebPAnimEncoder, void (*)(WebPAnimEncoder*)> encoder(WebPAnimEncoderNew(width, height, &options), WebPAnimEncoderDelete);
    WebPConfig config;
    if (!encoder || !WebPConfigInit(&config))
        throw std::runtime_error("libwebp could not start the test animation");
    config.lossless = 1;
    // The encoder takes the start time of each frame, not its duration. Two frames of 100 ms are
    // added at 0 and 100, and the closing call without a picture at 200 gives the last one its
    // length.
    int timestamp = 0;
    for (auto const& frame : frames) {
        auto pixels = solid_rgba(width, height, frame.colour);
        WebPPicture picture;
        if (!WebPPictureInit(&picture))
            throw std::runtime_error("libwebp could not start a frame");
        // Set before the import, so that the pixels are stored as ARGB, which lossless encoding
        // works on, and not converted to YUV.
        picture.use_argb = 1;
        picture.width = width;
        picture.height = height;
        bool const imported = WebPPictureImportRGBA(&picture, pixels.data(), width * 4);
        bool const added = imported && WebPAnimEncoderAdd(encoder.get(), &picture, timestamp, &config);
        // Released before the result is looked at, so a failed import or add does not leak the
        // picture.
        WebPPictureFree(&picture);
        if (!added)
            throw std::runtime_error("libwebp could not add a frame");
        timestamp += int(frame.delay_ms);
    }
    WebPData data;
    WebPDataInit(&data);
    if (!WebPAnimEncoderAdd(encoder.get(), nullptr, timestamp, nullptr) || !WebPAnimEncoderAssemble(encoder.get(), &data))
        throw std::runtime_error("libwebp could not assemble the test animation");
    std::string bytes(reinterpret_cast<char const*>(data.bytes), data.size);
    WebPDataClear(&data);
    return bytes;
}

std::string webp_with_canvas(uint32_t width, uint32_t height)
{
    std::string bytes = animated_webp(4, 4, { { red_rgb, 100 }, { blue_rgb, 100 } });
    // The canvas less one, 24 bits each, after the extended header's flags.
    if (bytes.size() < 30 || bytes.compare(12, 4, "VP8X") != 0)
        throw std::runtime_error("libwebp wrote no extended header");
    std::string canvas;
    put_le24(canvas, width - 1);
    put_le24(canvas, height - 1);
    // The six bytes start at 24: 12 of RIFF header, 8 of chunk header, 4 of flags and reserved
    // bits. They are replaced by as many, so the chunk sizes stay right.
    bytes.replace(24, 6, canvas);
    return bytes;
}

std::string webp_of_many_frames(size_t count, uint32_t side)
{
    side = std::max<uint32_t>(side, 1);
    // Frames stand on even pixels: their offsets are kept halved.
    uint32_t const places = std::max<uint32_t>(side / 2, 1);
    // The chunk of one lossless pixel, copied into each frame.
    std::string const still = webp_still(1, 1, red_rgb);
    if (still.size() < 20 || still.compare(12, 4, "VP8L") != 0)
        throw std::runtime_error("libwebp wrote no lossless chunk");
    // Dropping the 12 bytes of RIFF header leaves the VP8L chunk with its own tag and size, the
    // form in which a frame embeds it.
    std::string const image = still.substr(12);
    std::string frame = "ANMF";
    // The 16 counts the frame's fixed fields: five of 3 bytes (x, y, width less one, height less
    // one, duration) and one byte of flags.
    put_le32(frame, uint32_t(16 + image.size()));
    put_le24(frame, 0);
    put_le24(frame, 0);
    put_le24(frame, 0);
    put_le24(frame, 0);
    put_le24(frame, 0);
    frame += '\x00';
    frame += image;
    if (frame.size() % 2)
        frame += '\x00';
    std::string body = "WEBP";
    body += "VP8X";
    put_le32(body, 10);
    body += '\x02';
    body += std::string(3, '\x00');
    put_le24(body, side - 1);
    put_le24(body, side - 1);
    body += "ANIM";
    put_le32(body, 6);
    put_le32(body, 0);
    put_le16(body, 0);
    body.reserve(body.size() + frame.size() * count);
    uint32_t noise = 1;
    for (size_t i = 0; i < count; ++i) {
        body += frame;
        size_t const at = body.size() - frame.size();
        // Within the template, the tag and size take 8 bytes, x starts at 8, y at 11 and the
        // duration at 20. Delays stay under 20, so one byte holds them.
        body[at + 20] = char(tiny_delay(noise));
        uint32_t const x = uint32_t(i) % places;
        // With a side of 100 there are 50 places in a row, so frame 120 gets x 20 and y 2, which a
        // decoder doubles to pixel 40, 4.
        uint32_t const y = uint32_t(i / places) % places;
        body[at + 8] = char(x & 0xff);
        body[at + 9] = char(x >> 8);
        body[at + 11] = char(y & 0xff);
        body[at + 12] = char(y >> 8);
    }
    std::string bytes = "RIFF";
    // The RIFF size leaves out its own 8 bytes of tag and size but includes the "WEBP" tag, which
    // is why body starts with that tag.
    put_le32(bytes, uint32_t(body.size()));
    return bytes + body;
}

}
