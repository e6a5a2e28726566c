// The check a Windows metafile passes before libwmf reads it. libwmf trusts its input: a
// bitmap header shorter than it expects makes it skip 2^64 bytes, a colour count or a point
// count past the record makes it read and allocate what is not there. So the records are read
// here first, with a bounded reader, and libwmf is given a copy of what passed.
#include "pictures/Metafiles.h"

#include "stdx/ByteReader.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <optional>

namespace quarvel::pictures {

namespace {

constexpr uint32_t placeable_key = 0x9AC6CDD7;
constexpr size_t placeable_size = 22;
constexpr size_t wmf_header_size = 18;

// Record functions whose parameters are checked.
enum Function : uint16_t {
    end_of_file = 0x0000,
    save_dc = 0x001E,
    restore_dc = 0x0127,
    dib_create_pattern_brush = 0x0142,
    polygon = 0x0324,
    polyline = 0x0325,
    text_out = 0x0521,
    poly_polygon = 0x0538,
    ext_text_out = 0x0A32,
    dib_bit_blt = 0x0940,
    dib_stretch_blt = 0x0B41,
    set_dib_to_dev = 0x0D33,
    stretch_dib = 0x0F43,
};

// Where a bitmap record's device-independent bitmap starts, in words after the function; none
// for records without one.
std::optional<size_t> bitmap_word(uint16_t function, size_t parameters)
{
    switch (function) {
    case dib_create_pattern_brush:
        return 2;
    case dib_bit_blt:
        // Nine parameters: a raster operation without a bitmap.
        return parameters == 9 ? std::nullopt : std::optional<size_t>(8);
    case dib_stretch_blt:
        return 10;
    case set_dib_to_dev:
        return 9;
    case stretch_dib:
        return 11;
    default:
        return std::nullopt;
    }
}

// Whether a bitmap reads as libwmf's reader reads it, wholly within its record; its pixels are
// spent. `width` and `height` are the record's own when it gives them (SetDIBToDev), else 0.
bool bitmap_reads(stdx::ByteReader dib, uint32_t record_width, uint32_t record_height, stdx::WorkBudget& budget)
{
    uint32_t const size = dib.u32le_at(0);
    int64_t width = 0;
    int64_t height = 0;
    uint16_t bits = 0;
    uint32_t compression = 0;
    uint32_t colours = 0;
    if (size == 12) {
        width = dib.u16le_at(4);
        height = dib.u16le_at(6);
        bits = dib.u16le_at(10);
    } else {
        // libwmf skips what lies between 40 bytes and the header's size: a smaller size wraps.
        if (size < 40 || size > dib.size())
            return false;
        width = dib.i32le_at(4);
        height = dib.i32le_at(8);
        bits = dib.u16le_at(14);
        compression = dib.u32le_at(16);
        colours = dib.u32le_at(32);
    }
    if (dib.failed() || width <= 0 || height == 0 || height == INT32_MIN)
        return false;
    height = std::abs(height);
    // libwmf keeps sizes in 16 bits.
    if (record_width)
        width = record_width;
    if (record_height)
        height = record_height;
    if (width > 0xffff || height > 0xffff)
        return false;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return false;
    bool const rle = compression == 1 || compression == 2;
    if (!(compression == 0 || (compression == 1 && bits == 8) || (compression == 2 && bits == 4) || (compression == 3 && (bits == 16 || bits == 32))))
        return false;
    // Some versions of libwmf take the colour count as it stands, whatever the bits a pixel:
    // a count past what the pixels can name is refused, not capped.
    uint64_t const nameable = bits <= 8 ? uint64_t(1) << bits : 256;
    if (colours > nameable)
        return false;
    uint64_t const palette = std::max<uint64_t>(colours, bits <= 8 ? nameable : 0);
    uint64_t const masks = compression == 3 ? 6 : 0;
    uint64_t const colour_bytes = palette * (size == 12 ? 3 : 4);
    uint64_t const data_at = uint64_t(size) + masks + colour_bytes;
    if (!dib.has(data_at, 0))
        return false;
    uint64_t const stride = ((uint64_t(width) * (rle ? 8 : bits) + 31) / 32) * 4;
    if (!rle && !dib.has(data_at, stride * uint64_t(height)))
        return false;
    return budget.spend_pixels(uint64_t(width) * uint64_t(height));
}

// Whether the record's counts lie within it; its points are spent.
bool counts_fit(uint16_t function, stdx::ByteReader& parameters, stdx::WorkBudget& budget)
{
    size_t const words = parameters.size() / 2;
    switch (function) {
    case polygon:
    case polyline: {
        uint16_t const count = parameters.u16le_at(0);
        return parameters.ok() && 1 + size_t(count) * 2 <= words && budget.spend_points(count);
    }
    case poly_polygon: {
        uint16_t const polygons = parameters.u16le_at(0);
        uint64_t points = 0;
        for (size_t i = 0; i < polygons; ++i)
            points += parameters.u16le_at(2 + i * 2);
        return parameters.ok() && 1 + polygons + points * 2 <= words && budget.spend_points(points);
    }
    case text_out: {
        uint16_t const count = parameters.u16le_at(0);
        return parameters.ok() && 1 + (size_t(count) + 1) / 2 + 2 <= words;
    }
    case ext_text_out: {
        uint16_t const count = parameters.u16le_at(4);
        uint16_t const options = parameters.u16le_at(6);
        size_t const rect = (options & 0x0006) ? 4 : 0;
        return parameters.ok() && 4 + rect + (size_t(count) + 1) / 2 <= words;
    }
    default:
        return true;
    }
}

void patch_u16(std::string& into, size_t at, uint16_t value)
{
    into[at] = char(value & 0xff);
    into[at + 1] = char(value >> 8);
}

void patch_u32(std::string& into, size_t at, uint32_t value)
{
    patch_u16(into, at, uint16_t(value & 0xffff));
    patch_u16(into, at + 2, uint16_t(value >> 16));
}

}

bool is_windows_metafile(std::string_view bytes)
{
    stdx::ByteReader reader(bytes);
    if (bytes.size() >= placeable_size && reader.u32le_at(0) == placeable_key)
        return true;
    // A header without the placeable one: memory or disk metafile, nine words, version 1 or 3.
    if (bytes.size() < wmf_header_size)
        return false;
    uint16_t const type = reader.u16le_at(0);
    uint16_t const version = reader.u16le_at(4);
    return (type == 1 || type == 2) && reader.u16le_at(2) == 9 && (version == 0x0100 || version == 0x0300);
}

stdx::ErrorOr<std::string> checked_windows_metafile(std::string_view bytes, stdx::WorkBudget& budget)
{
    if (!is_windows_metafile(bytes))
        return stdx::Report("not a metafile");
    // Every check spends one of a number in proportion to the input, as a sanitizer's does.
    stdx::ReadBudget checks(64 * uint64_t(bytes.size()) + 16384);
    stdx::ByteReader reader(bytes, &checks);
    size_t const header_at = reader.u32le_at(0) == placeable_key ? placeable_size : 0;
    if (!reader.has(header_at, wmf_header_size) || reader.u16le_at(header_at + 2) != 9)
        return stdx::Report("the metafile has no header");
    std::string checked(bytes.substr(0, header_at + wmf_header_size));
    uint32_t largest = 3;
    uint32_t saved = 0;
    reader.seek(header_at + wmf_header_size);
    while (reader.ok() && reader.can_read(6)) {
        size_t const at = reader.position();
        uint32_t const words = reader.u32le_at(at);
        uint16_t const function = reader.u16le_at(at + 4);
        if (function == end_of_file)
            break;
        // A record that runs past the end, or claims less than its own header, ends the drawing.
        if (words < 3 || !reader.has(at, uint64_t(words) * 2))
            break;
        stdx::ByteReader record = reader.take(uint64_t(words) * 2);
        stdx::ByteReader parameters = record.sub(6, record.size() - 6);
        if (!budget.spend_records() || !budget.in_time())
            return stdx::Report("the metafile is past its budget");
        bool keep = counts_fit(function, parameters, budget);
        if (function == save_dc && !budget.within_depth(++saved))
            return stdx::Report("the metafile saves its state too deep");
        if (function == restore_dc) {
            int16_t const which = parameters.i16le_at(0);
            // Relative when negative, else the saved state's number.
            saved = which < 0 ? uint32_t(std::max<int64_t>(0, int64_t(saved) + which)) : std::min<uint32_t>(saved, uint32_t(std::max<int16_t>(0, int16_t(which - 1))));
        }
        if (auto word = bitmap_word(function, parameters.size() / 2)) {
            uint32_t const record_width = function == set_dib_to_dev ? parameters.u16le_at(4) : 0;
            uint32_t const record_height = function == set_dib_to_dev ? parameters.u16le_at(2) : 0;
            keep = keep && parameters.has(*word * 2, 4)
                && bitmap_reads(parameters.sub(*word * 2, parameters.size() - *word * 2), record_width, record_height, budget);
        }
        if (!budget.ok())
            return stdx::Report("the metafile is past its budget");
        if (!keep)
            continue;
        checked.append(record.view());
        largest = std::max(largest, words);
    }
    if (checks.exhausted())
        return stdx::Report("the metafile cannot be read");
    // The end record, and the header's size and largest record made true of the copy.
    checked.append(std::string_view("\x03\x00\x00\x00\x00\x00", 6));
    patch_u32(checked, header_at + 6, uint32_t(std::min<size_t>((checked.size() - header_at) / 2, UINT32_MAX)));
    patch_u32(checked, header_at + 12, largest);
    return checked;
}

}
