/*
 * Gets a picture out of drawing records in two steps: find_blip walks the nested records and
 * returns a view of the first BLIP with data, then picture_file builds the bytes of a file from
 * that view. The view points into the caller's records, which must outlive it, while picture_file
 * returns bytes of its own. Record lengths are clipped to the bytes at hand, and input that cannot
 * be used gives an empty optional.
 */
#include "doc/PictureFinder.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace quarvel::doc {

namespace {

constexpr size_t header_size = 8;
// The outermost run counts as the first level, so 15 containers can be open inside it.
constexpr size_t max_depth = 16;
constexpr uint64_t max_metafile_size = 64ull << 20;
// The header of a metafile BLIP after its identifiers: sizes, bounds, compression.
constexpr size_t metafile_header_size = 34;

// Eight little-endian bytes in the data: two for version and instance, two for the type, four for
// the length. The length counts the body only, without these eight.
struct RecordHeader {
    uint16_t version_instance;
    uint16_t type;
    uint32_t length;

    // Four low bits all set mark a container; the types 0xF000 to 0xF005 are taken as containers
    // even without that mark.
    bool is_container() const { return (version_instance & 0x0F) == 0x0F || (type >= 0xF000 && type <= 0xF005); }
};

// Callers first check that all eight bytes are there.
RecordHeader header_at(ByteReader& bytes, uint64_t at)
{
    return RecordHeader { bytes.u16le_at(at), bytes.u16le_at(at + 2), bytes.u32le_at(at + 4) };
}

bool is_blip(uint16_t type)
{
    return type >= 0xF01A && type <= 0xF01F;
}

// Ask is_blip first: the default gives Bmp for 0xF01F but also for types that are no BLIP at all.
PictureFormat format_of(uint16_t type)
{
    switch (type) {
    case 0xF01A: return PictureFormat::Emf;
    case 0xF01B: return PictureFormat::Wmf;
    case 0xF01C: return PictureFormat::Pict;
    case 0xF01D: return PictureFormat::Jpeg;
    case 0xF01E: return PictureFormat::Png;
    default: return PictureFormat::Bmp;
    }
}

bool is_metafile(PictureFormat format)
{
    return format == PictureFormat::Emf || format == PictureFormat::Wmf || format == PictureFormat::Pict;
}

// The data of a BLIP record's body after its one or two identifiers and the byte (bitmaps) or
// metafile header that follows them; nothing when no data remains.
std::optional<FoundBlip> blip_of(RecordHeader const& header, ByteSpan body, uint8_t type_byte)
{
    FoundBlip blip;
    blip.format = format_of(header.type);
    blip.type_byte = type_byte;
    // Bit 0x10 is the lowest bit of the instance and tells of a second 16-byte identifier. A PNG
    // with 0x6E00 skips 16 + 1 = 17 bytes, one with 0x6E10 skips 33.
    size_t identifiers = (header.version_instance & 0x10) ? 32 : 16;
    size_t skip = identifiers + (is_metafile(blip.format) ? metafile_header_size : 1);
    if (body.size() <= skip)
        return std::nullopt;
    // A metafile keeps its header: it says how the data is stored.
    blip.data = body.subspan(is_metafile(blip.format) ? identifiers : skip);
    return blip;
}

// Inflates in steps, so a header that claims a large size costs nothing until the data
// fills it.
std::optional<std::vector<uint8_t>> inflated(ByteSpan compressed, uint64_t limit, int window_bits)
{
    z_stream stream {};
    if (inflateInit2(&stream, window_bits) != Z_OK)
        return std::nullopt;
    stream.next_in = const_cast<Bytef*>(compressed.data());
    stream.avail_in = static_cast<uInt>(std::min<size_t>(compressed.size(), UINT32_MAX));
    std::vector<uint8_t> out;
    int status = Z_OK;
    while (status == Z_OK && out.size() < limit) {
        // Grows by at least 64 KiB, then by doubling, and never past the limit: a limit of 200 KiB
        // is filled in steps of 64, 64 and 72.
        size_t step = static_cast<size_t>(std::min<uint64_t>(limit - out.size(), std::max<size_t>(out.size(), 64 * 1024)));
        size_t before = out.size();
        out.resize(before + step);
        stream.next_out = out.data() + before;
        stream.avail_out = static_cast<uInt>(step);
        status = inflate(&stream, Z_NO_FLUSH);
        // Cuts off what inflate left unfilled, so the size is the count of real bytes; the loop
        // test, the next step and the final check rely on that.
        out.resize(out.size() - stream.avail_out);
        if (status == Z_BUF_ERROR && stream.avail_out != 0)
            break;
    }
    inflateEnd(&stream);
    // A stream that ends, or one that fills the size the header gives, is the metafile.
    bool whole = status == Z_STREAM_END || (out.size() == limit && (status == Z_OK || status == Z_BUF_ERROR));
    if (!whole || out.empty())
        return std::nullopt;
    out.shrink_to_fit();
    return out;
}

std::optional<std::vector<uint8_t>> metafile(FoundBlip const& blip)
{
    ByteReader data(blip.data);
    // blip_of left the 34-byte header in place: the inflated size is at 0, the stored size at 28
    // and the compression at 32.
    uint64_t size = data.u32le_at(0);
    uint64_t saved = data.u32le_at(28);
    uint8_t compression = data.u8_at(32);
    ByteSpan stored = data.clipped_at(metafile_header_size, saved);
    // One check after the header reads stands for a check on each of them.
    if (data.failed())
        return std::nullopt;
    std::optional<std::vector<uint8_t>> bytes;
    if (compression == 0xFE) {
        if (!stored.empty())
            bytes = std::vector<uint8_t>(stored.begin(), stored.end());
    } else if (compression == 0 && size > 0) {
        uint64_t limit = std::min(size, max_metafile_size);
        // Tries a zlib stream first, then the same bytes as raw deflate without the zlib wrapper,
        // which negative window bits select.
        bytes = inflated(stored, limit, 15);
        if (!bytes)
            bytes = inflated(stored, limit, -15);
    }
    if (bytes && blip.format == PictureFormat::Pict)
        bytes->insert(bytes->begin(), 512, 0);
    return bytes;
}

// A DIB with the 14-byte BMP file header before it; the pixels start after the info header and
// the colour table.
std::optional<std::vector<uint8_t>> bitmap_file(ByteSpan dib)
{
    ByteReader reader(dib);
    if (!reader.has(0, 12))
        return std::nullopt;
    uint64_t info_size = reader.u32le_at(0);
    uint64_t palette = 0;
    // The old 12-byte header has colour entries of 3 bytes: at 8 bits that is 256 * 3 = 768, so
    // the pixels start at 14 + 12 + 768 = 794.
    if (info_size == 12) {
        uint16_t bits = reader.u16le_at(10);
        palette = bits <= 8 ? (uint64_t { 1 } << bits) * 3 : 0;
    } else if (info_size >= 40 && info_size <= 124 && reader.has(0, 40)) {
        uint16_t bits = reader.u16le_at(14);
        uint32_t compression = reader.u32le_at(16);
        uint64_t used = reader.u32le_at(32);
        // A colour count of 0 or above 256 means the full table for the depth: at 4 bits 16 * 4 =
        // 64 bytes, with the pixels at 14 + 40 + 64 = 118.
        if (bits <= 8)
            palette = (used != 0 && used <= 256 ? used : uint64_t { 1 } << bits) * 4;
        else if (used <= 256)
            palette = used * 4;
        // Only behind a 40-byte header do the colour masks follow as separate fields, three or
        // four of 4 bytes each; longer headers hold them within their own size.
        if (info_size == 40 && (compression == 3 || compression == 6))
            palette += compression == 3 ? 12 : 16;
    } else {
        return std::nullopt;
    }
    uint64_t pixels = 14 + info_size + palette;
    uint64_t total = 14 + uint64_t { dib.size() };
    // The pixels must not start past the end, and the file size has to fit its 32-bit field.
    if (pixels > total || total > UINT32_MAX)
        return std::nullopt;
    std::vector<uint8_t> out;
    out.reserve(static_cast<size_t>(total));
    auto put32 = [&](uint32_t value) {
        for (int k = 0; k < 4; ++k)
            out.push_back(static_cast<uint8_t>(value >> (8 * k)));
    };
    out.push_back('B');
    out.push_back('M');
    put32(static_cast<uint32_t>(total));
    put32(0);
    put32(static_cast<uint32_t>(pixels));
    out.insert(out.end(), dib.begin(), dib.end());
    return out;
}

bool starts_with(ByteSpan bytes, std::initializer_list<uint8_t> signature)
{
    return bytes.size() >= signature.size() && std::equal(signature.begin(), signature.end(), bytes.begin());
}

}

