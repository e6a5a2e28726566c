#pragma once

#include "doc/Bytes.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace quarvel::doc {

// What a picture's bytes are, which names its file: jpg, png, emf, wmf, pct, bmp.
enum class PictureFormat : uint8_t {
    Jpeg,
    Png,
    Emf,
    Wmf,
    Pict,
    Bmp,
};

// A BLIP record found among drawing records: its format (from the record's own type), the type
// byte (the BLIP store entry's Windows type, or the low byte of the record type) and the
// record's data after its identifiers: the picture of a bitmap, or a metafile header and the
// (mostly deflated) metafile.
struct FoundBlip {
    PictureFormat format { PictureFormat::Png };
    uint8_t type_byte { 0 };
    ByteSpan data;
};

// The first BLIP of a run of drawing records (Office drawing, [MS-ODRAW]): containers are
// searched in order, up to 16 levels deep (deeper ones count as absent); a BLIP store entry
// gives the BLIP it embeds. Malformed and truncated records are stepped over; a BLIP without
// data is passed by.
std::optional<FoundBlip> find_blip(ByteSpan records);

// The bytes of a picture file from a found BLIP: a bitmap as it is (a JPEG or PNG must start
// with its signature), a DIB behind a BMP file header, a metafile inflated within the size its
// header gives (at most 64 MiB), a PICT behind its 512-byte file header. Nothing when the data
// cannot be made into a picture.
std::optional<std::vector<uint8_t>> picture_file(FoundBlip const&);

// The extension of a picture's file ("png") and its content type ("image/png").
char const* picture_extension(PictureFormat);
char const* picture_content_type(PictureFormat);

}
