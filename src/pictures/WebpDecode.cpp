/*
 * Turns WebP bytes into pictures reduced to fit a given side, paying for pixels from the work
 * budget before decoding them. `decode_webp` reads the features and picks one of three paths: a
 * still picture, the first frame alone when two canvases would pass the pixel limit, or an
 * animation composed frame by frame. The first two share `decode_webp_still`. The third trims the
 * file to the frames allowed, then feeds `AnimationFrames` until it is full or the time, pixels or
 * frames run out.
 */
#include "pictures/Animations.h"
#include "stdx/ByteReader.h"

#include <memory>
#include <optional>
#include <string>

#include <webp/decode.h>
#include <webp/demux.h>

namespace quarvel::pictures {

namespace {

struct AnimDecoderDeleter {
    void operator()(WebPAnimDecoder* decoder) const { WebPAnimDecoderDelete(decoder); }
};
struct DemuxerDeleter {
    void operator()(WebPDemuxer* demuxer) const { WebPDemuxDelete(demuxer); }
};

// A still picture (or one frame's bitstream), decoded straight at the size it is shown.
stdx::ErrorOr<DecodedPicture> decode_webp_still(uint8_t const* data, size_t size, uint32_t side, stdx::WorkBudget& budget)
{
    WebPDecoderConfig config;
    if (!WebPInitDecoderConfig(&config) || WebPGetFeatures(data, size, &config.input) != VP8_STATUS_OK)
        return stdx::Report("could not read the WebP picture");
    int const width = config.input.width;
    int const height = config.input.height;
    if (width <= 0 || height <= 0)
        return stdx::Report("could not read the WebP picture");
    // The source's size is spent, not the shown one, since the whole bitstream is decoded even
    // when scaled down: 4000 by 3000 costs 12,000,000 pixels however small the side.
    if (!budget.spend_pixels(uint64_t(width) * uint64_t(height)))
        return stdx::Report("the picture has too many pixels");
    auto const [shown_width, shown_height] = within_side(width, height, side);
    if (shown_width != width || shown_height != height) {
        config.options.use_scaling = 1;
        config.options.scaled_width = shown_width;
        config.options.scaled_height = shown_height;
    }
    platform::RgbaImage image;
    image.width = shown_width;
    image.height = shown_height;
    image.pixels.resize(size_t(shown_width) * size_t(shown_height) * 4);
    // libwebp writes straight into `image.pixels`, so the vector must have its final size before
    // its address is taken and must not grow until the decoding ends. The stride is in bytes, four
    // a pixel.
    config.output.colorspace = MODE_RGBA;
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = image.pixels.data();
    config.output.u.RGBA.stride = shown_width * 4;
    config.output.u.RGBA.size = image.pixels.size();
    VP8StatusCode const status = WebPDecode(data, size, &config);
    // Called before the status is looked at, so that both outcomes release what the decoder holds;
    // external memory is left to its owner, the vector.
    WebPFreeDecBuffer(&config.output);
    if (status != VP8_STATUS_OK)
        return stdx::Report("could not decode the WebP picture");
    DecodedPicture picture;
    // The picture keeps its source size, while its one frame holds the reduced pixels and a zero
    // delay.
    picture.width = uint32_t(width);
    picture.height = uint32_t(height);
    picture.frames.push_back({ std::move(image), {} });
    return picture;
}

// The first frame alone, of an animation whose canvas is too large to compose on.
stdx::ErrorOr<DecodedPicture> decode_webp_first_frame(WebPData const& data, uint32_t side, stdx::WorkBudget& budget)
{
    // The demuxer points into `data` without copying it, so the bytes must outlive it. Frames are
    // numbered from 1; asking for 0 would give the last one.
    std::unique_ptr<WebPDemuxer, DemuxerDeleter> demuxer(WebPDemux(&data));
    WebPIterator frame;
    if (!demuxer || !WebPDemuxGetFrame(demuxer.get(), 1, &frame))
        return stdx::Report("could not read the WebP animation");
    auto still = decode_webp_still(frame.fragment.bytes, frame.fragment.size, side, budget);
    WebPDemuxReleaseIterator(&frame);
    return still;
}

// The picture up to its `count`th frame, the frames after left out (with their RIFF size
// mended), so that the demuxer, which reads every frame before the first is decoded, reads no
// more than are kept; as it is when it has no more.
std::optional<std::string> first_webp_frames(std::string_view bytes, uint32_t count)
{
    stdx::ByteReader reader(bytes);
    // Chunks start after the 12 bytes of "RIFF", the size and "WEBP".
    size_t at = 12;
    uint32_t frames = 0;
    while (at + 8 <= bytes.size()) {
        uint64_t const size = reader.u32le_at(at + 4);
        // A chunk is an 8-byte header, its payload and a padding byte when the payload is odd: 5
        // bytes at 12 end at 12 + 8 + 5 + 1 = 26. In 64 bits a size near 2^32 cannot wrap.
        uint64_t const end = at + 8 + size + (size & 1);
        // `frames` counts ANMF chunks only, as the tag is compared first. When the last frame
        // wanted ends the file there is nothing to cut, and a count of 0 cuts nothing.
        if (bytes.substr(at, 4) == "ANMF" && ++frames == count && end < bytes.size()) {
            std::string cut(bytes.substr(0, size_t(end)));
            // The RIFF size leaves out its own 8-byte header and is little-endian: a cut of 1000
            // bytes stores 992, as E0 03 00 00.
            uint32_t const riff = uint32_t(end - 8);
            for (int i = 0; i < 4; ++i)
                cut[4 + size_t(i)] = char((riff >> (8 * i)) & 0xff);
            return cut;
        }
        if (end > bytes.size())
            break;
        at = size_t(end);
    }
    return std::nullopt;
}

}

bool is_webp(std::string_view bytes)
{
    return bytes.size() >= 12 && bytes.starts_with("RIFF") && bytes.substr(8, 4) == "WEBP";
}

stdx::ErrorOr<DecodedPicture> decode_webp(std::string_view bytes, uint32_t side, stdx::WorkBudget& budget, PictureLimits::Frames const& limits)
{
    auto const* data = reinterpret_cast<uint8_t const*>(bytes.data());
    WebPBitstreamFeatures features;
    if (WebPGetFeatures(data, bytes.size(), &features) != VP8_STATUS_OK || features.width <= 0 || features.height <= 0)
        return stdx::Report("could not read the WebP picture");
    if (!features.has_animation)
        return decode_webp_still(data, bytes.size(), side, budget);
    WebPData const webp { data, bytes.size() };
    // The decoder composes on the canvas and keeps the one before: two canvases.
    uint64_t const canvas = uint64_t(features.width) * uint64_t(features.height);
    // Measured against the limit itself, before anything is spent: with a limit of 100 million
    // pixels, an 8000 by 8000 canvas needs 128 million and falls back to its first frame. A canvas
    // within the limit that the budget can no longer pay for is refused instead.
    if (canvas * 2 > budget.limits().pixels)
        return decode_webp_first_frame(webp, side, budget);
    if (!budget.spend_pixels(canvas * 2))
        return stdx::Report("the picture has too many pixels");
    // The decoder reads from these bytes without copying them, so `kept` is declared before it and
    // destroyed after it.
    auto const kept = first_webp_frames(bytes, limits.count);
    WebPData const frames_kept = kept ? WebPData { reinterpret_cast<uint8_t const*>(kept->data()), kept->size() } : webp;
    WebPAnimDecoderOptions options;
    if (!WebPAnimDecoderOptionsInit(&options))
        return stdx::Report("could not read the WebP animation");
    options.color_mode = MODE_RGBA;
    options.use_threads = 0;
    std::unique_ptr<WebPAnimDecoder, AnimDecoderDeleter> decoder(WebPAnimDecoderNew(&frames_kept, &options));
    WebPAnimInfo info;
    if (!decoder || !WebPAnimDecoderGetInfo(decoder.get(), &info))
        return stdx::Report("could not read the WebP animation");
    // Owned by the decoder: it must not be deleted here.
    WebPDemuxer const* demuxer = WebPAnimDecoderGetDemuxer(decoder.get());
    AnimationFrames frames(int(info.canvas_width), int(info.canvas_height), side, limits);
    int ended_at = 0;
    // `index` follows the demuxer's numbering from 1 and must advance in step with
    // `WebPAnimDecoderGetNext`, so that the pixels spent belong to the frame decoded next.
    for (int index = 1; WebPAnimDecoderHasMoreFrames(decoder.get()) && !frames.full() && budget.in_time(); ++index) {
        // The frame's own pixels are decoded; after the first, the canvas is composed and
        // reduced again.
        WebPIterator frame;
        uint64_t pixels = canvas;
        if (WebPDemuxGetFrame(demuxer, index, &frame)) {
            pixels = uint64_t(frame.width) * uint64_t(frame.height);
            WebPDemuxReleaseIterator(&frame);
        }
        // On a canvas of 400 by 300, a second frame of 50 by 40 costs 2,000 + 120,000 pixels.
        if (!frames.empty())
            pixels += canvas;
        // `composed` will point at the decoder's own canvas, which the next call overwrites.
        uint8_t* composed = nullptr;
        int timestamp = 0;
        if (!budget.spend_pixels(pixels) || !WebPAnimDecoderGetNext(decoder.get(), &composed, &timestamp))
            break;
        // The timestamp is when the frame ends, counted from the start of the animation, so its
        // delay is the difference from the previous end: 100 then 250 give 100 ms and 150 ms.
        if (!frames.add(composed, shown_delay(std::chrono::milliseconds(timestamp - ended_at))))
            break;
        ended_at = timestamp;
    }
    // Stopping early is no failure once a frame is kept: the shorter animation is returned. Only
    // an empty one is reported, with the budget told apart from broken data.
    if (frames.empty()) {
        if (!budget.ok())
            return stdx::Report("the WebP animation passed its budget");
        return stdx::Report("could not decode the WebP animation");
    }
    return frames.take(info.loop_count);
}

}