std::optional<FoundBlip> find_blip(ByteSpan records)
{
    struct Level {
        ByteSpan bytes;
        uint64_t at;
    };
    std::vector<Level> levels { Level { records, 0 } };
    while (!levels.empty()) {
        Level& level = levels.back();
        ByteReader bytes(level.bytes);
        if (!bytes.has(level.at, header_size)) {
            levels.pop_back();
            continue;
        }
        RecordHeader header = header_at(bytes, level.at);
        ByteSpan body = bytes.clipped_at(level.at + header_size, header.length);
        // Steps past the record before the body is looked at: a push below may reallocate `levels`
        // and leave `level` dangling, and the search goes on from here once the inner level is
        // popped. A length that runs past the end puts `at` out of range, which ends this level.
        level.at += header_size + uint64_t { header.length };

        if (header.is_container()) {
            if (levels.size() < max_depth)
                levels.push_back(Level { body, 0 });
            continue;
        }
        if (header.type == 0xF007) {
            // A BLIP store entry (FBSE): 36 fixed bytes, a name, then the BLIP it holds.
            ByteReader entry(body);
            if (!entry.has(0, 36))
                continue;
            // Byte 33 holds the length of the name: with 10 the embedded record starts at 46, with
            // 0 at 36.
            uint64_t start = 36 + uint64_t { entry.u8_at(33) };
            if (!entry.has(start, header_size))
                continue;
            RecordHeader embedded = header_at(entry, start);
            if (!is_blip(embedded.type))
                continue;
            if (auto blip = blip_of(embedded, entry.clipped_at(start + header_size, embedded.length), entry.u8_at(0)))
                return blip;
            continue;
        }
        if (is_blip(header.type)) {
            // A BLIP outside a store entry has no type byte of its own, so 0xF01E gives 0x1E.
            if (auto blip = blip_of(header, body, static_cast<uint8_t>(header.type & 0xFF)))
                return blip;
        }
    }
    return std::nullopt;
}

