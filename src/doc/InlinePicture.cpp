/*
 * Reads one picture out of the Data stream and computes the size at which it is shown. The
 * record's sizes are checked before anything behind them is read, then the drawing records are
 * searched for a blip, whose file bytes are returned with the goal size and scale that
 * picture_extent takes.
 */
#include "doc/InlinePicture.h"

namespace quarvel::doc {

namespace {

constexpr uint64_t picf_size = 68;
// The mapping mode of a picture whose name stands before its drawing records.
constexpr uint16_t mm_shape_file = 0x66;

}

uint64_t picture_extent(uint16_t goal, uint16_t scale)
{
    // Multiplying in 64 bits before dividing keeps the fraction until the end: 1440 twips at scale
    // 500 give 457200 EMU. What remains is cut off, not rounded.
    return uint64_t { goal } * scale * 635 / 1000;
}

std::optional<DocMedia> read_inline_picture(ByteSpan stream, uint32_t offset)
{
    ByteReader data(stream);
    // This also covers the goal and scale fields read at the end, up to offset 36.
    if (!data.has(offset, picf_size))
        return std::nullopt;
    uint64_t lcb = data.u32le_at(offset);
    uint64_t cb_header = data.u16le_at(offset + 4);
    if (!data.has(offset, lcb) || cb_header < picf_size || cb_header > lcb)
        return std::nullopt;
    uint64_t records = uint64_t { offset } + cb_header;
    uint64_t end = uint64_t { offset } + lcb;
    if (data.u16le_at(offset + 6) == mm_shape_file) {
        if (records >= end)
            return std::nullopt;
        // One length byte and then the name: with a 68-byte header and a name of 5 bytes, the
        // drawing records start 74 bytes into the record.
        records += 1 + uint64_t { data.u8_at(records) };
        if (records > end)
            return std::nullopt;
    }
    auto blip = find_blip(data.span_at(records, end - records));
    if (!blip)
        return std::nullopt;
    auto bytes = picture_file(*blip);
    if (!bytes)
        return std::nullopt;
    DocMedia media;
    media.data = std::move(*bytes);
    media.format = blip->format;
    // 0 is JPEG, 1 is PNG, and any other format gets 2.
    media.kind = blip->format == PictureFormat::Jpeg ? 0 : blip->format == PictureFormat::Png ? 1 : 2;
    media.record_type = blip->type_byte;
    media.goal_width = data.u16le_at(offset + 28);
    media.goal_height = data.u16le_at(offset + 30);
    media.scale_x = data.u16le_at(offset + 32);
    media.scale_y = data.u16le_at(offset + 34);
    return media;
}

}
