/*
 * Builds SVG, enhanced metafile, Windows metafile and PNG pictures in memory and returns each as a
 * string of bytes, with nothing drawn or written to disk. The SVG functions join text. The
 * metafile functions gather records, then hand them to one of two wrappers that add the headers,
 * the end record and the sizes counted from what was gathered. The PNG functions compress raw rows
 * and frame them in chunks. Sizes, depths and counts come from the caller unchecked, so the caller
 * bounds the memory used.
 */
#include "support/HostilePictures.h"

#include <algorithm>
#include <initializer_list>

#include <zlib.h>

namespace quarvel::test {

// Shifting puts the low byte first whatever the host's byte order, as both metafile formats need.
void put_u16(std::string& into, uint16_t value)
{
    into.push_back(char(value & 0xff));
    into.push_back(char(value >> 8));
}

void put_u32(std::string& into, uint32_t value)
{
    put_u16(into, uint16_t(value & 0xffff));
    put_u16(into, uint16_t(value >> 16));
}

std::string nested_groups_svg(size_t depth)
{
    std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"40\" height=\"20\">";
    // Each level costs seven characters, three to open and four to close; the 64 covers the
    // rectangle and the closing tag.
    svg.reserve(svg.size() + depth * 7 + 64);
    for (size_t i = 0; i < depth; ++i)
        svg += "<g>";
    svg += "<rect width=\"40\" height=\"20\" fill=\"red\"/>";
    for (size_t i = 0; i < depth; ++i)
        svg += "</g>";
    return svg + "</svg>";
}

// Each level is a group of `fan` references to the level below, so the text grows with levels
// times fan while the rectangles drawn grow as fan to the power of levels: 3 levels of 10 hold 30
// references but draw 1,000 rectangles. Zero levels leave one reference to the single rectangle.
std::string use_fan_out_svg(size_t levels, size_t fan)
{
    std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"40\" height=\"20\"><defs>"
                      "<rect id=\"l0\" width=\"1\" height=\"1\" fill=\"red\"/>";
    for (size_t level = 1; level <= levels; ++level) {
        svg += "<g id=\"l" + std::to_string(level) + "\">";
        for (size_t i = 0; i < fan; ++i)
            svg += "<use xlink:href=\"#l" + std::to_string(level - 1) + "\" x=\"" + std::to_string(i % 40) + "\"/>";
        svg += "</g>";
    }
    return svg + "</defs><use xlink:href=\"#l" + std::to_string(levels) + "\"/></svg>";
}

std::string zigzag_path_svg(size_t points)
{
    std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"400\" height=\"200\"><path stroke=\"black\" d=\"M0 0";
    svg.reserve(svg.size() + points * 10);
    // The opening move is point 0, so counting starts at 1. Odd points go to the bottom and even
    // ones to the top, and x wraps every 400: point 399 is "L399 200", point 400 is "L0 0".
    for (size_t i = 1; i < points; ++i)
        svg += " L" + std::to_string(i % 400) + (i % 2 ? " 200" : " 0");
    return svg + "\"/></svg>";
}

std::string plain_svg()
{
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"40\" height=\"20\"><rect width=\"20\" height=\"20\" fill=\"red\"/></svg>";
}

namespace {

std::string words(std::initializer_list<uint32_t> values)
{
    std::string body;
    for (auto value : values)
        put_u32(body, value);
    return body;
}

}

// The body is built before the header because the header states the total length and the record
// count. Record bodies must be a multiple of four bytes long, since nothing here pads them.
std::string enhanced_metafile(std::vector<EmfRecord> const& records)
{
    std::string body;
    for (auto const& record : records) {
        put_u32(body, record.type);
        put_u32(body, uint32_t(8 + record.body.size()));
        body += record.body;
    }
    // EOF
    put_u32(body, 14);
    put_u32(body, 20);
    // No palette, then the record's own length repeated as its last word: 8 bytes of type and size
    // plus these 12 make 20.
    body += words({ 0, 0, 20 });
    std::string header;
    put_u32(header, 1);
    put_u32(header, 108);
    // Bounds include their last pixel, so 0 to 399 is 400 pixels. That agrees with the frame: 40
    // mm at the device's 1000 pixels per 100 mm.
    header += words({ 0, 0, 399, 199 });   // bounds, device pixels
    header += words({ 0, 0, 4000, 2000 }); // frame, hundredths of a millimetre
    put_u32(header, 0x464D4520);
    put_u32(header, 0x10000);
    put_u32(header, uint32_t(108 + body.size()));
    // The two extra are the header, itself a record, and the EOF.
    put_u32(header, uint32_t(records.size() + 2));
    put_u16(header, 4);
    put_u16(header, 0);
    header += words({ 0, 0, 0 });
    header += words({ 1000, 1000, 100, 100 }); // the device: pixels and millimetres
    header += words({ 0, 0, 0, 0, 0 });
    return header + body;
}

std::string emf_rectangles(size_t count)
{
    std::vector<EmfRecord> records;
    records.push_back({ 39, words({ 1, 0, 0x0000ff, 0 }) }); // CREATEBRUSHINDIRECT 1: solid red
    records.push_back({ 37, words({ 1 }) });                 // SELECTOBJECT 1
    for (size_t i = 0; i < count; ++i)
        records.push_back({ 43, words({ 0, 0, 400, 200 }) }); // RECTANGLE over the frame
    return enhanced_metafile(records);
}

std::string emf_polyline(size_t points, Zigzag zigzag)
{
    std::string body = words({ 0, 0, 400, 200, uint32_t(points) });
    body.reserve(body.size() + points * 4);
    for (size_t i = 0; i < points; ++i) {
        put_u16(body, uint16_t(i % 400));
        // Without the zigzag, points run along a row and drop one pixel every 400: point 401 lies
        // at (1, 1), where the zigzag puts it at (1, 200).
        put_u16(body, uint16_t(zigzag == Zigzag::Yes ? (i % 2 ? 200 : 0) : (i / 400) % 200));
    }
    return enhanced_metafile({ { 87, std::move(body) } }); // POLYLINE16
}

std::string emf_bitmaps(size_t count, uint32_t side)
{
    // STRETCHDIBITS: bounds, destination, source, offsets and sizes of the header and the
    // bits, usage, raster operation, destination size; then the header (with a two-colour
    // palette) and the bits.
    std::string info;
    put_u32(info, 40);
    put_u32(info, side);
    put_u32(info, side);
    put_u16(info, 1);
    put_u16(info, 1);
    info += words({ 0, 0, 0, 0, 2, 0 });
    info += words({ 0x000000, 0xffffff });
    // Bitmap rows are padded to whole 32-bit words: a side of 33 takes 8 bytes a row, not 5.
    uint32_t const stride = (side + 31) / 32 * 4;
    std::string const bits(size_t(stride) * side, '\x55');
    // Offsets count from the start of the record: 8 bytes of type and size, then the 18 words
    // below. Adding or removing one of those words means changing the 72.
    uint32_t const info_at = 8 + 72;
    std::string const body = words({ 0, 0, 400, 200, 0, 0, 0, 0, side, side, info_at, uint32_t(info.size()), uint32_t(info_at + info.size()), uint32_t(bits.size()), 0,
                                 0x00CC0020, 400, 200 })
        + info + bits;
    return enhanced_metafile(std::vector<EmfRecord>(count, EmfRecord { 81, body }));
}

// Record sizes are counted in 16-bit words, including three for the size and function themselves.
// Parameters are written in the order given, which in this format is last argument first, hence y
// before x.
std::string windows_metafile(std::vector<WmfRecord> const& given)
{
    std::string records;
    auto record = [&](uint16_t function, std::vector<uint16_t> const& parameters) {
        put_u32(records, uint32_t(3 + parameters.size()));
        put_u16(records, function);
        for (auto word : parameters)
            put_u16(records, word);
    };
    record(0x020B, { 0, 0 });      // SetWindowOrg y, x
    record(0x020C, { 720, 1440 }); // SetWindowExt y, x
    // The window records take 3 + 2 words, so 5 is the least the largest record can be, even with
    // nothing given.
    size_t largest = 5;
    for (auto const& one : given) {
        record(one.function, one.words);
        largest = std::max(largest, 3 + one.words.size());
    }
    record(0x0000, {}); // EOF
    std::string placeable;
    put_u32(placeable, 0x9AC6CDD7);
    // A zero handle, the box as left, top, right, bottom, then units per inch: 1440 by 720 units
    // show as one inch by half an inch.
    for (uint16_t word : { 0, 0, 0, 1440, 720, 1440 })
        put_u16(placeable, word);
    put_u32(placeable, 0);
    uint16_t checksum = 0;
    for (size_t i = 0; i < 20; i += 2)
        checksum ^= uint16_t(uint8_t(placeable[i]) | uint8_t(placeable[i + 1]) << 8);
    put_u16(placeable, checksum);
    std::string header;
    put_u16(header, 1);
    put_u16(header, 9);
    put_u16(header, 0x0300);
    // Length in words of the 18-byte header and the records, without the placeable header in
    // front.
    put_u32(header, uint32_t((18 + records.size()) / 2));
    put_u16(header, 2);
    put_u32(header, uint32_t(largest));
    put_u16(header, 0);
    return placeable + header + records;
}

namespace {

// Objects take the lowest free slot, so the brush becomes 0 and the pen 1, the numbers selected
// here. Callers append their drawing after these records, and their rectangles come out red with
// no outline.
std::vector<WmfRecord> red_brush_without_pen()
{
    return {
        { 0x02FC, { 0, 0x00ff, 0, 0 } }, // CreateBrushIndirect: solid, red, no hatch
        { 0x012D, { 0 } },               // SelectObject 0
        { 0x02FA, { 5, 0, 0, 0, 0 } },   // CreatePenIndirect: no pen
        { 0x012D, { 1 } },               // SelectObject 1
    };
}

}

std::string wmf_rectangles(size_t count)
{
    auto records = red_brush_without_pen();
    for (size_t i = 0; i < count; ++i)
        records.push_back({ 0x041B, { 720, 1440, 0, 0 } }); // Rectangle bottom, right, top, left
    return windows_metafile(records);
}

// The states are saved and never restored, so all `count` are outstanding when the left half is
// painted.
std::string wmf_saved_states(size_t count)
{
    auto records = red_brush_without_pen();
    for (size_t i = 0; i < count; ++i)
        records.push_back({ 0x001E, {} });
    records.push_back({ 0x041B, { 720, 720, 0, 0 } });
    return windows_metafile(records);
}

namespace {

// A DIBStretchBlt of the bitmap given (as words) over the frame, then a red rectangle over the
// left half.
std::string wmf_with_bitmap(std::vector<uint16_t> const& bitmap)
{
    auto records = red_brush_without_pen();
    // Raster operation (two words), source height, width, y, x, destination height, width, y, x.
    std::vector<uint16_t> parameters { 0x0020, 0x00CC, 2, 2, 0, 0, 720, 1440, 0, 0 };
    // The bitmap follows the ten parameters in the same record, so its size counts towards the
    // largest record in the header.
    parameters.insert(parameters.end(), bitmap.begin(), bitmap.end());
    records.push_back({ 0x0B41, parameters });
    records.push_back({ 0x041B, { 720, 720, 0, 0 } });
    return windows_metafile(records);
}

}

std::string wmf_bitmap_header_too_short()
{
    // A header of 24 bytes for a 2 by 2 picture of 24 bits a pixel, then its bits.
    std::vector<uint16_t> bitmap { 24, 0, 2, 0, 2, 0, 1, 24, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 };
    // A row of two 3-byte pixels is padded from 6 to 8 bytes, so two rows fill eight words.
    bitmap.insert(bitmap.end(), 8, 0x7f7f);
    return wmf_with_bitmap(bitmap);
}

// The low word comes first, making the count 0x6d780e67. At four bytes a colour such a table needs
// more bytes than 32 bits can express, while the record holds only two colours and 64 rows of 4
// bytes.
std::string wmf_bitmap_colours_past_its_bits()
{
    // A one-bit 32 by 64 picture whose header counts 1,836,589,159 colours, then two colours and
    // its bits.
    std::vector<uint16_t> bitmap { 40, 0, 32, 0, 64, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0x0e67, 0x6d78, 0, 0, 0, 0, 0xffff, 0x00ff };
    bitmap.insert(bitmap.end(), 4 * 64 / 2, 0x5555);
    return wmf_with_bitmap(bitmap);
}

std::string wmf_red_half()
{
    auto records = red_brush_without_pen();
    records.push_back({ 0x041B, { 720, 720, 0, 0 } });
    return windows_metafile(records);
}

namespace {

void big_endian(std::string& into, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        into.push_back(char((value >> shift) & 0xff));
}

// The length covers the data alone, but the checksum covers the type as well, so the two are
// joined first. `type` must have at least four characters.
void png_chunk(std::string& png, char const* type, std::string const& data)
{
    big_endian(png, uint32_t(data.size()));
    std::string typed = std::string(type, 4) + data;
    png += typed;
    big_endian(png, uint32_t(crc32(0, reinterpret_cast<Bytef const*>(typed.data()), uInt(typed.size()))));
}

// `raw` is the filtered rows before compression and is not compared with the width and height,
// which lets callers make the two disagree.
std::string png_of(uint32_t width, uint32_t height, char depth, char colour, bool interlaced, std::string const& raw)
{
    std::string png("\x89PNG\r\n\x1a\n", 8);
    std::string header;
    big_endian(header, width);
    big_endian(header, height);
    header += std::string { depth, colour, 0, 0, char(interlaced ? 1 : 0) };
    png_chunk(png, "IHDR", header);
    uLongf packed_size = compressBound(uLong(raw.size()));
    std::string packed(packed_size, '\0');
    // `packed_size` goes in as the room available and comes back as the bytes written, so the
    // string is cut to it afterwards.
    compress2(reinterpret_cast<Bytef*>(packed.data()), &packed_size, reinterpret_cast<Bytef const*>(raw.data()), uLong(raw.size()), 9);
    packed.resize(packed_size);
    png_chunk(png, "IDAT", packed);
    png_chunk(png, "IEND", "");
    return png;
}

}

std::string one_bit_png(uint32_t width, uint32_t height)
{
    // Each row: no filter, then its bits, all black.
    size_t const row = 1 + (size_t(width) + 7) / 8;
    return png_of(width, height, 1, 0, false, std::string(row * height, '\0'));
}

// The header promises 8-bit grey pixels, while the data inflates to `raw` zero bytes whatever the
// size claimed. A 10 by 10 picture without interlacing needs 110, so 50 falls short and 1,000 runs
// over.
std::string png_inflating_to(uint32_t width, uint32_t height, bool interlaced, size_t raw)
{
    return png_of(width, height, 8, 0, interlaced, std::string(raw, '\0'));
}

}
