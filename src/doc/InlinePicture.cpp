#include "doc/InlinePicture.h"

namespace quarvel::doc {

namespace {

constexpr uint64_t picf_size = 68;
// The mapping mode of a picture whose name stands before its drawing records.
constexpr uint16_t mm_shape_file = 0x66;

}

uint64_t picture_extent(uint16_t goal, uint16_t scale)
{
    return uint64_t { goal } * scale * 635 / 1000;
}

std::optional<DocMedia> read_inline_picture(ByteSpan data, uint32_t offset)
{
    if (!fits(data, offset, picf_size))
        return std::nullopt;
    uint64_t lcb = le32(data, offset);
    uint64_t cb_header = le16(data, offset + 4);
    if (!fits(data, offset, lcb) || cb_header < picf_size || cb_header > lcb)
        return std::nullopt;
    uint64_t records = uint64_t { offset } + cb_header;
    uint64_t end = uint64_t { offset } + lcb;
    if (le16(data, offset + 6) == mm_shape_file) {
        if (records >= end)
            return std::nullopt;
        records += 1 + uint64_t { data[records] };
        if (records > end)
            return std::nullopt;
    }
    auto blip = find_blip(data.subspan(records, end - records));
    if (!blip)
        return std::nullopt;
    auto bytes = picture_file(*blip);
    if (!bytes)
        return std::nullopt;
    DocMedia media;
    media.data = std::move(*bytes);
    media.format = blip->format;
    media.kind = blip->format == PictureFormat::Jpeg ? 0 : blip->format == PictureFormat::Png ? 1 : 2;
    media.record_type = blip->type_byte;
    media.goal_width = le16(data, offset + 28);
    media.goal_height = le16(data, offset + 30);
    media.scale_x = le16(data, offset + 32);
    media.scale_y = le16(data, offset + 34);
    return media;
}

}