std::optional<std::vector<uint8_t>> picture_file(FoundBlip const& blip)
{
    switch (blip.format) {
    case PictureFormat::Jpeg:
        // The record type alone does not decide: data without the signature is refused instead of
        // being saved under the wrong extension.
        if (!starts_with(blip.data, { 0xFF, 0xD8, 0xFF }))
            return std::nullopt;
        return std::vector<uint8_t>(blip.data.begin(), blip.data.end());
    case PictureFormat::Png:
        if (!starts_with(blip.data, { 0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A }))
            return std::nullopt;
        return std::vector<uint8_t>(blip.data.begin(), blip.data.end());
    case PictureFormat::Bmp:
        return bitmap_file(blip.data);
    case PictureFormat::Emf:
    case PictureFormat::Wmf:
    case PictureFormat::Pict:
        return metafile(blip);
    }
    return std::nullopt;
}

char const* picture_extension(PictureFormat format)
{
    // The switch covers the whole enum; "bin" answers only a value outside it.
    switch (format) {
    case PictureFormat::Jpeg: return "jpg";
    case PictureFormat::Png: return "png";
    case PictureFormat::Emf: return "emf";
    case PictureFormat::Wmf: return "wmf";
    case PictureFormat::Pict: return "pct";
    case PictureFormat::Bmp: return "bmp";
    }
    return "bin";
}

char const* picture_content_type(PictureFormat format)
{
    // Goes with picture_extension: a new format needs a case in both, or it falls through to the
    // generic type here.
    switch (format) {
    case PictureFormat::Jpeg: return "image/jpeg";
    case PictureFormat::Png: return "image/png";
    case PictureFormat::Emf: return "image/x-emf";
    case PictureFormat::Wmf: return "image/x-wmf";
    case PictureFormat::Pict: return "image/pict";
    case PictureFormat::Bmp: return "image/bmp";
    }
    return "application/octet-stream";
}

}
